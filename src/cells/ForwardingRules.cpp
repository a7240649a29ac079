// Fields whose new value decides what their neighbours may hold: the call
// forwarding of extensions (EXT), trunk channels (TLN) and portable
// stations (PST), and the TEI mode of the ISDN ports and the PRI. The cells
// they fill or clear are found by name: the forwarding fields of a row are
// the prefix followed by FWDS (status), FWDT (type), FWDB (all calls to),
// FWDC (type of line calls), FWDE (destination) and FWDN (outside number).
#include "ValidationRun.h"
#include "core/Session.h"
#include "platform/Text.h"

namespace wxa::cells::detail {

namespace {
QString forwarding(const QString& prefix, const char* what) { return prefix + QLatin1String(what); }
}  // namespace

// Off (0) and all calls (1) start the row's forwarding afresh; by type (2)
// needs a type and no all-calls target. An operator's jack cannot forward
// all calls, except in country 1.
bool Run::forwardStatus() {
    const QString prefix = field_.left(3);
    const std::optional<qint64> status = listNumber(field_, text_);
    if (!status) return true;
    if (*status == 0 || *status == 1) {
        if (*status == 1 && s_.site.country != 1) {
            for (const QString& jack : s_.sysModel.operatorJacks) {
                if (jack.isEmpty() || text::format00(text::wholeVal(jack)) + QStringLiteral("-1") != rowKey_) continue;
                return refuse(warning().text(408).plain(rowKey_).text(2660).cr().text(2661));
            }
        }
        for (const char* governed : {"FWDT", "FWDB", "FWDC", "FWDE", "FWDN"}) write(forwarding(prefix, governed), {});
        if (*status == 1) writeFirstEntry(forwarding(prefix, "FWDB"), forwarding(prefix, "FWDB"));
        return true;
    }
    if (cell(forwarding(prefix, "FWDT")).isEmpty())
        writeFirstEntry(forwarding(prefix, "FWDT"), forwarding(prefix, "FWDT"));
    write(forwarding(prefix, "FWDB"), {});
    return true;
}

// An outside-number type (4) has no destination; every other type no
// outside number.
bool Run::forwardType() {
    const QString prefix = field_.left(3);
    write(forwarding(prefix, listValue(text_) == QLatin1String("4") ? "FWDE" : "FWDN"), {});
    return true;
}

// EXTFWDF (follow-me) off clears the forwarding of line calls; on gives it
// a type when it has none.
bool Run::followMe() {
    if (listValue(text_) == QLatin1String("0")) {
        for (const char* governed : {"EXTFWDC", "EXTFWDE", "EXTFWDN"}) write(QLatin1String(governed), {});
    } else if (cell(QStringLiteral("EXTFWDC")).isEmpty()) {
        writeFirstEntry(QStringLiteral("EXTFWDC"), QStringLiteral("EXTFWDT"));
    }
    return true;
}

// A row does not forward to its own number (the prefix followed by NUM).
bool Run::forwardDestination() {
    return text_.isEmpty() || cell(field_.left(3) + QStringLiteral("NUM")) != text_ || refuse(2848);
}

// Automatic TEI (1) has no fixed TEI value; a fixed TEI starts at 0.
bool Run::teiMode() {
    const QString value = QString(field_).replace(QLatin1String("TEIMOD"), QLatin1String("TEIFIX"));
    if (listValue(text_) == QLatin1String("1")) write(value, {});
    else if (cell(value).isEmpty()) write(value, QStringLiteral("0"));
    return true;
}

}  // namespace wxa::cells::detail
