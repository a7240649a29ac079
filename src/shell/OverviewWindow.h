#pragma once

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace wxa::core {
class Session;
}

namespace wxa::shell {

class MenuTree;

// The data-flow overview: the PBX on the left, the programming forms on the
// right, the site files below, and between them the switch that shows
// whether the forms work on the site file (Batch mode) or on the PBX
// (Interactive mode). Its buttons run the main window's commands and are
// enabled as the matching menu items are; the drawing follows the mode and
// the link. A check box decides whether it opens at start.
class OverviewWindow : public QWidget {
    Q_OBJECT
public:
    // run runs a main-window menu item's command by the item's name.
    OverviewWindow(core::Session& s, const MenuTree& menus, std::function<void(const QString&)> run,
                   QWidget* parent = nullptr);

    // Brings the buttons and the drawing up to date with the menus, the
    // mode, the link and the site's model.
    void updateCmdEnabled();

    // A button or label by its name ("cmdFile(1)", "Command1").
    QPushButton* button(const QString& name) const;
    QCheckBox* startOption() const { return check_; }
    // Which of the three switch lines is drawn: 0 forms to the site file,
    // 1 forms to the PBX, 2 PBX to the site file.
    bool lineSwitchShown(int index) const { return lineSwitch_.at(static_cast<size_t>(index)); }
    bool smallModelShown() const { return image593_; }
    bool largeModelShown() const { return image7741_; }

    // The size it opens in.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* addButton(const QString& name, const char* caption, int left, int top, int width, int height,
                           QWidget* parent = nullptr);
    void runThen(const QString& item, bool refresh);

    core::Session& s_;
    const MenuTree& menus_;
    std::function<void(const QString&)> run_;
    QCheckBox* check_ = nullptr;
    std::array<bool, 3> lineSwitch_{true, false, false};
    bool image593_ = false;
    bool image7741_ = true;
};

}  // namespace wxa::shell
