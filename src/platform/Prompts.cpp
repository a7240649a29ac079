/*
 * Answers prompts from queues that a caller fills instead of showing dialogs. Each call records
 * what was asked, so a test can check it later, and takes the next queued answer. When the queue
 * is empty, it falls back to a default.
 */
#include "Prompts.h"

namespace wxa {

Answer ScriptedPrompts::message(const Message& m) {
    if (whileShown) whileShown(m);
    // The default depends on the buttons: Ok, Yes, or Cancel for retry prompts. A queued answer
    // replaces it, even one that is not among the shown buttons.
    Answer a = Answer::Ok;
    switch (m.buttons) {
    case Buttons::Ok:
    case Buttons::OkCancel: a = Answer::Ok; break;
    case Buttons::YesNo:
    case Buttons::YesNoCancel: a = Answer::Yes; break;
    case Buttons::RetryCancel: a = Answer::Cancel; break;
    }
    if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
    }
    shown.append({m, a});
    return a;
}

std::optional<QString> ScriptedPrompts::input(const QString& prompt, const QString&, const QString&) {
    inputPrompts.append(prompt);
    // An empty queue gives no value.
    if (inputs.empty()) return std::nullopt;
    std::optional<QString> v = std::move(inputs.front());
    inputs.pop_front();
    return v;
}

std::optional<QString> ScriptedPrompts::file(const FileDialog& d) {
    fileDialogs.append(d);
    if (files.empty()) return std::nullopt;
    std::optional<QString> v = std::move(files.front());
    files.pop_front();
    return v;
}

QList<QList<int>> ScriptedPrompts::shownIds() const {
    QList<QList<int>> ids;
    for (const auto& s : shown) {
        QList<int> all = s.message.textIds;
        // The title id, when it is 0 or more, comes first in each list.
        if (s.message.titleId >= 0) all.prepend(s.message.titleId);
        ids.append(all);
    }
    return ids;
}

bool ScriptedPrompts::wasShown(int resid) const {
    for (const auto& s : shown)
        if (s.message.titleId == resid || s.message.textIds.contains(resid)) return true;
    return false;
}

}  // namespace wxa
