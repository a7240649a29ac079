// Invariants of the authored metadata and of the templates generated from it.
#include "Generate.h"
#include "TestEnv.h"
#include "core/FieldDefs.h"
#include "core/LangTable.h"
#include "i18n/Captions.h"

#include <QDir>
#include <QSet>
#include <QTest>

using namespace wxa;

class TestData : public QObject {
    Q_OBJECT

    std::unique_ptr<Database> meta;
    QSet<int> texts;  // RESIDs with a non-empty base-language text

    QString metaPath() const { return test::TestEnv::builtProgramDir() + "/" + files::Metadata; }

private slots:
    void initTestCase() {
        meta = Database::open(metaPath(), Database::Mode::ReadOnly);
        for (const auto& r : meta->query("SELECT RESID FROM Resource WHERE Language0 <> ''").rows) texts.insert(r[0].toInt());
    }

    void formatVersionIs108() {
        QCOMPARE(meta->scalar("SELECT DefaultValue FROM FieldDef WHERE FieldAbbreviation = 'RZIWXAVER'").toString(),
                 QString("1.08"));
        auto tpl = Database::open(test::TestEnv::builtProgramDir() + "/" + files::Template, Database::Mode::ReadOnly);
        QCOMPARE(tpl->scalar("SELECT RZIWXAVER FROM RZInfo").toString(), QString("1.08"));
        QCOMPARE(tpl->scalar("SELECT count(*) FROM RZInfo").toInt(), 1);
    }

    void booleansAreZeroOrOne_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QStringList filters;
        for (int c = 0; c <= 5; ++c) filters << QString("Country%1").arg(c);
        for (int s = 1; s <= 4; ++s) filters << QString("System%1").arg(s);
        for (int v = 0; v <= 4; ++v) filters << QString("Version%1").arg(v);
        QTest::newRow("FieldDef") << "FieldDef" << (filters + QStringList{"Visible"});
        QTest::newRow("BlockDef") << "BlockDef" << (filters + QStringList{"StoredLocal", "RightToLeft", "ReadBeforeWrite"});
        QTest::newRow("FormDef") << "FormDef" << (filters + QStringList{"IsCustom"});
        QTest::newRow("ProgramList") << "ProgramList" << filters;
        QTest::newRow("LanguageName") << "LanguageName" << QStringList{"LangValid"};
    }
    void booleansAreZeroOrOne() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        for (const QString& c : columns)
            QVERIFY2(meta->scalar(QString("SELECT count(*) FROM %1 WHERE %2 IS NULL OR %2 NOT IN (0, 1)").arg(table, c)).toInt() == 0,
                     qPrintable(table + "." + c));
    }

    void lookupKeysAreUniqueWithoutLetterCase() {
        for (const auto& [table, column] : {std::pair{"ParLayCol", "FieldName"}, std::pair{"FormTagCol", "FormTag"}})
            QCOMPARE(meta->scalar(QString("SELECT count(*) - count(DISTINCT upper(%2)) FROM %1").arg(table, column)).toInt(), 0);
        QCOMPARE(meta->scalar("SELECT count(*) - count(DISTINCT upper(Abbreviation)) FROM TableCol").toInt(), 0);
        QCOMPARE(meta->scalar("SELECT count(*) FROM LanguageName").toInt(), 10);
        QCOMPARE(meta->scalar("SELECT LangID FROM LanguageName WHERE LangValid = 1").toInt(), 0);
    }

    void everyNamedTextExists() {
        QStringList missing;
        auto check = [&](const QString& sql, const QString& what) {
            for (const auto& r : meta->query(sql).rows)
                if (r[0].toInt() > 0 && !texts.contains(r[0].toInt())) missing << what + " " + r[0].toString();
        };
        check("SELECT Caption FROM FieldDef UNION SELECT Name FROM FieldDef UNION SELECT FieldTips FROM FieldDef", "FieldDef");
        check("SELECT FormCaption FROM FormDef", "FormDef");
        check("SELECT BlockName FROM BlockDef", "BlockDef");
        check("SELECT ProListProgramName FROM ProgramList UNION SELECT ProListDefault FROM ProgramList", "ProgramList");
        for (const QString& cls : i18n::captionedFormClasses())
            for (const auto& e : i18n::captionsOf(cls))
                if (!texts.contains(e.resid)) missing << cls + "." + e.objectName() + " " + QString::number(e.resid);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }

    // Every form's query runs on a template generated for each identity the
    // form applies to, and each of its columns has a field definition.
    void formQueriesRunOnTheirTemplates() {
        QTemporaryDir dir;
        const Rows forms = meta->query(QString("SELECT FormName, FormSQL, %1 FROM FormDef").arg(
            "Country0, Country1, Country2, Country3, Country4, Country5, System1, System2, System3, System4, "
            "Version0, Version1, Version2, Version3, Version4"));
        QHash<QString, std::shared_ptr<Database>> templates;
        auto templateFor = [&](const core::Identity& id) {
            const QString key = QString("%1-%2-%3").arg(id.country).arg(id.system).arg(id.version);
            if (!templates.contains(key)) {
                const QString path = QDir(dir.path()).filePath(key + ".Dat");
                wxagen::buildTemplate(metaPath(), QString(WXA_DATA_SOURCE_DIR) + "/template/rows.tsv", id, path);
                templates.insert(key, std::shared_ptr<Database>(Database::open(path, Database::Mode::ReadOnly)));
            }
            return templates.value(key);
        };
        for (const auto& f : forms.rows) {
            for (int c = 0; c <= 5; ++c)
                for (int s = 1; s <= 4; ++s)
                    for (int v = 0; v <= 4; ++v) {
                        if (!f[2 + c].toInt() || !f[8 + s - 1].toInt() || !f[12 + v].toInt()) continue;
                        const core::Identity id{c, s, v};
                        const Rows rows = templateFor(id)->query(f[1].toString());
                        for (const QString& column : rows.columns) {
                            const QVariant par = meta->scalar("SELECT ParID FROM ParLayCol WHERE FieldName = ?", {column});
                            QVERIFY2(par.isValid(), qPrintable(f[0].toString() + ": " + column + " has no ParLayCol row"));
                            QVERIFY2(meta->scalar(QString("SELECT count(*) FROM FieldDef WHERE ParIndex = ? AND %1")
                                                      .arg(core::identityFilter(id)),
                                                  {par})
                                             .toInt() > 0,
                                     qPrintable(f[0].toString() + ": " + column + " has no FieldDef for " +
                                                QString("%1/%2/%3").arg(c).arg(s).arg(v)));
                        }
                    }
        }
    }

    // A generator error names its source file and line.
    void generatorReportsTheFaultyLine() {
        QTemporaryDir dir;
        QDir src(QString(WXA_DATA_SOURCE_DIR) + "/meta");
        for (const QString& f : src.entryList({"*.tsv"})) QFile::copy(src.filePath(f), QDir(dir.path()).filePath(f));
        QFile lang(QDir(dir.path()).filePath("LanguageName.tsv"));
        QVERIFY(lang.open(QIODevice::Append));
        lang.write("10\tBroken\t2\n");
        lang.close();
        try {
            wxagen::buildMetadata(dir.path(), QDir(dir.path()).filePath("out.dat"));
            QFAIL("no error");
        } catch (const std::runtime_error& e) {
            QVERIFY2(QString(e.what()).contains("LanguageName.tsv:"), e.what());
        }
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath("out.dat")));
    }
};

QTEST_MAIN(TestData)
#include "tst_data.moc"
