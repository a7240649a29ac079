// The benchmark program: prints one line per figure, "name value unit".
//   start-up to the main window ready (offscreen), and the field-definition
//   load over the authored rows and over a full table of 761 fields, beside
//   the reference of 270 ms per 450 rows.
#include "core/FieldDefs.h"
#include "core/Session.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Prompts.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <vector>

using namespace wxa;

namespace {

QTextStream out(stdout);

void figure(const QString& name, double value, const char* unit) {
    out << name << ' ' << QString::number(value, 'f', 3) << ' ' << unit << '\n';
    out.flush();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Paths pathsIn(const QString& dataDir) {
    Paths p;
    p.programDir = qEnvironmentVariable("WXA_PROGRAM_DIR", QStringLiteral(WXA_PROGRAM_DIR));
    p.dataDir = dataDir;
    return p;
}

double startupMs() {
    QTemporaryDir data;
    ScriptedPrompts prompts;
    SystemClock clock;
    QElapsedTimer t;
    t.start();
    shell::App app(pathsIn(data.path()), prompts, clock);
    shell::MainWindow w(app);
    if (!w.initialise()) return -1;
    w.load();
    w.show();
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

// Loads the field definitions of one identity; returns ms and the rows read.
std::pair<double, int> fieldDefLoad(const QString& metaPath, const core::Identity& id) {
    QTemporaryDir data;
    ScriptedPrompts prompts;
    SystemClock clock;
    core::Session s(pathsIn(data.path()), prompts, clock);
    s.metaDB = Database::open(metaPath, Database::Mode::ReadOnly);
    s.lang.loadResources(*s.metaDB, s.log);
    QElapsedTimer t;
    t.start();
    s.site = id;
    const int rows = s.fieldDefs.initialise(*s.metaDB, s.site, s.valueLists, s.lang, s.log, clock);
    return {t.nsecsElapsed() / 1e6, rows};
}

}  // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int runs = 15;
    const core::Identity id{0, 2, 4};
    const QString shipped = pathsIn({}).program(files::Metadata);

    std::vector<double> starts;
    for (int i = 0; i < runs; ++i) starts.push_back(startupMs());
    figure(QStringLiteral("startup_to_main_window"), median(starts), "ms");

    // A full table: every ParIndex 0-760 defined for the identity.
    QTemporaryDir scratch;
    const QString full = QDir(scratch.path()).filePath(files::Metadata);
    QFile::copy(shipped, full);
    QFile(full).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        auto db = Database::open(full, Database::Mode::ReadWrite);
        db->transaction();
        const int highest = db->scalar(QStringLiteral("SELECT max(ParIndex) FROM FieldDef")).toInt();
        for (int p = highest + 1; p < core::FieldDefCount; ++p)
            db->exec(QStringLiteral("INSERT INTO FieldDef SELECT ?, 'BEN' || ?, Alignment, BlockArrayID, BlockPos, BlockType, "
                                    "Caption, FieldLen, FieldRepeat, FieldTips, KeyType, ListItem, Locked, MaxValue, "
                                    "MinValue, Name, Style, Visible, Width, DefaultValue, DataType, FieldPos, Country0, "
                                    "Country1, Country2, Country3, Country4, Country5, System1, System2, System3, System4, "
                                    "Version0, Version1, Version2, Version3, Version4 FROM FieldDef WHERE ParIndex = ?"),
                     {p, p, highest});
        db->commit();
    }

    for (const auto& [name, path] : {std::pair{"authored", shipped}, std::pair{"full_761", full}}) {
        std::vector<double> ms;
        int rows = 0;
        for (int i = 0; i < runs; ++i) {
            const auto [m, n] = fieldDefLoad(path, id);
            ms.push_back(m);
            rows = n;
        }
        const double m = median(ms);
        const double per450 = m * 450.0 / std::max(rows, 1);
        figure(QStringLiteral("initialise_field_defs_%1_rows").arg(QLatin1String(name)), rows, "rows");
        figure(QStringLiteral("initialise_field_defs_%1").arg(QLatin1String(name)), m, "ms");
        figure(QStringLiteral("initialise_field_defs_%1_per_450_rows").arg(QLatin1String(name)), per450, "ms");
        figure(QStringLiteral("initialise_field_defs_%1_speedup_vs_270ms_per_450").arg(QLatin1String(name)),
               270.0 / per450, "x");
    }
    return 0;
}
