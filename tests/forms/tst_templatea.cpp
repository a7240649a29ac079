// The many-row programming form: its grid built from the field definitions,
// cell edits with their rules, and saving to the working copy.
#include "FormFixtures.h"
#include "Generate.h"
#include "forms/TemplateAForm.h"
#include "forms/TemplateGrid.h"
#include "core/FieldWords.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace wxa;
using core::Identity;
using forms::TemplateAWindow;

Q_DECLARE_METATYPE(Identity)

class TestTemplateA : public QObject {
    Q_OBJECT

    QTemporaryDir templates;
    std::unique_ptr<test::TestEnv> env;
    std::unique_ptr<core::Session> s;

    static inline const Identity Small{0, 1, 3};
    static inline const Identity Large{0, 2, 4};

    void openSite(const Identity& id) {
        env = std::make_unique<test::TestEnv>();
        s = test::siteOnTemplate(*env, id, QDir(templates.path()).filePath(test::identityName(id) + ".Dat"));
    }
    std::unique_ptr<TemplateAWindow> open(const QString& form) {
        return std::make_unique<TemplateAWindow>(*s, test::formContext(*s, form));
    }

    // A form shown as the user sees it, to type into.
    std::unique_ptr<TemplateAWindow> openShown(const QString& form) {
        auto w = open(form);
        w->resize(900, 500);
        w->show();
        return w;
    }

    // Types into row 0 of an own-number column the first number of the same
    // length that the numbering plan accepts; empty when none is.
    static QString acceptAnotherNumber(TemplateAWindow& w, int column) {
        const int length = int(w.grid().text(0, column).size());
        for (int n = 100; n < 1000; ++n) {
            const QString candidate = QString::number(n).left(length);
            if (candidate.size() == length && w.edit(0, column, candidate)) return candidate;
        }
        return {};
    }

private slots:
    void initTestCase() {
        const QString meta = test::TestEnv::builtProgramDir() + "/" + files::Metadata;
        for (const Identity& id : {Small, Large})
            wxagen::buildTemplate(meta, WXA_DATA_SOURCE_DIR, id,
                                  QDir(templates.path()).filePath(test::identityName(id) + ".Dat"));
    }
    void cleanup() {
        s.reset();
        env.reset();
    }

    void primaryExtensionsOpenWithJacksNumbersAndLists() {
        openSite(Large);
        auto w = open("Extn1Primary");
        forms::TemplateGrid& g = w->grid();
        const qsizetype records = s->siteDB->scalar("SELECT COUNT(*) FROM Extensions").toLongLong();
        QCOMPARE(g.rowCount(), records);
        QVERIFY(w->windowTitle().endsWith(QString(" ; %1 records").arg(records)));
        QCOMPARE(g.text(0, 0), QString("01-1"));
        QCOMPARE(g.text(1, 0), QString("01-2"));
        // The numbers are the display numbers of the slots.
        const int num = g.columnOf("EXTNUM");
        QVERIFY(num == 1);
        QCOMPARE(g.text(0, num), s->sysModel.maps.pnToExtnCol.item("E0"));
        // A list column offers its list and shows texts of it; the per-jack lists are blank on a jack's second port.
        const int xdp = g.columnOf("EXTXDP");
        QVERIFY(!g.looks.at(xdp).listTexts.isEmpty());
        QVERIFY(g.looks.at(xdp).listTexts.contains(g.text(0, xdp)));
        QCOMPARE(g.text(1, xdp), QString());
        // The key column is shaded; on a Primary form the number and the name may be edited.
        QVERIFY(g.isShaded(0, 0) && !g.isEditable(0, 0));
        QVERIFY(g.isEditable(0, 1) && g.isEditable(0, 2));
        QVERIFY(w->extnDataExist());
        QVERIFY(!w->userChangeMade() && !w->button(TemplateAWindow::Apply)->isEnabled());
        QCOMPARE(w->view()->model()->rowCount(), g.rowCount());
        // Jack forms offer Copy and Paste.
        QVERIFY(w->button(TemplateAWindow::Copy)->isVisibleTo(w.get()));
    }

    void headingsFollowTheCaptionMarks() {
        openSite(Large);
        auto extensions = open("Extn1Primary");
        const forms::ColumnLook& jackUse = extensions->grid().looks.at(extensions->grid().columnOf("EXTXDP"));
        QCOMPARE(jackUse.heading, QString("Jack\nUse"));
        QCOMPARE(jackUse.group, QString());
        // A repeated field: the group before "^", the index on a line of its own.
        auto deny = open("TRSDeny");
        const forms::ColumnLook& code3 = deny->grid().looks.at(deny->grid().columnOf("TRDCOD03_"));
        QCOMPARE(code3.group, QString("Deny Codes"));
        QCOMPARE(code3.heading, QString("Level \n03"));
        QCOMPARE(deny->view()->model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QString("Deny Codes\nLevel \n03"));
    }

    void secondaryExtensionsShadeTheNumbers() {
        openSite(Large);
        auto w = open("Extn2Secondary");
        QVERIFY(w->grid().rowCount() > 0);
        QVERIFY(w->grid().isShaded(0, 1) && !w->grid().isEditable(0, 1));
        // The master unit alone shows only its own jacks.
        for (int r = 0; r < w->grid().rowCount(); ++r) QVERIFY(w->grid().text(r, 0).left(2) < "33");
    }

    void applyWithoutEditLeavesEveryTableUnchanged_data() {
        QTest::addColumn<Identity>("site");
        QTest::newRow("small") << Small;
        QTest::newRow("large") << Large;
    }
    void applyWithoutEditLeavesEveryTableUnchanged() {
        QFETCH(Identity, site);
        openSite(site);
        const QStringList forms = test::templateAForms(*s);
        QVERIFY(forms.size() > 10);
        for (const QString& form : forms) {
            auto w = open(form);
            const QString table = tableOfSource(w->property("GridRS").toString());
            const QByteArray before = test::tableDigest(*s->siteDB, table);
            w->click(TemplateAWindow::Apply);
            QVERIFY2(test::tableDigest(*s->siteDB, table) == before, qPrintable(form));
            // Every cell written back through its stored form changes nothing either.
            forms::TemplateGrid& g = w->grid();
            for (QStringList& texts : g.loaded) texts.fill(QString("\x01"));
            QVERIFY2(forms::saveTemplateRows(*s, g, table, form), qPrintable(form));
            QVERIFY2(test::tableDigest(*s->siteDB, table) == before, qPrintable(form + " rewritten"));
        }
        QCOMPARE(test::logText(*s), QByteArray());
    }

    // A value outside its field's list, as a PBX or an older site may hold
    // it: the grid shows it as it is and the form opens unchanged; its list
    // opens on it and closes without a change; OK after an edit of another
    // cell of the row keeps it.
    void aValueOutsideItsListIsShownAndKept_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");  // a text cell of the same row
        QTest::newRow("line dial mode") << "COLines" << "COLDIA" << "COLNAM";
        QTest::newRow("jack use") << "Extn1Primary" << "EXTXDP" << "EXTNAM";
    }
    void aValueOutsideItsListIsShownAndKept() {
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        openSite(Large);
        const QString table = tableOfSource(test::formContext(*s, form).sql);
        const QString key = s->siteDB->columns(table).front().name;
        const QVariant row0 = s->siteDB->scalar(QString("SELECT %1 FROM %2 ORDER BY 1").arg(key, table));
        s->siteDB->exec(QString("UPDATE %1 SET %2 = 99 WHERE %3 = ?").arg(table, field, key), {row0});
        auto w = open(form);
        w->resize(900, 500);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        forms::TemplateGrid& g = w->grid();
        const int c = g.columnOf(field), name = g.columnOf(typed);
        QCOMPARE(g.text(0, c), QString("99"));
        QVERIFY(!w->userChangeMade() && !w->button(TemplateAWindow::Apply)->isEnabled());
        QTableView* view = w->view();
        const QModelIndex at = view->model()->index(0, c);
        view->scrollTo(at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
        auto* list = view->findChild<QComboBox*>();
        QVERIFY(list);
        QCOMPARE(list->currentText(), QString("99"));
        const QModelIndex nameAt = view->model()->index(0, name);
        view->scrollTo(nameAt);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(nameAt).center());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(g.text(0, c), QString("99"));
        QVERIFY(!w->userChangeMade());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(nameAt).center());
        auto* editor = view->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->clear();
        QTest::keyClicks(editor, "OMEGA");
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::mouseClick(w->button(TemplateAWindow::OK), Qt::LeftButton);
        const QString sql = QString("SELECT %1 FROM %2 WHERE %3 = ?");
        QCOMPARE(s->siteDB->scalar(sql.arg(typed, table, key), {row0}).toString(), QString("OMEGA"));
        QCOMPARE(s->siteDB->scalar(sql.arg(field, table, key), {row0}).toInt(), 99);
    }

    void clashingNumberIsRefusedAndAcceptedOneIsSaved() {
        openSite(Large);
        auto w = open("Extn1Primary");
        forms::TemplateGrid& g = w->grid();
        const QString other = g.text(2, 1);
        const QString own = g.text(0, 1);
        QVERIFY(!w->edit(0, 1, other));
        QCOMPARE(g.text(0, 1), own);
        QVERIFY(env->prompts.shown.last().message.textIds.contains(2891) ||
                env->prompts.shown.last().message.textIds.contains(2892));
        QVERIFY(!w->userChangeMade());
        // A free number is taken, and Apply in Batch mode stores it and marks the site edited.
        QString fresh;
        for (int n = 100; n < 1000 && fresh.isEmpty(); ++n) {
            const QString candidate = QString::number(n).left(own.size());
            if (candidate.size() == own.size() && w->edit(0, 1, candidate)) fresh = candidate;
        }
        QVERIFY(!fresh.isEmpty());
        QVERIFY(w->userChangeMade() && w->button(TemplateAWindow::Apply)->isEnabled());
        w->click(TemplateAWindow::Apply);
        QCOMPARE(env->prompts.shown.last().message.textIds, QList<int>{2630});
        QCOMPARE(s->settings.get("General", "DBDataEdited"), QString("True"));
        QVERIFY(!w->userChangeMade());
        auto again = open("Extn1Primary");
        QCOMPARE(again->grid().text(0, 1), fresh);
    }

    void sharedIsdnPortsAreMirroredIntoTheOtherCard_data() {
        QTest::addColumn<Identity>("site");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QList<int>>("ports");     // ports whose names are edited
        QTest::addColumn<QList<int>>("partners");  // the same port on the other card, 0 none
        QTest::newRow("small, first card") << Small << "RZ4621Primary" << QList<int>{3, 1, 4} << QList<int>{1, 0, 2};
        QTest::newRow("large, first card") << Large << "RZ4621Primary" << QList<int>{5, 11, 9} << QList<int>{1, 7, 0};
        QTest::newRow("large, second card") << Large << "RZ4681Primary" << QList<int>{2, 8, 4} << QList<int>{6, 12, 0};
    }
    void sharedIsdnPortsAreMirroredIntoTheOtherCard() {
        QFETCH(Identity, site);
        QFETCH(QString, form);
        QFETCH(QList<int>, ports);
        QFETCH(QList<int>, partners);
        openSite(site);
        const bool first = form.contains("RZ462");
        const QString own = first ? "ISD" : "IS2", other = first ? "IS2" : "ISD";
        const QString otherTable = first ? "ISDN_RZ468" : "ISDN_RZ462";
        // A port's own settings are not shared.
        s->siteDB->exec(QString("UPDATE %1 SET %2MSN = 'OWN'").arg(first ? "ISDN_RZ462" : "ISDN_RZ468", own));
        auto w = open(form);
        forms::TemplateGrid& g = w->grid();
        const int name = g.columnOf(own + "NAM");
        for (int i = 0; i < ports.size(); ++i) QVERIFY(w->edit(ports.at(i) - 1, name, QString("PORT%1").arg(ports.at(i))));
        w->click(TemplateAWindow::Apply);
        QVERIFY(!w->userChangeMade());
        const Rows names = s->siteDB->query(QString("SELECT %1PORT_PKF, %1NAM, %1MSN FROM %2").arg(other, otherTable));
        for (const QVariantList& r : names.rows) {
            const int at = partners.indexOf(r.at(0).toInt());
            QCOMPARE(r.at(1).toString(), at >= 0 ? QString("PORT%1").arg(ports.at(at)) : QString());
            QVERIFY(r.at(2).toString() != "OWN");
        }
        QCOMPARE(test::logText(*s), QByteArray());
    }

    // An edit of a shared port's setting shows at once in the other card's
    // open form, as a change of that form: its OK stores what it shows, even
    // when the form edited first is cancelled. A port of one card alone, and
    // a port's own settings, stay.
    void sharedIsdnPortsFollowInTheOtherOpenForm() {
        openSite(Large);
        auto first = open("RZ4621Primary");
        auto second = open("RZ4681Primary");
        forms::TemplateGrid& a = first->grid();
        forms::TemplateGrid& b = second->grid();
        const int name = a.columnOf("ISDNAM"), otherName = b.columnOf("IS2NAM");
        const int msn = a.columnOf("ISDMSN");
        QVERIFY(first->edit(8, name, "ALONE"));  // port 9 is the first card's own
        QVERIFY(msn < 0 || first->edit(4, msn, "123"));  // a port's own setting
        QVERIFY(!second->userChangeMade() && !second->button(TemplateAWindow::Apply)->isEnabled());
        const QList<QStringList> before = b.cells.rows;
        QVERIFY(first->edit(4, name, "SHARED"));  // port 5 is the second card's port 1
        QCOMPARE(b.text(0, otherName), QString("SHARED"));
        QCOMPARE(second->view()->model()->index(0, otherName).data().toString(), QString("SHARED"));
        QVERIFY(second->userChangeMade() && second->button(TemplateAWindow::Apply)->isEnabled());
        second->show();
        test::windowShot(*second, "isdn-partner-copied");
        for (int r = 0; r < b.rowCount(); ++r)
            for (int c = 0; c < b.columnCount(); ++c)
                if (r != 0 || c != otherName) QCOMPARE(b.text(r, c), before.at(r).at(c));
        first->click(TemplateAWindow::Cancel);  // the discard is confirmed
        first.reset();
        QCOMPARE(s->siteDB->scalar("SELECT IS2NAM FROM ISDN_RZ468 WHERE IS2PORT_PKF = 1").toString(), QString());
        second->click(TemplateAWindow::OK);
        QVERIFY(!second->userChangeMade());
        QCOMPARE(s->siteDB->scalar("SELECT IS2NAM FROM ISDN_RZ468 WHERE IS2PORT_PKF = 1").toString(), QString("SHARED"));
        // and the shared port's setting is mirrored into the first card as stored
        QCOMPARE(s->siteDB->scalar("SELECT ISDNAM FROM ISDN_RZ462 WHERE ISDPORT_PKF = 5").toString(), QString("SHARED"));
        QCOMPARE(s->siteDB->scalar("SELECT ISDNAM FROM ISDN_RZ462 WHERE ISDPORT_PKF = 9").toString(), QString());
        QCOMPARE(test::logText(*s), QByteArray());
    }

    // The other card's form opened after an edit of a shared port's setting,
    // and before its save, shows the setting as that save stores it; its
    // own edits stay.
    void sharedIsdnPortsShowAsStoredAfterTheOtherCardsSave() {
        openSite(Large);
        auto first = open("RZ4621Primary");
        const int name = first->grid().columnOf("ISDNAM");
        QVERIFY(first->edit(4, name, "SHARED"));  // port 5 is the second card's port 1
        auto second = open("RZ4681Primary");
        forms::TemplateGrid& b = second->grid();
        const int otherName = b.columnOf("IS2NAM");
        QCOMPARE(b.text(0, otherName), QString());
        QVERIFY(second->edit(3, otherName, "MINE"));  // port 4 is the second card's own
        first->click(TemplateAWindow::Apply);
        QCOMPARE(b.text(0, otherName), QString("SHARED"));
        QCOMPARE(second->view()->model()->index(0, otherName).data().toString(), QString("SHARED"));
        QVERIFY(!b.isChanged(0, otherName));
        QCOMPARE(b.text(3, otherName), QString("MINE"));
        QVERIFY(second->userChangeMade());
        second->click(TemplateAWindow::OK);
        QCOMPARE(s->siteDB->scalar("SELECT IS2NAM FROM ISDN_RZ468 WHERE IS2PORT_PKF = 1").toString(), QString("SHARED"));
        QCOMPARE(s->siteDB->scalar("SELECT IS2NAM FROM ISDN_RZ468 WHERE IS2PORT_PKF = 4").toString(), QString("MINE"));
        QCOMPARE(test::logText(*s), QByteArray());
    }

    void aSavedNumberShowsAtOnceInTheOtherOpenForms() {
        openSite(Large);
        auto secondary = open("Extn2Secondary");
        auto primary = open("Extn1Primary");
        forms::TemplateGrid& g = primary->grid();
        const int num = g.columnOf("EXTNUM");
        const QString fresh = acceptAnotherNumber(*primary, num);
        QVERIFY(!fresh.isEmpty());
        forms::TemplateGrid& other = secondary->grid();
        const int shown = other.columnOf("EXTNUM");
        QCOMPARE(other.rowKeys.at(0), g.rowKeys.at(0));
        QCOMPARE(other.text(0, shown), fresh);  // accepted, not yet saved
        primary->click(TemplateAWindow::Apply);
        QCOMPARE(other.text(0, shown), fresh);
        QVERIFY(!secondary->userChangeMade() && !other.isChanged(0, shown));
        QCOMPARE(secondary->view()->model()->index(0, shown).data().toString(), fresh);
        // A closed form is no longer refreshed.
        secondary.reset();
        QCOMPARE(s->openForms.all().size(), 1);
    }

    void aLineTicksOneTrunkGroupOnly() {
        openSite(Large);
        auto w = open("COLines");
        forms::TemplateGrid& g = w->grid();
        QVERIFY(g.rowCount() > 0);
        const int g1 = g.columnOf("COLGRP01_"), g3 = g.columnOf("COLGRP03_");
        QVERIFY(g1 > 0 && g3 > 0);
        QVERIFY(w->edit(0, g1, "1"));
        QVERIFY(w->edit(0, g3, "1"));
        for (int n = 1; n <= 8; ++n)
            QCOMPARE(g.text(0, g.columnOf(QString("COLGRP%1_").arg(n, 2, 10, QChar('0')))), QString(n == 3 ? "1" : "0"));
        // Clearing the last tick puts the line back into group 1 and says so.
        QVERIFY(w->edit(0, g3, "0"));
        QCOMPARE(g.text(0, g1), QString("1"));
        QCOMPARE(env->prompts.shown.last().message.textIds, (QList<int>{406, 2585, 2587}));
        QVERIFY(env->prompts.shown.last().message.text.contains(g.text(0, 0)));
        QVERIFY(env->prompts.shown.last().message.text.contains("\r\r"));  // a blank line before the advice
        QCOMPARE(env->prompts.beeps, 1);
        // Clearing a tick while another stays says nothing.
        const qsizetype shown = env->prompts.shown.size();
        QVERIFY(w->edit(0, g3, "1"));
        QVERIFY(w->edit(0, g3, "0"));
        QCOMPARE(g.text(0, g1), QString("1"));
        QCOMPARE(env->prompts.shown.size(), shown + 1);
    }

    // Every refusal says why: a text too long for its cell names the cell,
    // a hunting member whose owner has gone stops the save with a message.
    void refusalsSayWhy() {
        openSite(Large);
        auto isdn = open("RZ4621Primary");
        const int num = isdn->grid().columnOf("ISDNUM");
        QVERIFY(!isdn->edit(2, num, "1234"));
        const Message& tooLong = env->prompts.shown.last().message;
        QVERIFY(tooLong.textIds.contains(3970));
        QVERIFY(tooLong.text.contains(isdn->grid().text(2, 0)) && tooLong.text.endsWith("3"));
        auto hunting = open("Hunting");
        forms::TemplateGrid& g = hunting->grid();
        const int member = g.columnOf("HNTGA01_");
        sysmodel::NumberPlan plan(*s);
        QString ownerless;
        for (int n = 200; n < 999 && ownerless.isEmpty(); ++n)
            if (plan.getFlexPtr(QString::number(n)) && plan.getExistingPhyValueAndMSN(QString::number(n)).isEmpty())
                ownerless = QString::number(n);
        QVERIFY(!ownerless.isEmpty());
        g.cells.rows[0][member] = ownerless;  // its owner has gone since it was entered
        const QByteArray before = test::tableDigest(*s->siteDB, "StationHunting");
        hunting->click(TemplateAWindow::Apply);
        QVERIFY(env->prompts.shown.last().message.textIds.contains(3971));
        QVERIFY(env->prompts.shown.last().message.text.contains(ownerless));
        QCOMPARE(test::tableDigest(*s->siteDB, "StationHunting"), before);
        QCOMPARE(g.cells.currentRow, 0);
        QCOMPARE(g.cells.currentColumn, member);
    }

    // Keys are judged as they are typed: a refused key beeps and never
    // reaches the cell; the first accepted key lights Apply; Enter stores
    // the text and moves on.
    void keysAreFilteredAsTheyAreTyped() {
        openSite(Large);
        auto w = openShown("Extn1Primary");
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        forms::TemplateGrid& g = w->grid();
        const int name = g.columnOf("EXTNAM");
        const int num = g.columnOf("EXTNUM");
        QTableView* view = w->view();
        const QModelIndex at = view->model()->index(0, num);
        view->setCurrentIndex(at);
        view->edit(at);
        auto* editor = view->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->clear();
        QTest::keyClicks(editor, "2ab");
        QCOMPARE(editor->text(), QString("2"));
        QCOMPARE(env->prompts.beeps, 2);
        // A typed key lights Apply while the editor is open; the form is not
        // changed until a changed value is accepted.
        QVERIFY(!w->userChangeMade() && w->button(TemplateAWindow::Apply)->isEnabled());
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w->userChangeMade() && !w->button(TemplateAWindow::Apply)->isEnabled());
        // A number refuses a fourth digit where only three are typed.
        auto isdn = open("RZ4621Primary");
        const int isdnNum = isdn->grid().columnOf("ISDNUM");
        QVERIFY(forms::typedKey(*s, isdn->grid(), 2, isdnNum, "12", QChar('3')));
        QVERIFY(!forms::typedKey(*s, isdn->grid(), 2, isdnNum, "123", QChar('4')));
        QCOMPARE(env->prompts.beeps, 3);
        // Enter stores the typed name and moves to the next cell.
        const QModelIndex nameAt = view->model()->index(0, name);
        view->setCurrentIndex(nameAt);
        view->edit(nameAt);
        editor = view->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->clear();
        QTest::keyClicks(editor, "OMEGA");
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(g.text(0, name), QString("OMEGA"));
        QVERIFY(view->currentIndex().column() > name);
    }

    // A value the field does not take (as a PBX may hold it) is typed over
    // as a user types: a double-click selects it, the keys replace it, Enter
    // stores the new text without a word; Enter alone leaves it as it was.
    // A refused entry leaves the form unchanged, and the grid selects one
    // cell only.
    void aValueTheFieldRefusesIsTypedOver() {
        openSite(Large);
        auto w = openShown("Extn1Primary");
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        forms::TemplateGrid& g = w->grid();
        const int name = g.columnOf("EXTNAM");
        const QString odd = QString("~").repeated(g.looks.at(name).dataLen);  // full length, refused throughout
        g.cells.rows[0][name] = g.loaded[0][name] = odd;
        QTableView* view = w->view();
        const QModelIndex at = view->model()->index(0, name);
        auto typeInto = [&](const QString& keys) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(at).center());
            auto* editor = view->findChild<QLineEdit*>();
            QVERIFY(editor && editor->selectedText() == editor->text());
            if (!keys.isEmpty()) QTest::keyClicks(editor, keys);
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        typeInto({});
        QCOMPARE(g.text(0, name), odd);
        QVERIFY(env->prompts.shown.isEmpty() && !w->userChangeMade());
        typeInto("KAY");
        test::windowShot(*w, "templatea-typed");
        QCOMPARE(g.text(0, name), QString("KAY"));
        QVERIFY(env->prompts.shown.isEmpty() && env->prompts.beeps == 0 && w->userChangeMade());
        // A number the plan refuses: said, and Apply stays as the form was.
        w->click(TemplateAWindow::Apply);
        env->prompts.shown.clear();
        const int num = g.columnOf("EXTNUM");
        const QString taken = g.text(1, num);
        const QModelIndex numAt = view->model()->index(0, num);
        view->setCurrentIndex(numAt);
        view->edit(numAt);
        auto* editor = view->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, taken);
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!env->prompts.shown.isEmpty());
        QTest::keyClick(editor, Qt::Key_Escape);  // the refused text is given up
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w->userChangeMade() && !w->button(TemplateAWindow::Apply)->isEnabled());
        // Dragging over cells selects the first one only.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 1)).center());
        QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(4, 3)).center());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(4, 3)).center());
        QVERIFY(view->selectionModel()->selectedIndexes().size() <= 1);
    }

    // A value its check refuses keeps the cell: Enter, Tab and the arrow keys
    // show the refusal and leave the editor open on the cell with the typed
    // text, the cell as it was; Esc gives the text up. An accepted value
    // moves on as the key says.
    void aRefusedEntryKeepsTheCell_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("rowStep");     // where an accepted value moves: 1 down, -1 up
        QTest::addColumn<int>("columnStep");  // 1 to the right, -1 to the left
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << 1;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << 1;
        QTest::newRow("Backtab") << int(Qt::Key_Backtab) << 0 << -1;
        QTest::newRow("Down") << int(Qt::Key_Down) << 1 << 0;
        QTest::newRow("Up") << int(Qt::Key_Up) << -1 << 0;
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 1 << 0;
    }
    void aRefusedEntryKeepsTheCell() {
        QFETCH(int, key);
        QFETCH(int, rowStep);
        QFETCH(int, columnStep);
        openSite(Large);
        auto w = openShown("Extn1Primary");
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        forms::TemplateGrid& g = w->grid();
        QTableView* view = w->view();
        const int num = g.columnOf("EXTNUM");
        const QString own = g.text(1, num), taken = g.text(2, num);
        auto typeInto = [&](int column, const QString& text) -> QLineEdit* {
            const QModelIndex at = view->model()->index(1, column);
            view->setCurrentIndex(at);
            view->edit(at);
            auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(at));
            if (!editor) return nullptr;
            editor->selectAll();
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key(key));
            return editor;
        };
        QLineEdit* editor = typeInto(num, taken);
        QVERIFY(editor);
        QVERIFY(env->prompts.shown.last().message.textIds.contains(2891) ||
                env->prompts.shown.last().message.textIds.contains(2892));
        QCOMPARE(view->currentIndex(), view->model()->index(1, num));
        QCOMPARE(view->indexWidget(view->currentIndex()), editor);
        QCOMPARE(editor->text(), taken);
        test::windowShot(*w, "templatea-refused");
        QCOMPARE(g.text(1, num), own);
        QVERIFY(!w->userChangeMade());
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!view->indexWidget(view->currentIndex()));
        QCOMPARE(g.text(1, num), own);

        const int name = g.columnOf("EXTNAM");
        QVERIFY(typeInto(name, "KAY"));
        QCOMPARE(g.text(1, name), QString("KAY"));
        const QModelIndex now = view->currentIndex();
        const auto sign = [](int v) { return (v > 0) - (v < 0); };
        QCOMPARE(sign(now.row() - 1), rowStep);
        QCOMPARE(sign(now.column() - name), columnStep);
    }

    void aDiscardedNumberLeavesTheOtherOpenForms() {
        openSite(Large);
        auto secondary = open("Extn2Secondary");
        auto primary = open("Extn1Primary");
        forms::TemplateGrid& g = primary->grid();
        const int num = g.columnOf("EXTNUM");
        const QString own = g.text(0, num);
        const QString fresh = acceptAnotherNumber(*primary, num);
        QVERIFY(!fresh.isEmpty());
        forms::TemplateGrid& other = secondary->grid();
        const int shown = other.columnOf("EXTNUM");
        QCOMPARE(other.text(0, shown), fresh);
        primary->click(TemplateAWindow::Cancel);  // the discard is confirmed
        primary.reset();
        QCOMPARE(other.text(0, shown), own);
        QCOMPARE(secondary->view()->model()->index(0, shown).data().toString(), own);
        QCOMPARE(s->sysModel.maps.pnToExtnCol.item("E0"), own);
    }

    void newLeadingDigitsShowInTheOpenNumberGrids() {
        openSite(Large);
        auto primary = open("Extn1Primary");
        auto flex = open("FlexNum");
        forms::TemplateGrid& f = flex->grid();
        const int feat = f.columnOf("FLXFEAT");
        const QString old = f.text(0, feat);
        QString digits;
        for (int n = 10; n < 100 && digits.isEmpty(); ++n) {
            const QString candidate = QString::number(n).left(old.size());
            if (candidate != old && flex->edit(0, feat, candidate)) digits = candidate;
        }
        QVERIFY2(!digits.isEmpty(), qPrintable(old));
        forms::TemplateGrid& g = primary->grid();
        const int num = g.columnOf("EXTNUM");
        const QString before = g.text(0, num);
        QVERIFY2(before.startsWith(old), qPrintable(before + " " + old));
        flex->click(TemplateAWindow::Apply);
        QCOMPARE(g.text(0, num), digits + before.mid(old.size()));
        QCOMPARE(primary->view()->model()->index(0, num).data().toString(), digits + before.mid(old.size()));
        QVERIFY(!primary->userChangeMade());
    }

    // A number accepted but not yet saved in one form stays taken when
    // another form saves new leading digits: no second port may take it.
    void newLeadingDigitsKeepNumbersNotYetSaved() {
        openSite(Large);
        auto primary = open("Extn1Primary");
        forms::TemplateGrid& g = primary->grid();
        const int num = g.columnOf("EXTNUM");
        const QString fresh = acceptAnotherNumber(*primary, num);
        QVERIFY(!fresh.isEmpty());
        auto flex = open("FlexNum");
        forms::TemplateGrid& f = flex->grid();
        const int feat = f.columnOf("FLXFEAT");
        // A free group whose digits begin no number in use.
        int row = -1;
        for (int r = 0; r < f.rowCount() && row < 0; ++r)
            if (f.text(r, feat).isEmpty() && !forms::isLockedCell(*s, f, r, feat, "FlexNum") && flex->edit(r, feat, "1"))
                row = r;
        QVERIFY(row >= 0);
        flex->click(TemplateAWindow::Apply);
        QVERIFY(!flex->userChangeMade());
        QCOMPARE(s->sysModel.maps.pnToExtnCol.item("E0"), fresh);
        QCOMPARE(g.text(0, num), fresh);
        QVERIFY(g.isChanged(0, num));
        // The number is still the first port's: the third may not take it.
        QVERIFY(!primary->edit(2, num, fresh));
        primary->click(TemplateAWindow::Apply);
        QCOMPARE(s->siteDB->scalar("SELECT COUNT(*) FROM Extensions GROUP BY EXTNUM HAVING COUNT(*) > 1 AND EXTNUM <> ''")
                     .toInt(),
                 0);
        auto again = open("Extn1Primary");
        QCOMPARE(again->grid().text(0, num), fresh);
    }

    // A save of the voice-mail ports stores the jack use of the jacks a pair
    // takes and leaves, whatever forms are open; an open extension form shows
    // it as stored. A jack wired to voice mail cannot be edited or pasted
    // over, and a save of the extension form keeps its jack use.
    void voiceMailJacksFollowTheVoiceMailPorts_data() {
        QTest::addColumn<bool>("extensionsOpen");
        QTest::newRow("extension form open") << true;
        QTest::newRow("extension form closed") << false;
    }
    void voiceMailJacksFollowTheVoiceMailPorts() {
        QFETCH(bool, extensionsOpen);
        openSite(Large);
        const auto stored = [&](const char* jack) {
            return s->siteDB->scalar("SELECT EXTXDP FROM Extensions WHERE EXTJCK_PKF = ?", {QString(jack)}).toInt();
        };
        auto vm = open("VMPorts");
        const int jack = vm->grid().columnOf("VMPJCK");
        std::unique_ptr<TemplateAWindow> ext;
        if (extensionsOpen) ext = open("Extn1Primary");
        QVERIFY(vm->edit(0, jack, "05"));
        vm->click(TemplateAWindow::Apply);
        QVERIFY(!vm->userChangeMade());
        QCOMPARE(stored("05-1"), 1);
        if (!ext) ext = open("Extn1Primary");
        forms::TemplateGrid& g = ext->grid();
        const int use = g.columnOf("EXTXDP"), name = g.columnOf("EXTNAM");
        const core::ValueList& uses = s->valueLists.list(g.looks.at(use).listItem);
        const QString normal = *uses.textOfValue(0), voiceMail = *uses.textOfValue(1);
        const auto rowOf = [&](const QString& key) {
            for (int r = 0; r < g.rowCount(); ++r)
                if (g.text(r, 0) == key) return r;
            return -1;
        };
        const int j5 = rowOf("05-1"), j7 = rowOf("07-1");
        QCOMPARE(g.text(j5, use), voiceMail);
        QVERIFY(!ext->userChangeMade());
        // Read-only, and the refusal says why.
        QVERIFY(forms::isLockedCell(*s, g, j5, use, "Extn1Primary"));
        QVERIFY(!ext->edit(j5, use, normal));
        QCOMPARE(env->prompts.shown.last().message.textIds, (QList<int>{2883, 2884}));
        QCOMPARE(env->prompts.shown.last().message.titleId, 2885);
        // Paste All passes over it; a save of the row keeps it.
        ext->view()->setCurrentIndex(ext->view()->model()->index(0, 1));
        ext->click(TemplateAWindow::Copy);
        ext->click(TemplateAWindow::PasteAll);
        QCOMPARE(g.text(j5, use), voiceMail);
        QVERIFY(ext->edit(j5, name, "VMAIL"));
        ext->click(TemplateAWindow::Apply);
        QCOMPARE(stored("05-1"), 1);
        if (!extensionsOpen) ext.reset();
        // The pair moves to jack 07: the old jack is free again.
        QVERIFY(vm->edit(0, jack, "07"));
        vm->click(TemplateAWindow::Apply);
        QCOMPARE(stored("05-1"), 0);
        QCOMPARE(stored("07-1"), 1);
        if (!ext) ext = open("Extn1Primary");
        forms::TemplateGrid& again = ext->grid();
        QCOMPARE(again.text(j5, use), normal);
        QCOMPARE(again.text(j7, use), voiceMail);
        QVERIFY(!ext->userChangeMade());
        QVERIFY(!forms::isLockedCell(*s, again, j5, use, "Extn1Primary"));
        QVERIFY(forms::isLockedCell(*s, again, j7, use, "Extn1Primary"));
        QCOMPARE(test::logText(*s), QByteArray());
    }

    void pasteAsksFirstAndHighlightsTheCopiedRow() {
        openSite(Large);
        auto w = open("Extn1Primary");
        forms::TemplateGrid& g = w->grid();
        const int name = g.columnOf("EXTLCSR");
        const QStringList& texts = g.looks.at(name).listTexts;
        QVERIFY(w->edit(0, name, texts.at(texts.indexOf(g.text(0, name)) == 0 ? 1 : 0)));
        w->view()->setCurrentIndex(w->view()->model()->index(0, 1));
        w->click(TemplateAWindow::Copy);
        QCOMPARE(g.highlightedRow, 0);
        QCOMPARE(w->view()->model()->index(0, name).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 255, 0));
        QCOMPARE(w->view()->model()->index(1, name).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::white));
        const QList<QStringList> before = g.cells.rows;
        env->prompts.answer(Answer::No);
        w->click(TemplateAWindow::PasteAll);
        QCOMPARE(env->prompts.shown.last().message.textIds, (QList<int>{2654, 2655}));
        QVERIFY(env->prompts.shown.last().message.text.endsWith(g.text(0, 1) + "?"));
        QCOMPARE(g.cells.rows, before);
        w->view()->setCurrentIndex(w->view()->model()->index(2, 1));
        w->click(TemplateAWindow::Paste);  // answered Yes
        QCOMPARE(env->prompts.shown.last().message.textIds, (QList<int>{2656, 2657}));
        QCOMPARE(g.text(2, name), g.text(0, name));
        QCOMPARE(g.text(4, name), before.at(4).at(name));
    }

    void pasteQuestionNamesTheRowByWhatItIs_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("rowWord");
        QTest::newRow("extensions") << "Extn1Primary" << 2036;
        QTest::newRow("portable stations") << "PS1Primary" << 2531;
        QTest::newRow("portable station groups") << "PS3ExtnGroup" << 2531;
        QTest::newRow("DSS consoles") << "DSS1Consoles" << 2263;
    }

    void pasteQuestionNamesTheRowByWhatItIs() {
        QFETCH(QString, form);
        QFETCH(int, rowWord);
        openSite(Large);
        auto w = open(form);
        forms::TemplateGrid& g = w->grid();
        QVERIFY(g.rowCount() > 2);
        const QList<QStringList> before = g.cells.rows;
        w->view()->setCurrentIndex(w->view()->model()->index(0, 1));
        w->click(TemplateAWindow::Copy);
        w->view()->setCurrentIndex(w->view()->model()->index(2, 1));
        env->prompts.answer(Answer::No);
        w->click(TemplateAWindow::Paste);
        const QString word = s->text(rowWord);
        // A console by its own number, any other row by its number, or by its port where it has none.
        const QString label = rowWord == 2263 || g.text(0, 1).isEmpty() ? g.text(0, 0) : g.text(0, 1);
        QCOMPARE(env->prompts.shown.last().message.text,
                 s->text(2656) + word + s->text(2657) + word + label + "?");
        QCOMPARE(g.cells.rows, before);
    }

    void aRecordThatIsGoneRollsTheSaveBack() {
        openSite(Large);
        auto w = open("Extn1Primary");
        const int name = w->grid().columnOf("EXTNAM");
        QVERIFY(w->edit(0, name, "ALPHA"));
        s->siteDB->exec("DELETE FROM Extensions WHERE EXTJCK_PKF = ?", {w->grid().rowKeys.at(3)});
        const QByteArray before = test::tableDigest(*s->siteDB, "Extensions");
        w->click(TemplateAWindow::Apply);
        QCOMPARE(env->prompts.shown.last().message.textIds, (QList<int>{2541, 2542}));
        QCOMPARE(test::tableDigest(*s->siteDB, "Extensions"), before);
        QCOMPARE(w->grid().cells.currentRow, 3);
        QVERIFY(w->userChangeMade());
    }

    void pasteSkipsNumbersNamesAndReadOnlyCells() {
        openSite(Large);
        auto w = open("Extn1Primary");
        forms::TemplateGrid& g = w->grid();
        const QList<QStringList> before = g.cells.rows;
        // Nothing is copied yet: F11 pastes nothing.
        QTest::keyClick(w.get(), Qt::Key_F11);
        QCOMPARE(g.cells.rows, before);
        const int rev = g.columnOf("EXTLCSR");
        const QStringList& revTexts = g.looks.at(rev).listTexts;
        QVERIFY(w->edit(0, rev, revTexts.at(revTexts.indexOf(g.text(0, rev)) == 0 ? 1 : 0)));
        w->view()->setCurrentIndex(w->view()->model()->index(0, 1));
        w->click(TemplateAWindow::Copy);
        QVERIFY(w->button(TemplateAWindow::PasteAll)->isEnabled());
        w->click(TemplateAWindow::PasteAll);
        QVERIFY(!w->button(TemplateAWindow::PasteAll)->isEnabled());
        for (int r = 1; r < g.rowCount(); ++r) {
            QCOMPARE(g.text(r, 1), before.at(r).at(1));  // own numbers stay
            QCOMPARE(g.text(r, 2), before.at(r).at(2));  // names are not pasted
            // The second port of a jack keeps its blank per-jack cells.
            QCOMPARE(g.text(r, rev), r % 2 ? QString() : g.text(0, rev));
        }
        w->click(TemplateAWindow::Apply);
        QVERIFY(!w->userChangeMade());
    }

    void lockRulesFollowTheRow_data() {
        QTest::addColumn<Identity>("site");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("companion");  // a list field of the row, "" none
        QTest::addColumn<int>("value");          // the stored value it is set to
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("locked");
        QTest::newRow("no forwarding: type") << Large << "Extn8CallFwd" << "EXTFWDS" << 0 << "EXTFWDT" << true;
        QTest::newRow("forwarding 2: type") << Large << "Extn8CallFwd" << "EXTFWDS" << 2 << "EXTFWDT" << false;
        QTest::newRow("forwarding 2: busy") << Large << "Extn8CallFwd" << "EXTFWDS" << 2 << "EXTFWDB" << true;
        QTest::newRow("forwarding 1: busy") << Large << "Extn8CallFwd" << "EXTFWDS" << 1 << "EXTFWDB" << false;
        QTest::newRow("no forwarding: no answer") << Large << "Extn8CallFwd" << "EXTFWDS" << 0 << "EXTFWDN" << true;
        QTest::newRow("no forwarding: external") << Large << "Extn8CallFwd" << "EXTFWDS" << 0 << "EXTFWDE" << true;
        QTest::newRow("TEI mode 1: fixed TEI") << Small << "RZ4623Line" << "ISDTEIMOD" << 1 << "ISDTEIFIX" << true;
        QTest::newRow("TEI mode 0: fixed TEI") << Small << "RZ4623Line" << "ISDTEIMOD" << 0 << "ISDTEIFIX" << false;
        QTest::newRow("no number sending: own number") << Large << "COLines" << "COLCLI" << 0 << "COLPN" << true;
        QTest::newRow("number sending: own number") << Large << "COLines" << "COLCLI" << 1 << "COLPN" << false;
    }
    void lockRulesFollowTheRow() {
        QFETCH(Identity, site);
        QFETCH(QString, form);
        QFETCH(QString, companion);
        QFETCH(int, value);
        QFETCH(QString, field);
        QFETCH(bool, locked);
        openSite(site);
        auto w = open(form);
        forms::TemplateGrid& g = w->grid();
        const int mode = g.columnOf(companion);
        const int target = g.columnOf(field);
        QVERIFY(mode > 0 && target > 0 && g.rowCount() > 2);
        const auto text = s->valueLists.list(g.looks.at(mode).listItem).textOfValue(value);
        QVERIFY(text);
        const int row = 2;
        g.cells.rows[row][mode] = *text;
        QCOMPARE(forms::isLockedCell(*s, g, row, target, form), locked);
        if (locked) QVERIFY(!w->edit(row, target, g.text(row, target) + "1"));
        // The view opens no editor on a locked cell.
        const Qt::ItemFlags flags = w->view()->model()->flags(w->view()->model()->index(row, target));
        QCOMPARE(!(flags & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)), locked);
        QCOMPARE(test::logText(*s), QByteArray());
    }

    void typedTextsKeepTheirLimits() {
        openSite(Large);
        auto isdn = open("RZ4621Primary");
        const int num = isdn->grid().columnOf("ISDNUM");
        const int row = 2;
        QCOMPARE(forms::typedLimit(*s, isdn->grid(), row, num), 3);
        QVERIFY(!isdn->edit(row, num, "1234"));
        // The message-waiting lamps are never read-only; the flexible numbers follow their row sets.
        auto flex = open("FlexNum");
        forms::TemplateGrid& g = flex->grid();
        const int feat = g.columnOf("FLXFEAT");
        QVERIFY(feat > 0);
        for (int r = 0; r < g.rowCount(); ++r) {
            const qint64 k = g.text(r, 0).toLongLong();
            QCOMPARE(forms::isLockedCell(*s, g, r, feat, "FlexNum"), s->flexNumSets.inFlexNumCollection(core::FlexSetLocked, k));
            QCOMPARE(forms::typedLimit(*s, g, r, feat) == 2, s->flexNumSets.inFlexNumCollection(core::FlexSetTwoDigit, k));
        }
    }

    void rowsMustAgreeBeforeTheyAreSaved_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("cells");  // field, text, field, text ...
        QTest::addColumn<int>("message");        // 0 the row agrees
        QTest::newRow("console: one jack") << "DSS1Consoles" << QStringList{"DSSJCK", "01-1", "DSSPJK", ""} << 2877;
        QTest::newRow("console: same jack") << "DSS1Consoles" << QStringList{"DSSJCK", "01-1", "DSSPJK", "01-1"} << 2878;
        QTest::newRow("console: no jacks") << "DSS1Consoles" << QStringList{"DSSJCK", "", "DSSPJK", ""} << 0;
    }
    void rowsMustAgreeBeforeTheyAreSaved() {
        QFETCH(QString, form);
        QFETCH(QStringList, cells);
        QFETCH(int, message);
        openSite(Large);
        auto w = open(form);
        forms::TemplateGrid& g = w->grid();
        QVERIFY(g.rowCount() > 1);
        for (qsizetype i = 0; i + 1 < cells.size(); i += 2) g.cells.rows[1][g.columnOf(cells.at(i))] = cells.at(i + 1);
        const qsizetype shown = env->prompts.shown.size();
        QCOMPARE(forms::checkValidRowEntry(*s, g, form, 1), message == 0);
        if (message) QCOMPARE(env->prompts.shown.at(shown).message.textIds, QList<int>{message});
        // Only the row asked about is checked.
        QVERIFY(forms::checkValidRowEntry(*s, g, form, 0) || message == 0);
    }

    // Every form opens at a size where its first column and every heading
    // text can be read: each heading fits its column, each group heading
    // the columns under it, and nothing is scrolled sideways.
    void everyFormOpensWithItsHeadingsInView_data() {
        QTest::addColumn<Identity>("site");
        QTest::newRow("small") << Small;
        QTest::newRow("large") << Large;
    }
    void everyFormOpensWithItsHeadingsInView() {
        QFETCH(Identity, site);
        openSite(site);
        QMdiArea area;
        area.resize(1200, 760);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        for (const QString& form : test::templateAForms(*s)) {
            auto* w = new TemplateAWindow(*s, test::formContext(*s, form));
            QMdiSubWindow* frame = area.addSubWindow(w);
            w->show();
            QCoreApplication::processEvents();
            const QTableView* view = w->view();
            const QHeaderView* header = view->horizontalHeader();
            QVERIFY2(frame->width() <= area.viewport()->width() && frame->height() <= area.viewport()->height(),
                     qPrintable(form));
            QVERIFY2(view->columnViewportPosition(0) == 0 && view->columnWidth(0) <= view->viewport()->width(),
                     qPrintable(form));
            QVERIFY2(view->viewport()->height() >= qMin(3, w->grid().rowCount()) * view->rowHeight(0), qPrintable(form));
            const QFontMetrics fm(header->font());
            for (int c = 0; c < w->grid().columnCount(); ++c) {
                if (view->isColumnHidden(c)) continue;
                const forms::ColumnLook& look = w->grid().looks.at(c);
                const QStringList lines = look.heading.split('\n');
                for (const QString& line : lines)
                    QVERIFY2(fm.horizontalAdvance(line) < view->columnWidth(c), qPrintable(form + ": " + line));
                QVERIFY2(header->height() >= int(lines.size()) * fm.height(), qPrintable(form + ": " + look.heading));
                int span = 0;
                for (int o = 0; o < w->grid().columnCount(); ++o)
                    if (!view->isColumnHidden(o) && w->grid().looks.at(o).group == look.group) span += view->columnWidth(o);
                if (!look.group.isEmpty())
                    QVERIFY2(fm.horizontalAdvance(look.group) < span, qPrintable(form + ": " + look.group));
            }
            test::windowShot(*frame, form);
            frame->close();
            delete frame;
        }
    }

    // A UCD group's entry is empty exactly when the group uses no time table.
    void aUcdGroupEntryFollowsItsTable_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("table");  // the stored group type
        QTest::addColumn<bool>("agrees");
        QTest::newRow("table 3, no entry") << "" << 3 << false;
        QTest::newRow("table 3, entry") << "201" << 3 << true;
        QTest::newRow("not used, no entry") << "" << 15 << true;
        QTest::newRow("not used, entry") << "201" << 15 << false;
    }
    void aUcdGroupEntryFollowsItsTable() {
        QFETCH(QString, entry);
        QFETCH(int, table);
        QFETCH(bool, agrees);
        openSite(Large);
        forms::TemplateGrid g;
        g.cells.columns = {{"UCDGN_PKF", "131", 0}, {"UCDGENT", "135", 0}, {"UCDGTTN", "135", 0}};
        g.looks.resize(3);
        g.looks[2].style = 2;
        g.looks[2].listItem = s->fieldDefs.at(s->lookups.parId("UCDGTTN")).listItem;
        const auto type = s->valueLists.list(g.looks[2].listItem).textOfValue(table);
        QVERIFY(type);
        g.cells.rows = {{"1", entry, *type}};
        QCOMPARE(forms::checkValidRowEntry(*s, g, "UCDGroup"), agrees);
        if (!agrees) QCOMPARE(env->prompts.shown.last().message.textIds, QList<int>{2879});
    }

    // Leaving a row that breaks a row rule shows its warning and keeps the
    // row; the next move passes.
    void leavingARowChecksIt() {
        openSite(Large);
        auto w = open("DSS1Consoles");
        w->show();
        forms::TemplateGrid& g = w->grid();
        QVERIFY(g.rowCount() > 3);
        g.cells.rows[1][g.columnOf("DSSJCK")] = "01-1";
        g.cells.rows[1][g.columnOf("DSSPJK")] = "";
        QTableView* view = w->view();
        view->setCurrentIndex(view->model()->index(1, 1));
        const qsizetype shown = env->prompts.shown.size();
        view->setCurrentIndex(view->model()->index(2, 1));
        QCoreApplication::processEvents();
        QCOMPARE(env->prompts.shown.size(), shown + 1);
        QCOMPARE(env->prompts.shown.last().message.textIds, QList<int>{2877});
        QCOMPARE(view->currentIndex().row(), 1);
        view->setCurrentIndex(view->model()->index(3, 1));
        QCoreApplication::processEvents();
        QCOMPARE(view->currentIndex().row(), 3);
        QCOMPARE(env->prompts.shown.size(), shown + 1);
        // A row that agrees is left without a word.
        view->setCurrentIndex(view->model()->index(0, 1));
        QCoreApplication::processEvents();
        QCOMPARE(view->currentIndex().row(), 0);
        QCOMPARE(env->prompts.shown.size(), shown + 1);
    }

    // The master cell station's box is ticked on the one station the PBX
    // reported; the second set of stations counts from 16.
    void theMasterCellStationIsTicked_data() {
        QTest::addColumn<Identity>("site");
        QTest::addColumn<int>("reported");
        QTest::addColumn<int>("row");  // -1 none
        QTest::newRow("station 3") << Large << 3 << 3;
        QTest::newRow("17, version 4") << Large << 17 << 7;
        QTest::newRow("17, version 1") << Identity{0, 2, 1} << 17 << 3;
        QTest::newRow("10") << Large << 10 << -1;
        QTest::newRow("22") << Large << 22 << -1;
    }
    void theMasterCellStationIsTicked() {
        QFETCH(Identity, site);
        QFETCH(int, reported);
        QFETCH(int, row);
        openSite(Large);
        s->site = site;
        s->codec.ccsmcsValue = reported;
        auto w = open("CSStatus");
        const forms::TemplateGrid& g = w->grid();
        const int box = g.columnOf("CCSMCS");
        QVERIFY(box > 0 && g.rowCount() > 7);
        for (int r = 0; r < g.rowCount(); ++r) QCOMPARE(g.text(r, box), QString(r == row ? "1" : "0"));
    }

    // The label above the grid names the current column.
    void theCurrentColumnIsDescribed() {
        openSite(Large);
        auto w = open("Extn1Primary");
        const int name = w->grid().columnOf("EXTNAM");
        w->view()->setCurrentIndex(w->view()->model()->index(0, name));
        QCOMPARE(w->fieldDescription()->text(), core::getColName(*s, "EXTNAM"));
        QVERIFY(!w->fieldDescription()->text().isEmpty());
    }

    void functionKeysRunOnlyUsableButtons() {
        openSite(Large);
        auto w = open("Extn1Primary");
        const int name = w->grid().columnOf("EXTNAM");
        QVERIFY(w->edit(0, name, "BETA"));
        const QByteArray before = test::tableDigest(*s->siteDB, "Extensions");
        w->button(TemplateAWindow::Apply)->setEnabled(false);
        QTest::keyClick(w.get(), Qt::Key_F6);
        QCOMPARE(test::tableDigest(*s->siteDB, "Extensions"), before);
        w->button(TemplateAWindow::Apply)->setEnabled(true);
        QTest::keyClick(w.get(), Qt::Key_F6);
        QVERIFY(test::tableDigest(*s->siteDB, "Extensions") != before);
        QCOMPARE(w->view()->model()->index(0, name).data().toString(), QString("BETA"));
        QCOMPARE(open("Extn1Primary")->view()->model()->index(0, name).data().toString(), QString("BETA"));
    }
};

QTEST_MAIN(TestTemplateA)
#include "tst_templatea.moc"
