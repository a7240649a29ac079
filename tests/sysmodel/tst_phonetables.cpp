// The telephone types of the station-key editor and the DIL 1:N ring codes.
#include "PlanFixture.h"
#include "core/PhoneTables.h"
#include "keys/DILButtons.h"

#include <QSet>
#include <QTest>

using namespace wxa;
using core::PhoneTypes;

// Each test function starts from the fresh environment and session that init builds, so text
// changes made in one test never reach the next.
class TestPhoneTables : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> session;
    // Its labelCol is the source the DIL collection is built from; the callback in initialiseDIL
    // fills it.
    keys::DILButtons buttons;

    core::DILCodes& dil() { return session->sysModel.dil; }

    // The DIL collection asks for its labels through a callback that rebuilds the buttons from the
    // session's current texts, so each call sees whatever setTexts last installed; the tests call
    // this again after changing texts for that reason.
    void initialiseDIL() {
        dil().initialiseDILCollection(
            [&]() -> const KeyedCollection<QString>& {
                buttons.initialiseDILButtons(session->lang, session->log);
                return buttons.labelCol;
            },
            session->log);
    }


private slots:
    // Loads the language texts from the metadata database in the built program directory, opened
    // read-only, so names and labels come from the shipped resources.
    void init() {
        env = std::make_unique<test::TestEnv>();
        session = env->session();
        session->metaDB = Database::open(test::TestEnv::builtProgramDir() + "/" + files::Metadata, Database::Mode::ReadOnly);
        session->lang.loadResources(*session->metaDB, session->log);
    }

    void telephoneTypeList() {
        PhoneTypes& types = session->sysModel.phoneTypes;
        types.initialisePhoneTypes(session->log);
        types.initialisePhoneTypes(session->log);  // a rebuild starts empty
        QCOMPARE(types.telTypeListCol.count(), 18);
        QCOMPARE(types.telTypeListCol.at(0), (std::pair<QString, QString>{"0", "[-?-]"}));
        QSet<QString> names;
        // The list is keyed "0" to "17"; every name must be distinct and must survive the round
        // trip from name to code and back.
        for (int i = 0; i < 18; ++i) {
            const QString name = types.telTypeListCol.item(QString::number(i));
            names.insert(name);
            QCOMPARE(types.telTypeNameCol.item(types.telTypeCodeCol.item(name)), name);
        }
        QCOMPARE(names.size(), 18);
        QCOMPARE(types.telTypeCodeCol.item("[-?-]"), QString("000000"));
    }

    // The last two rows show flexKeyCount working without the table: a code the table lacks still
    // yields 99, and a five-character code yields 24.
    void typeNamesAndKeyCounts_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("keys");
        QTest::addColumn<bool>("known");
        QTest::newRow("24 keys") << "122431" << 24 << true;
        QTest::newRow("4 keys") << "120401" << 4 << true;
        QTest::newRow("12 keys") << "021210" << 12 << true;
        QTest::newRow("no type") << "000000" << 24 << true;
        QTest::newRow("not in the table") << "129901" << 99 << false;
        QTest::newRow("five characters") << "12243" << 24 << false;
    }
    void typeNamesAndKeyCounts() {
        QFETCH(QString, code);
        QFETCH(bool, known);
        PhoneTypes& types = session->sysModel.phoneTypes;
        types.initialisePhoneTypes(session->log);
        QTEST(PhoneTypes::flexKeyCount(code), "keys");
        const QString name = types.nameOf(code);
        // nameOf falls back to UnknownType for codes outside the table, and the no-type row gives
        // that same name.
        QCOMPARE(name == PhoneTypes::UnknownType, !known || code == "000000");
        if (known) QCOMPARE(types.telTypeCodeCol.item(name), code);
    }

    void ringCodesFollowTheLanguage() {
        initialiseDIL();
        // The two lists pair up by position, and each pair is checked in both directions.
        const QStringList values{"5", "8", "9", "10", "11", "12", "13"};
        const QStringList labels{"D", "I", "2R", "4R", "6R", "8R", "NR"};
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(dil().dilLabelByValueCol.item(values[i]), labels[i]);
            QCOMPARE(dil().dilValueByLabelCol.item(labels[i]), values[i]);
        }
        QCOMPARE(dil().dilValueByLabelCol.count(), 7);
        QVERIFY(!dil().dilValueByLabelCol.contains("1R"));
        // The mode keys are a fixed list of ten in their own order, three of which no value
        // carries.
        QCOMPARE(dil().dilModeKeys, (QStringList{"I", "2R", "4R", "6R", "8R", "NR", "D", "AI", "ANR", "CC"}));

        // setTexts replaces the whole table, so every current text is copied and only one is
        // changed.
        QVector<QString> texts(session->lang.size());
        for (int i = 0; i < texts.size(); ++i) texts[i] = session->lang.text(i);
        texts[2798] = "Kein";
        session->lang.setTexts(texts);
        initialiseDIL();
        // Value 13 now takes the changed text and its old label leaves the reverse map, so a
        // rebuild replaces the maps rather than adding to them.
        QCOMPARE(dil().dilLabelByValueCol.item("13"), QString("Kein"));
        QCOMPARE(dil().dilValueByLabelCol.item("Kein"), QString("13"));
        QVERIFY(!dil().dilValueByLabelCol.contains("NR"));
    }

    // A translation that gives two modes one label: the label names the first
    // mode, every stored value keeps a label, and the palette is set.
    void aSharedLabelKeepsTheRest() {
        QVector<QString> texts(session->lang.size());
        for (int i = 0; i < texts.size(); ++i) texts[i] = session->lang.text(i);
        texts[2793] = texts[2795] = "R";  // 2R and 4R
        session->lang.setTexts(texts);
        initialiseDIL();
        // Both modes now read "R" and the reverse map keeps the first value, 9, so it holds six
        // labels while all seven values keep one.
        QCOMPARE(dil().dilValueByLabelCol.item("R"), QString("9"));
        QCOMPARE(dil().dilValueByLabelCol.count(), 6);
        QCOMPARE(dil().dilLabelByValueCol.count(), 7);
        QCOMPARE(dil().dilLabelByValueCol.item("13"), QString("NR"));
        QCOMPARE(dil().dilModeKeys.size(), 10);
        // The clash is only logged, naming the DIL collection routine; no prompt is shown.
        QVERIFY(test::logText(*session).contains("Form/Module: InitialiseDILCollection"));
        QVERIFY(env->prompts.shown.isEmpty());
    }

    void labelsThatCannotBeBuiltAreShownAndRaised() {
        session->lang.setTexts(QVector<QString>(100));
        // With only 100 blank texts the label lookups run past the end: the error number comes
        // through, prompt 2860 is shown, and the log names the button routine where the failure
        // starts.
        QCOMPARE(test::errorNumberOf([&] { initialiseDIL(); }), err::SubscriptOutOfRange);
        QVERIFY(env->prompts.wasShown(2860));
        QVERIFY(test::logText(*session).contains("Form/Module: InitialiseDILButtons"));
    }
};

// Runs the tests under a non-GUI application object.
QTEST_GUILESS_MAIN(TestPhoneTables)
#include "tst_phonetables.moc"
