#pragma once

#include "ButtonsForm.h"
#include "ConsoleKeys.h"

namespace wxa::keys {

// frmDSSConsButtons: the 66 keys of the DSS consoles ("DSS2Buttons"). The
// key grid of the console shown above, the console list below it, and the
// tools that give keys their functions: three toolbar pages, the function
// tabs, the selection list, the one-touch box. The logic lives in
// ConsoleKeyEditor; this window wires it to its controls.
class DSSConsButtonsWindow final : public QWidget, public core::NumberShowingForm {
    Q_OBJECT
    Q_PROPERTY(bool UserChangeMade READ userChangeMade)
public:
    enum Button { OK, Apply, Cancel, Copy, Paste, PasteAll };

    DSSConsButtonsWindow(core::Session& s, const FlexButtons& catalogue, const core::FormLoadContext& context,
                         QWidget* parent = nullptr);
    ~DSSConsButtonsWindow() override;

    ConsoleKeyEditor& editor() { return editor_; }
    bool userChangeMade() const { return editor_.changed; }
    bool extnDataExist() const { return extnDataExist_; }

    QPushButton* button(Button b) const { return buttons_.at(b); }
    CaptionedTable* consoleList() const { return consoles_; }
    KeyGrid* keyGrid() const { return keys_; }
    SelectionListView* selectionList() const { return list_; }
    OneTouchBox* oneTouchBox() const { return oneTouch_; }
    QTabBar* toolbarPages() const { return pages_; }
    QGroupBox* oneTouchFrame() const { return oneTouchFrame_; }
    QLabel* consoleLabel() const { return label1_; }
    QLabel* helpLabel() const { return help_; }
    // The function tabs of the page shown, in order.
    QList<QAbstractButton*> functionTabs() const;
    QAbstractButton* functionTab(const QString& code) const;

    void selectConsole(int row);
    // A toolbar page 1-3 chosen (as a click on its tab does).
    void selectPage(int page);
    void selectFunction(const QString& code);
    void click(Button b);
    void showNumbersAnew() override;
    // ActiveFormPrint: the keys of the console shown, printed.
    void activeFormPrint();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void buildWindow();
    void fillConsoleList();
    void consoleChanged(int row);
    void showKeys();
    void initialiseToolbar(int page);
    void selectTab(int index);
    void setKeyColumnWidth(int width);
    void refreshList();
    void keyDropped(const KeyDrag& drag, int n);
    void keyChanged();
    bool save(bool silent);
    void highlightRows();
    QString logName(const char* procedure) const;

    core::Session& s_;
    const FlexButtons& catalogue_;
    QString tag_;
    ConsoleKeyEditor editor_;
    std::unique_ptr<Recordset> rs_;
    SelectionList listData_;
    bool extnDataExist_ = false;
    bool loadingForm_ = true;
    bool switchingRow_ = false;

    std::array<QPushButton*, 6> buttons_{};
    QLabel* label1_ = nullptr;
    CaptionedTable* consoles_ = nullptr;
    KeyGrid* keys_ = nullptr;
    QTabBar* pages_ = nullptr;
    QWidget* tabs_ = nullptr;
    QGridLayout* tabsLayout_ = nullptr;
    QButtonGroup* tabGroup_ = nullptr;
    SelectionListView* list_ = nullptr;
    QGroupBox* oneTouchFrame_ = nullptr;
    OneTouchBox* oneTouch_ = nullptr;
    QLabel* help_ = nullptr;
};

// The form class "frmDSSConsButtons".
class DSSConsButtonsForm final : public forms::StandInForm {
public:
    DSSConsButtonsForm(core::Session& s, const FlexButtons& catalogue)
        : StandInForm(QStringLiteral("frmDSSConsButtons")), s_(s), catalogue_(catalogue) {}

protected:
    QWidget* createWindow(QWidget* parent, const core::FormLoadContext& context) override;

private:
    core::Session& s_;
    const FlexButtons& catalogue_;
};

}  // namespace wxa::keys
