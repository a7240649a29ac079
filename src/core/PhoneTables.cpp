/*
 * Loads the telephone-type table once from the program's resources and builds three phone-type
 * lookups from it. It also builds the DIL ring-mode lookups from a label table the caller
 * supplies. table() keeps the parsed rows in a function-local static, so a load that throws is
 * tried again on the next call. Both initialise methods clear their collections before refilling
 * them; a failure is logged and rethrown, while ring-mode label conflicts are only logged.
 */
#include "PhoneTables.h"

#include "ErrorLog.h"
#include "platform/Error.h"

#include <QFile>
#include <QTextStream>
#include <utility>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it is wrapped here at file scope.
static void initPhoneTypeResources() { Q_INIT_RESOURCE(phonetypes); }

namespace wxa::core {

namespace {

constexpr int PhoneTypeCount = 18;

// phonetypes.tsv: "Row, Code, Name", tab-separated, "#" comment lines, one
// header line; every row from 0 to 17 exactly once.
QStringList loadPhoneTypes() {
    initPhoneTypeResources();
    QFile f(QStringLiteral(":/wxa/phonetypes.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        throw Error(err::FileNotFound, QStringLiteral("The telephone-type table is missing"));
    // Starts with 18 empty texts; an entry that is still empty marks a row not yet read, which is
    // how a repeated row is caught.
    QStringList texts(PhoneTypeCount);
    QTextStream in(&f);
    bool header = true;
    int rows = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // The first line that is neither blank nor a comment is the header and is skipped.
        if (std::exchange(header, false)) continue;
        const QStringList cells = line.split(QLatin1Char('\t'));
        bool ok = false;
        const int row = cells.value(0).toInt(&ok);
        // A line must have exactly three cells, so a name containing a tab fails. A line
        // "3<tab>C<tab>N" stores "C,N" as row 3.
        if (cells.size() != 3 || !ok || row < 0 || row >= PhoneTypeCount || !texts[row].isEmpty())
            throw Error(err::InvalidArgument, QStringLiteral("Bad telephone-type line: %1").arg(line));
        texts[row] = cells[1] + QLatin1Char(',') + cells[2];
        ++rows;
    }
    // Eighteen accepted rows with no repeats means every row from 0 to 17 is present.
    if (rows != PhoneTypeCount)
        throw Error(err::InvalidArgument, QStringLiteral("The telephone-type table has %1 rows").arg(rows));
    return texts;
}

// The ring modes with a stored value, in the order their pairs are added.
struct RingMode {
    const char* key;
    const char* value;
};
constexpr RingMode RingModes[] = {{"D", "5"},  {"I", "8"},   {"2R", "9"}, {"4R", "10"},
                                  {"6R", "11"}, {"8R", "12"}, {"NR", "13"}};

}  // namespace

const QStringList& PhoneTypes::table() {
    static const QStringList texts = loadPhoneTypes();
    return texts;
}

void PhoneTypes::initialisePhoneTypes(ErrorLog& log) {
    try {
        telTypeListCol.clear();
        telTypeNameCol.clear();
        telTypeCodeCol.clear();
        const QStringList& rows = table();
        for (int i = 0; i < rows.size(); ++i) {
            // The first comma splits the text, so a display text may contain commas but a code may
            // not.
            const qsizetype comma = rows[i].indexOf(QLatin1Char(','));
            if (comma < 0) continue;
            const QString code = rows[i].left(comma);
            const QString display = rows[i].mid(comma + 1);
            telTypeListCol.add(QString::number(i), display);
            // A code or display text that appears in two rows makes add fail. The failure is
            // caught below, and the lookups keep the rows added before it.
            telTypeNameCol.add(code, display);
            telTypeCodeCol.add(display, code);
        }
    } catch (...) {
        const Error e = currentError(std::current_exception());
        // Here the error is shown as well as logged, then rethrown.
        log.logError(e, QStringLiteral("InitialisePhoneTypes"), true);
        throw e;
    }
}

QString PhoneTypes::nameOf(const QString& code) const {
    const QString* name = code.size() == 6 ? telTypeNameCol.find(code) : nullptr;
    return name ? *name : UnknownType;
}

int PhoneTypes::flexKeyCount(const QString& code) {
    // Example: "110824" gives "08", that is 8 keys. "00", a code too short to have those digits,
    // and non-digits all read as 0 and give 24.
    const int keys = code.mid(2, 2).toInt();
    return keys == 0 ? 24 : keys;
}

void DILCodes::initialiseDILCollection(
    const std::function<const KeyedCollection<QString>&()>& initialiseDILButtons, ErrorLog& log) {
    const KeyedCollection<QString>* labels = nullptr;
    try {
        labels = &initialiseDILButtons();
    } catch (...) {
        const Error e = currentError(std::current_exception());
        log.logError(e, QStringLiteral("InitialiseDILCollection"), true);
        throw e;
    }
    dilValueByLabelCol.clear();
    dilLabelByValueCol.clear();
    QStringList faults;
    for (const RingMode& m : RingModes) {
        const QString key = QLatin1String(m.key);
        if (const QString* label = labels->find(key)) {
            // tryAdd keeps the first mode that has a given label; a later mode with the same label
            // is recorded as a fault instead.
            if (!dilValueByLabelCol.tryAdd(*label, QLatin1String(m.value)))
                faults << QStringLiteral("%1 has the label \"%2\" of another mode").arg(key, *label);
        } else {
            faults << QStringLiteral("%1 has no label").arg(key);
        }
    }
    // Keyed by the distinct stored values, so every mode with a label gets its entry here,
    // including modes whose label is shared.
    for (const RingMode& m : RingModes)
        if (const QString* label = labels->find(QLatin1String(m.key)))
            dilLabelByValueCol.add(QLatin1String(m.value), *label);
    // AI, ANR and CC appear in the palette but have no stored value in RingModes.
    dilModeKeys = {QStringLiteral("I"),  QStringLiteral("2R"), QStringLiteral("4R"), QStringLiteral("6R"),
                   QStringLiteral("8R"), QStringLiteral("NR"), QStringLiteral("D"),  QStringLiteral("AI"),
                   QStringLiteral("ANR"), QStringLiteral("CC")};
    // All faults are logged together as one entry, without a message being shown.
    if (!faults.isEmpty())
        log.logError(Error(err::DuplicateKey, QStringLiteral("DIL ring-mode labels: ") + faults.join(QStringLiteral("; "))),
                     QStringLiteral("InitialiseDILCollection"), false);
}

}  // namespace wxa::core
