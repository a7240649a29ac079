// The station key editor (frmButtons) on a large-model site: keys given
// functions by dragging list rows, the one-touch box and other keys onto
// the key grid and by clicks, the telephone type's rows, Copy and Paste,
// saving (also a save that fails) and the portable-station mode.
#include "../forms/FlexFixtures.h"
#include "KeyFixtures.h"
#include "RecordingRunner.h"
#include "keys/ButtonsForm.h"
#include "keys/KeyLabels.h"
#include "core/PhoneTables.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace wxa;
using namespace wxa::keys;

class TestButtonsForm : public QObject {
    Q_OBJECT

    test::KeyTemplates templates;
    std::unique_ptr<test::KeySite> site;

    core::Session& s() { return *site->s; }
    ScriptedPrompts& prompts() { return site->prompts(); }

    std::unique_ptr<ButtonsWindow> open(const QString& tag) {
        auto w = std::make_unique<ButtonsWindow>(s(), site->catalogue, test::formContext(s(), tag));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return w;
    }

    // Drags onto a widget as the platform delivers it: enter, move, drop.
    // True when the drop was taken; the queued work after it has run.
    static bool dropOn(QWidget* target, const QPoint& at, const KeyDrag& drag, bool runQueued = true) {
        std::unique_ptr<QMimeData> mime(drag.toMime());
        QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        if (runQueued) QCoreApplication::processEvents();
        return drop.isAccepted();
    }
    static bool dropOnKey(ButtonsWindow& w, int n, const QString& source, const QString& value, bool runQueued = true) {
        return dropOn(w.keyGrid()->viewport(), w.keyGrid()->centreOf(n), {source, w.keyGrid()->owner, value}, runQueued);
    }
    static void clickKey(ButtonsWindow& w, int n) {
        QTest::mouseClick(w.keyGrid()->viewport(), Qt::LeftButton, {}, w.keyGrid()->centreOf(n));
    }
    // The drag value of the list row whose first column is number.
    static QString listValue(ButtonsWindow& w, const QString& number) {
        for (int r = 0; r < w.selectionList()->rowCount(); ++r)
            if (w.selectionList()->item(r, 0)->text() == number) return w.selectionList()->dragValueOf(r);
        return {};
    }
    static QStringList listNumbers(ButtonsWindow& w) {
        QStringList out;
        for (int r = 0; r < w.selectionList()->rowCount(); ++r) out << w.selectionList()->item(r, 0)->text();
        return out;
    }
    QString stored(const QString& jack, int key) {
        return s().siteDB->scalar(QString("SELECT EXDBUTC%1_ FROM ExtnsDigital WHERE EXDJCK = ?").arg(key, 2, 10, QChar('0')), {jack}).toString();
    }
    static void chooseType(ButtonsWindow& w, const QString& name) {
        const int i = w.typeBox()->findText(name);
        QVERIFY(i >= 0);
        w.typeBox()->setCurrentIndex(i);
        emit w.typeBox()->activated(i);
    }

private slots:
    void init() { site = std::make_unique<test::KeySite>(templates, core::Identity{0, 2, 4}); }
    void cleanup() { site.reset(); }

    void opensWithStationsAndKeys() {
        auto w = open("Extn4COButton");
        QVERIFY(!w->psButton());
        QCOMPARE(w->stationList()->rowCount(), s().siteDB->scalar("SELECT COUNT(*) FROM ExtnsDigital").toInt());
        QCOMPARE(w->stationList()->item(0, 0)->text(), QString("01-1"));
        QCOMPARE(w->stationList()->item(0, 1)->text(), s().sysModel.maps.pnToExtnCol.item("E0"));
        QCOMPARE(w->keyGrid()->rowCount(), 4);
        QCOMPARE(w->keyGrid()->columnCount(), 6);
        // Key 1 bottom left, labelled with its number and line.
        QCOMPARE(w->editor().key(1), stored("01-1", 1));
        QVERIFY(w->keyGrid()->item(3, 0)->text().startsWith("1-" + site->catalogue.keyNameCol.item("00")));
        QCOMPARE(w->keyGrid()->item(3, 0)->background().color(), QColor(0, 255, 255));
        QCOMPARE(w->typeBox()->count(), 18);
        QVERIFY(!w->button(ButtonsWindow::Apply)->isEnabled());
        QVERIFY(w->functionTab("00") && w->functionTab("00")->isChecked());
        QVERIFY(!w->functionTab("25"));

        test::windowShot(*w, "stations");
    }

    // The drop's prompt asks once the drag has ended; its answer is the ring digit.
    void lineDroppedOnKeyAsksRingAndIsSaved() {
        auto w = open("Extn4COButton");
        w->selectFunction("00");
        QVERIFY(w->listFrame()->isVisibleTo(w.get()));
        // Line 7 is on key 7 of the template's station: take it off first.
        w->editor().changeButtonData(7, "99");
        w->selectFunction("00");
        const QString value = listValue(*w, "07");
        QCOMPARE(value, QString("0007"));
        prompts().enter("4");
        QVERIFY(dropOnKey(*w, 2, "DTList", value, false));
        QVERIFY(prompts().inputPrompts.isEmpty());  // not inside the drag
        QCoreApplication::processEvents();
        QCOMPARE(prompts().inputPrompts, QStringList{s().text(2378)});
        QCOMPARE(w->editor().key(2), QString("00074"));
        QVERIFY(!listNumbers(*w).contains("07"));  // now on a key
        QVERIFY(listNumbers(*w).contains("02"));   // key 2's line before is offered again
        QVERIFY(w->button(ButtonsWindow::Apply)->isEnabled());
        w->click(ButtonsWindow::Apply);
        QCOMPARE(stored("01-1", 2), QString("00074"));
        QVERIFY(!w->userChangeMade());

        // Cancel on the prompt abandons the drop.
        prompts().enter(std::nullopt);
        dropOnKey(*w, 3, "DTList", listValue(*w, "08"));
        QCOMPARE(w->editor().key(3), stored("01-1", 3));
        QVERIFY(!w->userChangeMade());
    }

    // Cancel on the phantom's prompt abandons the drop instead of storing 0.
    void phantomPrompt() {
        auto w = open("Extn4COButton");
        prompts().enter(std::nullopt);
        QVERIFY(!w->editor().dropListValue(2, "20002"));
        QCOMPARE(w->editor().key(2), stored("01-1", 2));
        prompts().enter("0");
        QVERIFY(w->editor().dropListValue(2, "20002"));
        QCOMPARE(w->editor().key(2), QString("200020"));
    }

    // A 12-key telephone: the two upper rows take no drops, yet a click assigns.
    void upperRowsOfA12KeyTelephone() {
        auto w = open("Extn4COButton");
        chooseType(*w, "KT-12");
        QCOMPARE(w->editor().shownRows, 2);
        QVERIFY(w->userChangeMade());
        QCOMPARE(w->keyGrid()->item(1, 0)->text(), QString());  // key 13: blank and white
        QCOMPARE(w->keyGrid()->item(1, 0)->background().color(), QColor(Qt::white));
        QCOMPARE(w->keyGrid()->verticalHeaderItem(3)->text(), QString("*"));
        QCOMPARE(w->keyGrid()->verticalHeaderItem(1)->text(), QString());
        const QString before = w->editor().key(13);
        w->selectFunction("01");
        QVERIFY(!dropOnKey(*w, 13, "DTList", w->selectionList()->dragValueOf(0)));
        QCOMPARE(w->editor().key(13), before);
        QVERIFY(!dropOnKey(*w, 13, "DTKeys", "1"));
        test::windowShot(*w, "twelve-keys");
        w->selectFunction("04");
        clickKey(*w, 13);
        QCOMPARE(w->editor().key(13), QString("04"));
        // The 24-buttons view takes the same drop.
        w->optionStyle(0)->click();
        QVERIFY(!w->typeBox()->isEnabled());
        w->selectFunction("01");
        QVERIFY(dropOnKey(*w, 13, "DTList", w->selectionList()->dragValueOf(0)));
        QVERIFY(w->editor().key(13).startsWith("01E"));
        // The type and the keys beyond it are saved.
        w->click(ButtonsWindow::Apply);
        QCOMPARE(s().siteDB->scalar("SELECT EXDHSET FROM ExtnsDigital WHERE EXDJCK = '01-1'").toString(), QString("021200"));
        QCOMPARE(stored("01-1", 13), w->editor().key(13));
    }

    // A click reaches keys the telephone type does not have: the key changed
    // shows its new label (grey, in an unmarked row) until the keys are laid
    // out anew, and what shows is what Apply stores.
    void aClickBeyondTheTypeShowsTheKey_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("key");
        QTest::newRow("12 keys") << "KT-12" << 13;
        QTest::newRow("8 keys") << "DT2-8" << 9;
        QTest::newRow("3 keys") << "KT-3" << 4;
    }
    void aClickBeyondTheTypeShowsTheKey() {
        QFETCH(QString, type);
        QFETCH(int, key);
        auto w = open("Extn4COButton");
        chooseType(*w, type);
        QTest::mouseClick(w->button(ButtonsWindow::Apply), Qt::LeftButton);
        QTableWidgetItem* cell = w->keyGrid()->item(w->editor().layout.buttonRow(key), w->editor().layout.buttonCol(key));
        QCOMPARE(cell->text(), QString());
        QVERIFY(w->editor().key(key) != "04");
        w->selectFunction("04");
        clickKey(*w, key);
        QCOMPARE(w->editor().key(key), QString("04"));
        QVERIFY(w->button(ButtonsWindow::Apply)->isEnabled());
        const QString label = formatButton(s(), site->catalogue, "04", key).text;
        QVERIFY(label.startsWith(QString::number(key) + "-"));
        QCOMPARE(cell->text(), label);
        QCOMPARE(cell->foreground().color(), QColor(128, 128, 128));
        QCOMPARE(w->keyGrid()->item(w->editor().layout.buttonRow(key + 1), w->editor().layout.buttonCol(key + 1))->text(), QString());
        if (key == 13) test::windowShot(*w, "click-beyond-type");
        QTest::mouseClick(w->button(ButtonsWindow::Apply), Qt::LeftButton);
        QCOMPARE(stored("01-1", key), QString("04"));
        // Another station and back: the keys of the type are laid out again.
        w->selectStation(1);
        w->selectStation(0);
        QCOMPARE(cell->text(), QString());
        QCOMPARE(w->editor().key(key), QString("04"));
    }

    // A telephone type the table does not know (as a PBX read can bring) is
    // shown as unknown and stays stored through row changes and the save of
    // a change elsewhere; a type the user chooses replaces it.
    void anUnknownTelephoneTypeIsKept() {
        const QString jack = s().siteDB->scalar("SELECT EXDJCK FROM ExtnsDigital WHERE EXDJCK <> '01-1' ORDER BY EXDJCK").toString();
        s().siteDB->exec("UPDATE ExtnsDigital SET EXDHSET = '129912' WHERE EXDJCK = ?", {jack});
        auto w = open("Extn4COButton");
        QTableWidget* list = w->stationList();
        const auto clickStation = [&](const QString& station) {
            for (int r = 0; r < list->rowCount(); ++r)
                if (list->item(r, 0)->text() == station)
                    return QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(r, 0)).center());
            QFAIL(qPrintable(station));
        };
        const auto type = [&] { return s().siteDB->scalar("SELECT EXDHSET FROM ExtnsDigital WHERE EXDJCK = ?", {jack}).toString(); };
        clickStation(jack);
        QCOMPARE(w->typeBox()->currentText(), core::PhoneTypes::UnknownType);
        clickStation("01-1");
        w->selectFunction("04");
        clickKey(*w, 1);
        QVERIFY(w->userChangeMade());
        QTest::mouseClick(w->button(ButtonsWindow::Apply), Qt::LeftButton);
        QCOMPARE(stored("01-1", 1), QString("04"));
        QCOMPARE(type(), QString("129912"));
        clickStation(jack);
        chooseType(*w, "KT-12");
        clickStation("01-1");
        QTest::mouseClick(w->button(ButtonsWindow::Apply), Qt::LeftButton);
        QCOMPARE(type(), QString("021200"));
    }

    void keysSwapAndGoBackToTheList() {
        auto w = open("Extn4COButton");
        const QString one = w->editor().key(1), three = w->editor().key(3);
        dropOnKey(*w, 1, "DTKeys", "1");  // onto itself: nothing
        QCOMPARE(w->editor().key(1), one);
        QVERIFY(!w->userChangeMade());
        QVERIFY(dropOnKey(*w, 3, "DTKeys", "1"));
        QCOMPARE(w->editor().key(3), one);
        QCOMPARE(w->editor().key(1), three);
        // Dropped back on the list, a key is cleared and its line is offered again.
        w->selectFunction("00");
        QVERIFY(!listNumbers(*w).contains(one.mid(2, 2)));
        QVERIFY(dropOn(w->selectionList()->viewport(), {10, 10}, {"DTKeys", w->keyGrid()->owner, "3"}));
        QCOMPARE(w->editor().key(3), QString("99"));
        QVERIFY(listNumbers(*w).contains(one.mid(2, 2)));
        // A drag of another form is refused.
        QVERIFY(!dropOn(w->keyGrid()->viewport(), w->keyGrid()->centreOf(2), {"DTKeys", "another form", "1"}));
    }

    // The same line on two keys leaves the list whole.
    void duplicateItemsOnKeys() {
        auto w = open("Extn4COButton");
        w->editor().changeButtonData(1, "00051");
        w->editor().changeButtonData(2, "00052");
        w->editor().changeButtonData(3, "00992");  // a line the site does not have
        w->selectFunction("00");
        QVERIFY(w->listFrame()->isVisibleTo(w.get()));
        QVERIFY(!listNumbers(*w).contains("05"));
        QVERIFY(listNumbers(*w).contains("01") && listNumbers(*w).contains("02"));  // on no key now
    }

    void oneTouchBox() {
        auto w = open("Extn4COButton");
        w->selectFunction("02");
        QVERIFY(w->oneTouchFrame()->isVisibleTo(w.get()));
        QVERIFY(!w->listFrame()->isVisibleTo(w.get()));
        QCOMPARE(w->oneTouchFrame()->title(), s().text(2387));
        OneTouchBox* box = w->oneTouchBox();
        QTest::keyClicks(box, "1p2a");
        QCOMPARE(box->text(), QString("1P2"));
        QCOMPARE(prompts().beeps, 1);
        // A pasted text is kept whole, its case as the class wants; the drop
        // names the refused character, and the key keeps its value.
        const QString before = w->editor().key(5);
        QGuiApplication::clipboard()->setText("12a3p4");
        box->selectAll();
        QTest::keySequence(box, QKeySequence::Paste);
        QCOMPARE(box->text(), QString("12a3P4"));
        dropOnKey(*w, 5, "txt1Touch", box->text());
        QVERIFY(prompts().wasShown(2812));
        QVERIFY(prompts().shown.last().message.text.contains("12a3P4"));
        QCOMPARE(w->editor().key(5), before);
        QCOMPARE(box->text(), QString("12a3P4"));  // to be corrected
        // Empty box: nothing; unbalanced brackets: the message, nothing changes.
        box->clear();
        dropOnKey(*w, 5, "txt1Touch", "");
        box->setText("12[3");
        dropOnKey(*w, 5, "txt1Touch", box->text());
        QVERIFY(prompts().wasShown(2818));
        QCOMPARE(w->editor().key(5), before);
        box->setText("12*3P");
        dropOnKey(*w, 5, "txt1Touch", box->text());
        QCOMPARE(w->editor().key(5), QString("0212*3P"));
        QCOMPARE(box->text(), QString("12*3P"));  // kept for further keys
        test::windowShot(*w, "one-touch");
        // A key dropped on the box gives it its parameter.
        QVERIFY(dropOn(box, {5, 5}, {"DTKeys", w->keyGrid()->owner, "1"}));
        QCOMPARE(box->text(), w->editor().key(1).mid(2));
    }

    void clicksWithPrompts() {
        auto w = open("Extn4COButton");
        w->selectFunction("07");
        prompts().enter("3");
        prompts().enter("5");
        clickKey(*w, 4);
        QCOMPARE(w->editor().key(4), QString("0735"));
        prompts().enter("3");
        prompts().enter(std::nullopt);
        clickKey(*w, 5);
        QCOMPARE(w->editor().key(5), stored("01-1", 5));
        // A hunting-group key: clicked on a site of version 0, from the list on later ones.
        s().site.version = 0;
        w->selectFunction("12");
        QVERIFY(w->helpLabel()->isVisibleTo(w.get()) && !w->listFrame()->isVisibleTo(w.get()));
        clickKey(*w, 6);
        QCOMPARE(w->editor().key(6), QString("12"));
        s().site.version = 1;
        w->selectFunction("12");
        QVERIFY(w->listFrame()->isVisibleTo(w.get()));
        clickKey(*w, 7);
        QCOMPARE(w->editor().key(7), stored("01-1", 7));
        // Clear all answered No changes nothing and selects the first tab.
        prompts().answer(Answer::No);
        w->selectFunction("98");
        QCOMPARE(w->editor().key(4), QString("0735"));
        QVERIFY(w->functionTab("00")->isChecked());
        prompts().answer(Answer::Yes);
        w->selectFunction("98");
        for (int n = 1; n <= 24; ++n) QCOMPARE(w->editor().key(n), QString("99"));
    }

    void copyAndPasteBetweenStations() {
        auto w = open("Extn4COButton");
        s().siteDB->exec("UPDATE ExtnsDigital SET EXDHSET = '120600' WHERE EXDJCK = '03-1'");
        w.reset();
        w = open("Extn4COButton");
        w->editor().changeButtonData(1, "04");
        w->selectStation(1);
        QCOMPARE(w->editor().rows[0].keys[0], QString("04"));  // stored into its own row
        w->selectStation(0);
        w->click(ButtonsWindow::Copy);
        QVERIFY(w->button(ButtonsWindow::Paste)->isEnabled());
        QCOMPARE(w->stationList()->item(0, 0)->background().color(), QColor(0, 255, 0));
        w->selectStation(2);
        w->click(ButtonsWindow::Paste);
        QVERIFY(prompts().wasShown(2656));
        QCOMPARE(w->editor().key(1), QString("04"));
        QCOMPARE(w->editor().typeName, QString("DT-6"));  // keys only, not the type
        w->click(ButtonsWindow::PasteAll);
        QVERIFY(!w->button(ButtonsWindow::Paste)->isEnabled());
        w->click(ButtonsWindow::OK);
        QVERIFY(!w->isVisible());
        QCOMPARE(stored("64-1", 1), QString("04"));
        QCOMPARE(s().siteDB->scalar("SELECT EXDHSET FROM ExtnsDigital WHERE EXDJCK = '03-1'").toString(), QString("120600"));
    }

    // A Paste answered No changes nothing: the keys stay as they were and
    // the form has no change to apply or to discard, as on every programming
    // window; answered Yes it marks the form.
    void pasteAnsweredNoLeavesTheFormUnchanged() {
        auto w = open("Extn4COButton");
        w->selectStation(0);
        w->click(ButtonsWindow::Copy);
        w->selectStation(2);
        const QStringList keys = w->editor().rows[2].keys;
        prompts().answer(Answer::No);
        w->click(ButtonsWindow::Paste);
        QVERIFY(prompts().wasShown(2656));
        QCOMPARE(w->editor().rows[2].keys, keys);
        QVERIFY(!w->userChangeMade() && !w->button(ButtonsWindow::Apply)->isEnabled());
        prompts().answer(Answer::Yes);
        w->click(ButtonsWindow::Paste);
        QCOMPARE(w->editor().rows[2].keys, w->editor().rows[0].keys);
        QVERIFY(w->userChangeMade() && w->button(ButtonsWindow::Apply)->isEnabled());
    }

    // A refresh by another form keeps the held keys in their own row.
    void refreshKeepsKeysInTheirRow() {
        auto w = open("Extn4COButton");
        w->selectStation(1);
        const QStringList neighbour = w->editor().rows[2].keys;
        w->editor().changeButtonData(1, "05");
        w->showNumbersAnew();
        w->selectStation(2);
        QCOMPARE(w->editor().rows[1].keys[0], QString("05"));
        QCOMPARE(w->editor().rows[2].keys, neighbour);
    }

    // New leading digits saved in the flexible numbering show at once in the
    // station list and in the labels of the keys that show station numbers.
    void newLeadingDigitsShowInTheStationList() {
        auto w = open("Extn4COButton");
        QVERIFY(w->stationList()->rowCount() > 0);
        const QString before = w->stationList()->item(0, 1)->text();
        QVERIFY(!before.isEmpty());
        const test::LeadingDigits d = test::saveNewLeadingDigits(s(), before);
        QVERIFY2(!d.now.isEmpty(), qPrintable(before));
        const QString shown = d.now + before.mid(d.old.size());
        QCOMPARE(w->stationList()->item(0, 1)->text(), shown);
        QCOMPARE(w->editor().rows[0].number, shown);
        QVERIFY(!w->userChangeMade());
    }

    // A save the database refuses is rolled back whole, and the form keeps its changes.
    void failedSaveRollsBack() {
        auto w = open("Extn4COButton");
        s().siteDB->exec("CREATE TRIGGER refuse BEFORE UPDATE ON ExtnsDigital WHEN NEW.EXDJCK = '03-1' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const QString before = stored("01-1", 1);
        w->selectFunction("05");
        clickKey(*w, 1);
        QVERIFY(w->button(ButtonsWindow::Apply)->isEnabled());
        w->click(ButtonsWindow::Apply);
        QCOMPARE(stored("01-1", 1), before);
        QVERIFY(!s().siteDB->inTransaction());
        QVERIFY(w->userChangeMade());
        QVERIFY(w->button(ButtonsWindow::Apply)->isEnabled());
        QVERIFY(test::errorLogText(*site->env).contains("SaveData"));
        prompts().answer(Answer::No);
        w->click(ButtonsWindow::OK);  // fails again and stays open
        QVERIFY(w->isVisible());
        s().siteDB->exec("DROP TRIGGER refuse");
        w->click(ButtonsWindow::Apply);
        QCOMPARE(stored("01-1", 1), QString("05"));
        QVERIFY(!w->userChangeMade());
    }

    void closingAsksWithChanges() {
        auto w = open("Extn4COButton");
        w->editor().changeButtonData(1, "05");
        w->optionStyle(0)->click();
        prompts().answer(Answer::No);
        w->click(ButtonsWindow::Cancel);
        QVERIFY(w->isVisible());
        QVERIFY(prompts().wasShown(2857));
    }

    // On line in Interactive mode the keys are read from the PBX first and
    // written back by Apply; a write that does not complete keeps the changes.
    void interactiveMode() {
        test::RecordingRunner runner(s());
        s().onLine = s().interactiveMode = true;
        s().transferRunner = &runner;
        runner.during = [&](Recordset& rs) {
            if (runner.jobs.size() == 1) s().siteDB->exec("UPDATE ExtnsDigital SET EXDBUTC01_ = '06' WHERE EXDJCK = '01-1'");
        };
        auto w = open("Extn4COButton");
        QCOMPARE(runner.jobs, (QList<test::RecordingRunner::Job>{{core::TransferOpCode::OpReadForm, "ExtnsDigital"}}));
        QCOMPARE(w->editor().key(1), QString("06"));
        w->selectFunction("05");
        clickKey(*w, 2);
        runner.answer = false;
        w->click(ButtonsWindow::Apply);
        QCOMPARE(runner.jobs.last().op, core::TransferOpCode::OpWriteForm);
        QVERIFY(w->userChangeMade());
        runner.answer = true;
        w->click(ButtonsWindow::OK);
        QVERIFY(!w->isVisible());
        // A link lost during the read leaves the form empty.
        runner.losesLink = true;
        auto lost = open("Extn4COButton");
        QCOMPARE(lost->stationList()->rowCount(), 0);
        s().transferRunner = nullptr;
    }

    void portableStations() {
        core::NumberMaps& maps = s().sysModel.maps;
        maps.updateExtnPortNumber(maps.extnNumByPort[0].left(2) + "77", 192);
        auto w = open("PS4COButtons");
        QCOMPARE(w->stationList()->item(0, 1)->text(), maps.pnToExtnCol.item("E192"));
        QVERIFY(w->psButton());
        QCOMPARE(w->keyGrid()->rowCount(), 1);
        QCOMPARE(w->keyGrid()->columnCount(), 3);
        QVERIFY(!w->typeFrame()->isVisibleTo(w.get()));
        QCOMPARE(w->stationList()->horizontalHeaderItem(0)->text(), s().text(461));
        QStringList codes;
        for (const FunctionTab& t : toolbarTabs(s(), site->catalogue, 1, 17, PortableKeys)) codes << t.code;
        for (const QString& c : codes) QVERIFY(w->functionTab(c));
        QVERIFY(!w->functionTab("13") && !w->functionTab("20"));
        // Every key takes drops and can be picked up.
        const QString one = w->editor().key(1);
        w->selectFunction("04");
        clickKey(*w, 3);
        QVERIFY(dropOnKey(*w, 1, "DTKeys", "3"));
        QCOMPARE(w->editor().key(1), QString("04"));
        QCOMPARE(w->editor().key(3), one);
        const QString name = s().siteDB->scalar("SELECT PSTNAM FROM PortableStation WHERE PSTREG_PKF = 1").toString();
        w->click(ButtonsWindow::Apply);
        QCOMPARE(s().siteDB->scalar("SELECT PSTKEY01_ FROM PortableStation WHERE PSTREG_PKF = 1").toString(), QString("04"));
        QCOMPARE(s().siteDB->scalar("SELECT PSTNAM FROM PortableStation WHERE PSTREG_PKF = 1").toString(), name);
        test::windowShot(*w, "portable");
    }
};

QTEST_MAIN(TestButtonsForm)
#include "tst_buttonsform.moc"
