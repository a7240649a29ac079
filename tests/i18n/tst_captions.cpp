/*
 * Checks that caption lists put language-table texts into a form's controls. table() builds a
 * table whose text n reads "T<n>", so each shown text names the table row it came from.
 * bannerForm() builds the banner's five labels and an optional close button, and Grid records the
 * column headings and group titles it is given. Each test applies a list through
 * updateBannerCaptions or applyEntries and then reads the controls back.
 */
#include "TestEnv.h"
#include "core/LangTable.h"
#include "i18n/Captions.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace wxa;

namespace {
// A form with the controls of one caption list, plus a grid for headings.
struct Grid : QWidget, i18n::CaptionedGrid {
    // QStringList(4) holds four empty strings, so columns 0 to 3 can be assigned by index; a
    // higher column would fall outside the list.
    QStringList headings = QStringList(4), groups = QStringList(4);
    void setColumnHeading(int c, const QString& t) override { headings[c] = t; }
    void setColumnGroup(int c, const QString& t) override { groups[c] = t; }
};

core::LangTable table(int size) {
    QVector<QString> texts(size);
    // For example, table(3) holds "T0", "T1" and "T2".
    for (int i = 0; i < size; ++i) texts[i] = QStringLiteral("T%1").arg(i);
    core::LangTable t;
    t.setTexts(texts);
    return t;
}

std::unique_ptr<QWidget> bannerForm(bool withClose = true) {
    auto form = std::make_unique<QWidget>();
    for (const char* n : {"Label1", "Label2", "Label3", "lblRegisteredOwner", "lblCopyright"})
        (new QLabel(form.get()))->setObjectName(n);
    // With withClose false this control is absent, so an entry that names it fails there.
    if (withClose) (new QPushButton(form.get()))->setObjectName("BUTTCLOSE");  // names match without letter case
    return form;
}
}  // namespace

class TestCaptions : public QObject {
    Q_OBJECT
private slots:
    void appliesEveryEntryInOrder() {
        auto form = bannerForm();
        i18n::updateBannerCaptions(form.get(), table(4000));
        QCOMPARE(form->findChild<QLabel*>("Label1")->text(), QString("T2966"));
        QCOMPARE(form->findChild<QLabel*>("lblCopyright")->text(), QString("T2970"));
        QCOMPARE(form->findChild<QPushButton*>("BUTTCLOSE")->text(), QString("T2593"));
    }

    // A missing control stops the list there; entries before it keep their texts.
    void missingControlRaisesAfterEarlierEntries() {
        auto form = bannerForm(false);
        // lblRegisteredOwner keeps its text and lblCopyright stays empty, so the close button's
        // entry falls between those two in the banner list.
        QVERIFY_THROWS_EXCEPTION(Error, i18n::updateBannerCaptions(form.get(), table(4000)));
        QCOMPARE(form->findChild<QLabel*>("lblRegisteredOwner")->text(), QString("T2969"));
        QCOMPARE(form->findChild<QLabel*>("lblCopyright")->text(), QString());
    }

    void textBeyondTheTableRaisesSubscriptError() {
        auto form = bannerForm();
        try {
            // Rows 0 to 2966 exist, so Label1's text 2966 fits, but a later entry asks for a
            // number of 2967 or more.
            i18n::updateBannerCaptions(form.get(), table(2967));
            QFAIL("no error");
        } catch (const Error& e) {
            QCOMPARE(e.number(), err::SubscriptOutOfRange);
        }
        QCOMPARE(form->findChild<QLabel*>("Label1")->text(), QString("T2966"));
    }

    // Every kind of entry: a menu title, an array element, a separator, a tool tip only,
    // grid column headings and group titles.
    void everyKindOfEntry() {
        QWidget form;
        auto* menu = new QMenu(&form);
        menu->setObjectName("mnuFile");
        menu->addAction("x")->setObjectName("mnuLangName(0)");
        QAction* separator = menu->addSeparator();
        separator->setObjectName("mnuF1");
        auto* box = new QGroupBox(&form);
        box->setObjectName("Frame1");
        auto* grid = new Grid;
        grid->setParent(&form);
        grid->setObjectName("DataTable1");
        auto* button = new QPushButton("designed", &form);
        button->setObjectName("cmdSet");
        using P = i18n::CaptionEntry::Property;
        // Index -1 names the control alone and index 0 names the array element "mnuLangName(0)";
        // column -1 is given for properties that are not grid columns, and Heading and Group
        // entries give their column.
        const QVector<i18n::CaptionEntry> entries = {
            {"mnuFile", -1, P::Caption, -1, 3058},   {"mnuLangName", 0, P::Caption, -1, 3112},
            {"mnuF1", -1, P::Caption, -1, 3061},
            {"Frame1", -1, P::Caption, -1, 2355},    {"cmdSet", -1, P::ToolTipText, -1, 3070},
            {"DataTable1", -1, P::Heading, 0, 2493}, {"DataTable1", -1, P::Group, 0, 2531},
            {"DataTable1", -1, P::Group, 1, 2531},
        };
        i18n::applyEntries(entries, &form, table(4000));
        QCOMPARE(menu->title(), QString("T3058"));
        QCOMPARE(menu->actions().first()->text(), QString("T3112"));
        QVERIFY(separator->isSeparator() && separator->text().isEmpty());  // the mark keeps a plain line
        QCOMPARE(box->title(), QString("T2355"));
        // A ToolTipText entry sets only the tool tip, so the button's designed text stays.
        QCOMPARE(button->text(), QString("designed"));
        QCOMPARE(button->toolTip(), QString("T3070"));
        QCOMPARE(grid->headings[0], QString("T2493"));
        QCOMPARE(grid->groups[0], QString("T2531"));
        QCOMPARE(grid->groups[1], QString("T2531"));
    }

    // A text number without a row in the table gives an empty caption.
    void textWithoutRowIsEmpty() {
        // All 4000 rows are empty strings, so Label1's designed text is replaced with an empty one
        // rather than kept.
        QVector<QString> texts(4000);
        core::LangTable t;
        t.setTexts(texts);
        auto form = bannerForm();
        form->findChild<QLabel*>("Label1")->setText("designed");
        i18n::updateBannerCaptions(form.get(), t);
        QCOMPARE(form->findChild<QLabel*>("Label1")->text(), QString());
    }

    void entryNamesOfArrays() {
        i18n::CaptionEntry e;
        e.control = "cmdButtons";
        e.index = 2;
        // With index 2 the name takes the array form "cmdButtons(2)"; with -1 it is the plain
        // control name.
        QCOMPARE(e.objectName(), QString("cmdButtons(2)"));
        e.index = -1;
        QCOMPARE(e.objectName(), QString("cmdButtons"));
    }
};

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
