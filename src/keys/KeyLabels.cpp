/*
 * Turns stored key values into the labels and cell colours the key grids and printouts show, looks
 * up extension, voice-mail, phantom and telephone-type numbers in the session's system model, and
 * asks the user for numbers in a range. getLabelText reads the function code with keyCode, picks
 * the parameter and colour by that code and joins them to the catalogue's short name; formatButton
 * puts the key number in front. A lookup that fails inside a label throws NoLabel, which
 * getLabelText catches to give the empty default label. The two number questions share askNumber
 * and differ only in how they report a cancel.
 */
#include "KeyLabels.h"

#include "FlexButtons.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Session.h"
#include "platform/Text.h"

namespace wxa::keys {

namespace {

// A label that cannot be made ends at once, empty and in the default colour.
struct NoLabel {};

// Throwing rather than returning empty makes a position without a number drop the whole label, not
// just its parameter.
QString positionNumber(const core::Session& s, const QString& pnKey) {
    const QString* number = s.sysModel.maps.pnToExtnCol.find(pnKey);
    if (!number) throw NoLabel{};
    return *number;
}

}  // namespace

QString getVMPortExtn(const core::Session& s, const QString& pnKey) {
    const QString* raw = s.sysModel.maps.pnToVMNumCol.find(pnKey);
    // The stored raw value is converted by flexRawToExtn; a port absent from the map gives empty.
    return raw ? s.sysModel.maps.flexRawToExtn(*raw) : QString();
}

QString phantomNumber(const core::Session& s, int index) {
    // Phantoms are keyed "P" and the index, so index 3 looks up "P3"; an empty stored value counts
    // as missing.
    const QString* raw = s.sysModel.maps.pnToNumCol.find(QStringLiteral("P%1").arg(index));
    return raw && !raw->isEmpty() ? s.sysModel.maps.flexRawToExtn(*raw) : QString();
}

KeyLabel getLabelText(core::Session& s, const FlexButtons& catalogue, const QString& value, bool twoLine) {
    KeyLabel label;
    core::logged(s.log, QStringLiteral("GetLabelText"), [&] {
        try {
            QString code = keyCode(value);
            // rest is everything after the two-character code; the four-character codes "2310" and
            // "2311" take their parameter at fixed offsets instead.
            const QString rest = value.mid(2);
            // Between the code and the last character, and the last character.
            auto middle = [&] {
                // A value of the code alone has no middle, so the label is dropped rather than
                // built from nothing.
                if (value.size() <= 2) throw NoLabel{};
                return value.mid(2, value.size() - 3);
            };
            const QString last = value.right(1);
            QString parameter;
            QString colour = DefaultKeyColour;
            if (code == QLatin1String("00")) {
                const QString line = middle();
                // For "00123" the middle is "12" and the last character "3", so the one-line form
                // reads "12 - (R: 3)"; the two-line form sets texts 2802 and 2803 around them.
                parameter = twoLine ? s.text(2802) + line + s.text(2803) + last
                                    : line + QStringLiteral(" - (R: ") + last + QLatin1Char(')');
                colour = QStringLiteral("16776960");
            } else if (QStringList{"01", "10", "13", "14", "15"}.contains(code)) {
                // positionNumber throws when rest has no extension number; a voice-mail number,
                // when the port has one, follows after a slash.
                parameter = positionNumber(s, rest);
                if (twoLine) parameter.prepend(s.text(2498));
                if (const QString vm = getVMPortExtn(s, rest); !vm.isEmpty()) parameter += QLatin1Char('/') + vm;
                colour = QStringLiteral("8388352");
            } else if (QStringList{"02", "19", "22"}.contains(code)) {
                parameter = rest;
                colour = QStringLiteral("12648447");
            } else if (code == QLatin1String("07")) {
                // Only the third character and the last are used: "0759" gives "5" and "9" around
                // texts 399 and 2803.
                parameter = s.text(399) + QLatin1Char(' ') + value.mid(2, 1) + s.text(2803) + last;
                colour = QStringLiteral("16776960");
            } else if (code == QLatin1String("08")) {
                parameter = s.text(2808) + QLatin1Char(' ') + s.text(2803) + last;
                colour = QStringLiteral("16776960");
            } else if (code == QLatin1String("12")) {
                // Before a site version above 0 the key shows its function name alone.
                if (s.site.version > 0) parameter = s.text(2804) + rest;
                colour = QStringLiteral("8355839");
            } else if (code == QLatin1String("20")) {
                // The middle is the phantom index and the last character a flag: "2041" labels
                // phantom 4 with text 2806, while a last "0" would choose 2807.
                parameter = phantomNumber(s, int(text::wholeVal(middle())));
                parameter += last == QLatin1String("0") ? s.text(2807) : s.text(2806);
                colour = QStringLiteral("65280");
            } else if (code == QLatin1String("24")) {
                parameter = phantomNumber(s, int(text::wholeVal(rest)));
            } else if (code == QLatin1String("2310")) {
                // "2310" takes the two characters after its code and "2311" the one after it.
                parameter = s.text(2804) + value.mid(4, 2);
            } else if (code == QLatin1String("2311")) {
                parameter = s.text(2805) + value.mid(4, 1);
            }
            // A key with no function returns here with the label still empty and in the default
            // colour.
            if (code.isEmpty()) code = NoFunctionCode;
            if (code == NoFunctionCode) return;
            const QString* name = catalogue.keyNameCol.find(code);
            // An unknown code discards any parameter already built.
            if (!name) throw NoLabel{};
            // The two-line form joins with a carriage return, which the console printout later
            // splits on.
            label.text = parameter.isEmpty() ? *name
                                             : *name + (twoLine ? QLatin1Char('\r') : QLatin1Char(' ')) + parameter;
            label.colour = colour;
        } catch (const NoLabel&) {
            // Any NoLabel, wherever thrown, ends in the empty label with the default colour.
            label = {};
        }
    });
    return label;
}

KeyLabel formatButton(core::Session& s, const FlexButtons& catalogue, const QString& value, int n) {
    return core::logged(s.log, QStringLiteral("FormatButton"), [&] {
        // An empty value is mapped to NoFunctionCode first so it takes the no-function path; key 5
        // with label "X" becomes "5-X", with an empty label just "5".
        KeyLabel cell = getLabelText(s, catalogue, value.isEmpty() ? NoFunctionCode : value, true);
        cell.text = cell.text.isEmpty() ? QString::number(n) : QString::number(n) + QLatin1Char('-') + cell.text;
        return cell;
    });
}

QColor keyColour(const QString& colourText) {
    bool ok = false;
    qlonglong v = colourText.toLongLong(&ok);
    // Text that is not a number or lies outside 24 bits falls back to the default; red is the low
    // byte, so "255" gives red 255, green 0, blue 0.
    if (!ok || v < 0 || v > 0xFFFFFF) v = DefaultKeyColour.toLongLong();
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QString getTelTypeName(const core::Session& s, const QString& code) {
    // Only six-character codes reach the table; other lengths give the unknown type at once.
    if (code.size() != 6) return core::PhoneTypes::UnknownType;
    const QString* name = s.sysModel.phoneTypes.telTypeNameCol.find(code);
    return name ? *name : core::PhoneTypes::UnknownType;
}

QString getTelTypeCode(const core::Session& s, const QString& name) {
    const QString* code = s.sysModel.phoneTypes.telTypeCodeCol.find(name);
    // Unlike getTelTypeName there is no length check: any name missing from the table gives the
    // unknown type.
    return code ? *code : core::PhoneTypes::UnknownType;
}

namespace {

// The answer, or 0 for a cancelled or empty box (cancelled set), or GaveUp.
int askNumber(Prompts& prompts, const core::LangTable& lang, int promptId, int min, int max, int proposed, bool& cancelled) {
    // Reset on each call so a previous cancel is never reported again.
    cancelled = false;
    for (;;) {
        const std::optional<QString> answer =
            prompts.input(lang.text(promptId), lang.text(2800), QString::number(proposed));
        // A cancelled box and a blank answer both count as cancelled and give 0, which
        // inputNumberInRange cannot tell from an entered 0.
        if (!answer || answer->trimmed().isEmpty()) {
            cancelled = true;
            return 0;
        }
        bool numeric = false;
        // The range is checked on the double before rounding: with max 10 the answer 10.4 is
        // refused, while 9.5 passes and rounds half to even to 10, and 2.5 to 2.
        const double v = answer->trimmed().toDouble(&numeric);
        if (numeric && v >= min && v <= max) return int(text::roundHalfEven(v));
        const Answer again =
            prompts.message(core::Msg(lang).icon(Icon::None).buttons(Buttons::OkCancel).text(2801).title(2800).build());
        if (again != Answer::Ok) return GaveUp;
    }
}

}  // namespace

int inputNumberInRange(Prompts& prompts, const core::LangTable& lang, int promptId, int min, int max, int proposed) {
    bool cancelled = false;
    return askNumber(prompts, lang, promptId, min, max, proposed, cancelled);
}

std::optional<int> askNumberInRange(Prompts& prompts, const core::LangTable& lang, int promptId, int min, int max,
                                    int proposed) {
    bool cancelled = false;
    const int v = askNumber(prompts, lang, promptId, min, max, proposed, cancelled);
    // The cancelled flag is what tells a cancel from an entered 0 in a range starting at 0.
    if (cancelled || v == GaveUp) return std::nullopt;
    return v;
}

}  // namespace wxa::keys
