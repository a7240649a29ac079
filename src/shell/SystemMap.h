#pragma once

#include <QWidget>
#include <array>

class QPushButton;

namespace wxa::shell {

// The system map: a panel across the top of the main window that draws the
// PBX as a diagram of buttons, system-wide settings on the left, then the
// extensions, portable stations, ISDN and CO lines. Each button stands for a
// menu item; the window runs that item's command when it is clicked. Hidden until the programming
// menus are enabled or the user asks for it.
class SystemMap : public QWidget {
    Q_OBJECT
public:
    static constexpr int ButtonCount = 20;

    explicit SystemMap(QWidget* parent = nullptr);

    QPushButton* button(int index) const { return buttons_.at(static_cast<size_t>(index)); }
    QPushButton* hideButton() const { return hide_; }
    // The menu item whose command button index runs.
    static QString itemOf(int index);

signals:
    void buttonClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<QPushButton*, ButtonCount> buttons_{};
    QPushButton* hide_;
};

}  // namespace wxa::shell
