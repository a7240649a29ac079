#pragma once

#include <QWidget>
#include <QList>
#include <array>

class QFrame;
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

public:
    // Places the buttons for the captions they show now.
    void relayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString textsShown() const;

    std::array<QPushButton*, ButtonCount> buttons_{};
    QPushButton* hide_;
    QFrame* frame_ = nullptr;
    QList<int> lines_;  // the x of the line down to each column
    int barLeft_ = 0, barRight_ = 0;
    QString laidOutFor_;  // the captions and font of the last layout
};

}  // namespace wxa::shell
