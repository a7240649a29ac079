#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace wxa {

enum class Icon { None, Information, Exclamation, Question, Critical };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };
enum class Pointer { Default, Busy };

// One message box as the program asks for it: the text and title as shown,
// and the language-table numbers (RESIDs) they were made of, so that tests
// can tell which message appeared in any language.
struct Message {
    Icon icon = Icon::Information;
    Buttons buttons = Buttons::Ok;
    QString text;
    QString title;
    QList<int> textIds;  // RESIDs of the text's parts, in order
    int titleId = -1;    // RESID of the title, -1 when none
};

struct FileDialog {
    bool save = false;
    QString title;
    QString directory;
    QString fileName;
    QString filter;  // "Site files (*.Vdb)"
    // An open dialog that takes any name: the caller says itself when the
    // file does not exist.
    bool anyName = false;
};

// Every message box, question, input box, file dialog and the mouse pointer
// go through this one interface. The program uses the widget implementation;
// tests use ScriptedPrompts, which answers from a script and records all it
// was shown.
class Prompts {
public:
    virtual ~Prompts() = default;
    virtual Answer message(const Message& m) = 0;
    // The text entered, or nothing when the user cancelled.
    virtual std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> file(const FileDialog& d) = 0;
    virtual void setPointer(Pointer p) = 0;
    // The platform's warning sound, which some refusals give before their box.
    virtual void beep() = 0;
};

// The busy pointer for as long as it lives, the default one after it.
class BusyPointer {
public:
    explicit BusyPointer(Prompts& prompts) : prompts_(prompts) { prompts_.setPointer(Pointer::Busy); }
    ~BusyPointer() { prompts_.setPointer(Pointer::Default); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    Prompts& prompts_;
};

// The test implementation. Answers are taken from the queues in order; when
// a queue is empty a message is answered with its first button's positive
// answer (OK or Yes), an input or a file dialog with a cancel. A Retry/Cancel
// box left unscripted is cancelled: a failure that lasts is not retried
// forever.
class ScriptedPrompts final : public Prompts {
public:
    struct Shown {
        Message message;
        Answer answer;
    };

    Answer message(const Message& m) override;
    std::optional<QString> input(const QString& prompt, const QString& title, const QString& defaultText) override;
    std::optional<QString> file(const FileDialog& d) override;
    void setPointer(Pointer p) override { pointer = p; }
    void beep() override { ++beeps; }

    void answer(Answer a) { answers.push_back(a); }
    // Runs as each message is shown, before it is answered: what changes
    // while the user reads the box (the disk that has room again).
    std::function<void(const Message&)> whileShown;
    void enter(std::optional<QString> text) { inputs.push_back(std::move(text)); }
    void choose(std::optional<QString> path) { files.push_back(std::move(path)); }

    // The RESID lists of every message shown, in order.
    QList<QList<int>> shownIds() const;
    bool wasShown(int resid) const;

    std::deque<Answer> answers;
    std::deque<std::optional<QString>> inputs;
    std::deque<std::optional<QString>> files;
    QList<Shown> shown;
    QStringList inputPrompts;
    QList<FileDialog> fileDialogs;
    Pointer pointer = Pointer::Default;
    int beeps = 0;
};

}  // namespace wxa
