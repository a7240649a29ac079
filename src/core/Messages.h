#pragma once

#include "LangTable.h"
#include "platform/Prompts.h"

namespace wxa::core {

// Builds a message box from language-table texts just before it is shown:
//   prompts.message(Msg(lang).question(Buttons::YesNoCancel)
//                       .text(2615).cr().text(2616).cr().text(2617).title(2396).build());
class Msg {
public:
    explicit Msg(const LangTable& lang) : lang_(lang) {}

    Msg& icon(Icon i) { m_.icon = i; return *this; }
    Msg& buttons(Buttons b) { m_.buttons = b; return *this; }
    Msg& warning() { m_.icon = Icon::Exclamation; m_.buttons = Buttons::Ok; return *this; }
    Msg& information() { m_.icon = Icon::Information; m_.buttons = Buttons::Ok; return *this; }
    Msg& question(Buttons b = Buttons::YesNo) { m_.icon = Icon::Question; m_.buttons = b; return *this; }
    Msg& stop() { m_.icon = Icon::Critical; m_.buttons = Buttons::Ok; return *this; }

    // Appends the language text of resid.
    Msg& text(int resid) {
        m_.text += lang_.textOr(resid, QString());
        m_.textIds.append(resid);
        return *this;
    }
    // Appends a text that is not from the language table (a number, a name).
    Msg& plain(const QString& s) { m_.text += s; return *this; }
    Msg& cr() { m_.text += QLatin1Char('\r'); return *this; }
    Msg& title(int resid) {
        m_.title = lang_.textOr(resid, QString());
        m_.titleId = resid;
        return *this;
    }

    // Appends a text that is not from the language table to the title.
    Msg& titlePlain(const QString& s) { m_.title += s; return *this; }

    Message build() const { return m_; }

private:
    const LangTable& lang_;
    Message m_;
};

}  // namespace wxa::core
