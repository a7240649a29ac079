#pragma once

#include "Prompts.h"

class QWidget;

namespace wxa {

// The program's prompts: Qt message boxes, input dialogs and file dialogs,
// parented to the main window once it exists.
class WidgetPrompts final : public Prompts {
public:
    void setParent(QWidget* parent) { parent_ = parent; }

    Answer message(const Message& m) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> file(const FileDialog& d) override;
    void setPointer(Pointer p) override;
    void beep() override;

private:
    QWidget* parent_ = nullptr;
    bool busy_ = false;
};

}  // namespace wxa
