// The benchmark program: prints one line per figure, "name value unit".
//   start-up to the main window ready (offscreen), and the field-definition
//   load over the authored rows and over a full table of 761 fields, beside
//   the reference of 270 ms per 450 rows; a new site from the template, and
//   the Open and plain Save of a full site file; a full build of the numbering
//   maps from the shipped (large-model) template; decoding and encoding the
//   blocks of a full large-model site (the shipped template in the blocks of
//   a PBX of its identity), per KiB, beside the time the same bytes take on
//   a 9600-baud line; opening and saving the largest many-row form of the
//   template (every cell written back), and the same form opened from a
//   shown main window up to the first paint of its grid, and applied; the
//   first Apply after a Save (the one that records that the site is edited
//   again), of every cell of that form and of one cell of the first
//   extension's form; the conversion of a full large-model site between
//   software versions.
#include "blocks/BlockImages.h"
#include "blocks/BlockRows.h"
#include "core/BlockDefs.h"
#include "core/FieldDefs.h"
#include "core/Session.h"
#include "forms/TemplateAForm.h"
#include "forms/TemplateGrid.h"
#include "platform/Recordset.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Prompts.h"
#include "Figures.h"
#include "shell/MainWindow.h"
#include "shell/SiteFiles.h"
#include "shell/Startup.h"
#include "sysmodel/NumberPlan.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <vector>

using namespace wxa;

namespace {

using bench::figure;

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

// Fills the working copy to the size of a full site: one table per
// programming form, each with the rows and columns of a large table.
void fillToFullSite(Database& db) {
    constexpr int tables = 95, rows = 200, numbers = 12, texts = 12;
    QStringList columns{QStringLiteral("BENNUM_PKF LONG PRIMARY KEY")}, values{QStringLiteral("i")};
    for (int c = 0; c < numbers; ++c) {
        columns << QStringLiteral("BENB%1 BYTE").arg(c, 2, 10, QLatin1Char('0'));
        values << QStringLiteral("(i * %1) % 256").arg(c + 3);
    }
    for (int c = 0; c < texts; ++c) {
        columns << QStringLiteral("BENT%1 TEXT(8)").arg(c, 2, 10, QLatin1Char('0'));
        values << QStringLiteral("printf('%04d-%03d', i, %1)").arg(c);
    }
    db.transaction();
    for (int t = 0; t < tables; ++t) {
        const QString table = QStringLiteral("Bench%1").arg(t, 2, 10, QLatin1Char('0'));
        db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns.join(QStringLiteral(", "))));
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                               "INSERT INTO %2 SELECT %3 FROM n")
                    .arg(rows)
                    .arg(table, values.join(QStringLiteral(", "))));
    }
    db.commit();
}

struct SiteFileFigures {
    double newMs = -1, openMs = -1, saveMs = -1;
    qint64 bytes = 0;
};

// New, Open and Save through the File commands of the main window.
SiteFileFigures siteFileFigures(int runs) {
    QTemporaryDir data, sites;
    ScriptedPrompts prompts;
    SystemClock clock;
    shell::App app(pathsIn(data.path()), prompts, clock);
    app.session.settings.save(QStringLiteral("Registration"), QStringLiteral("DisplayOverView"), QStringLiteral("0"));
    shell::MainWindow w(app);
    if (!w.initialise()) return {};
    w.load();
    auto timed = [runs](auto&& command) {
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            command();
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        return median(ms);
    };
    SiteFileFigures f;
    f.newMs = timed([&] { w.fileNew(); });

    fillToFullSite(*app.session.siteDB);
    const QString full = QDir(sites.path()).filePath(QStringLiteral("full.Vdb"));
    prompts.choose(full);
    w.fileSaveAs();
    if (!app.session.saveSucceeded) return {};
    f.bytes = QFileInfo(full).size();
    f.openMs = timed([&] {
        prompts.choose(full);
        w.fileOpen();
    });
    f.saveMs = timed([&] { w.fileSave(); });
    return app.session.saveSucceeded ? f : SiteFileFigures{};
}

// Converting a full large-model site between software versions (4 to 3 and
// back) through the main window: the copy, its schema and data, the swap and
// the reload of everything that depends on the site's identity.
double conversionMs(int runs) {
    QTemporaryDir data;
    ScriptedPrompts prompts;
    SystemClock clock;
    shell::App app(pathsIn(data.path()), prompts, clock);
    app.session.settings.save(QStringLiteral("Registration"), QStringLiteral("DisplayOverView"), QStringLiteral("0"));
    shell::MainWindow w(app);
    if (!w.initialise()) return -1;
    w.load();
    w.fileNew();
    fillToFullSite(*app.session.siteDB);
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!w.dbVerUpdateForBatch(2, i % 2 ? 4 : 3)) return -1;
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(ms);
}

// A full build of the numbering maps from the shipped template.
double initialisePhysicalMs(int runs) {
    QTemporaryDir data;
    ScriptedPrompts prompts;
    SystemClock clock;
    core::Session s(pathsIn(data.path()), prompts, clock);
    s.siteDB = Database::open(s.paths.program(files::Template), Database::Mode::ReadOnly);
    s.site = shell::readSiteIdentity(*s.siteDB);
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!sysmodel::NumberPlan(s).initialisePhysical()) return -1;
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return median(ms);
}

// The largest many-row form of the shipped template (rows x columns), the
// build of its grid from the working copy and a save that writes every cell.
struct TemplateAFigures {
    QString form;
    int rows = 0;
    int columns = 0;
    double openMs = -1;
    double saveMs = -1;
};

TemplateAFigures templateAFigures(int runs) {
    QTemporaryDir data;
    ScriptedPrompts prompts;
    SystemClock clock;
    core::Session s(pathsIn(data.path()), prompts, clock);
    s.metaDB = Database::open(s.paths.program(files::Metadata), Database::Mode::ReadOnly);
    s.lang.loadResources(*s.metaDB, s.log);
    s.lookups.loadParLayFormTag(*s.metaDB);
    const QString copy = QDir(data.path()).filePath(QStringLiteral("site.dat"));
    QFile::copy(s.paths.program(files::Template), copy);
    QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    s.siteDB = Database::open(copy, Database::Mode::WorkingCopy);
    s.site = shell::readSiteIdentity(*s.siteDB);
    s.fieldDefs.initialise(*s.metaDB, s.site, s.valueLists, s.lang, s.log, s.clock);
    s.sysModel.country.initialiseForCountry(s);
    sysmodel::NumberPlan(s).initialisePhysical();
    sysmodel::NumberPlan(s).initialiseJacks();

    TemplateAFigures f;
    QString source;
    const Rows forms = s.metaDB->query(QStringLiteral("SELECT FormName, FormSQL FROM FormDef WHERE FormType = 'TemplateA' AND %1")
                                           .arg(core::identityFilter(s.site)));
    for (const QVariantList& r : forms.rows) {
        Recordset rs(*s.siteDB, r.at(1).toString());
        forms::TemplateGrid g;
        forms::loadFormTempA(s, rs, g, r.at(0).toString());
        if (g.rowCount() * g.columnCount() > f.rows * f.columns) {
            f = {r.at(0).toString(), g.rowCount(), g.columnCount()};
            source = r.at(1).toString();
        }
    }
    std::vector<double> open, save;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        Recordset rs(*s.siteDB, source);
        forms::TemplateGrid g;
        forms::loadFormTempA(s, rs, g, f.form);
        open.push_back(t.nsecsElapsed() / 1e6);
        for (QStringList& texts : g.loaded) texts.fill(QStringLiteral("\x01"));
        t.restart();
        if (!forms::saveTemplateRows(s, g, rs.table(), f.form)) return f;
        save.push_back(t.nsecsElapsed() / 1e6);
    }
    f.openMs = median(open);
    f.saveMs = median(save);
    return f;
}

// A paint of the watched widget.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// The largest many-row form opened from a shown main window (offscreen) up
// to the first paint of its grid, and saved with Apply writing every cell.
std::pair<double, double> shownFormFigures(int runs, const QString& tag) {
    QTemporaryDir data;
    ScriptedPrompts prompts;
    SystemClock clock;
    shell::App app(pathsIn(data.path()), prompts, clock);
    app.session.settings.save(QStringLiteral("Registration"), QStringLiteral("DisplayOverView"), QStringLiteral("0"));
    shell::MainWindow w(app);
    if (!w.initialise()) return {-1, -1};
    w.load();
    w.resize(1280, 900);
    w.show();
    w.fileNew();
    std::vector<double> open, save;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        w.loadForms(tag);
        forms::TemplateAWindow* form = nullptr;
        for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
            if (auto* f = qobject_cast<forms::TemplateAWindow*>(sub->widget()); f && f->property("Tag") == tag) form = f;
        if (!form) return {-1, -1};
        PaintWatch watch;
        form->view()->viewport()->installEventFilter(&watch);
        while (!watch.painted && t.elapsed() < 5000) QCoreApplication::processEvents();
        open.push_back(t.nsecsElapsed() / 1e6);
        form->view()->viewport()->removeEventFilter(&watch);
        for (QStringList& texts : form->grid().loaded) texts.fill(QStringLiteral("\x01"));
        t.restart();
        form->click(forms::TemplateAWindow::Apply);
        save.push_back(t.nsecsElapsed() / 1e6);
        form->click(forms::TemplateAWindow::Cancel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return {median(open), median(save)};
}

// The first Apply after a Save, from a shown main window: the form of tag
// opened on a saved site, every cell (or only the first row's cell of
// column) written back. Each run saves first, with the form closed.
double firstApplyAfterSaveMs(int runs, const QString& tag, const QString& column = {}) {
    QTemporaryDir data, sites;
    ScriptedPrompts prompts;
    SystemClock clock;
    shell::App app(pathsIn(data.path()), prompts, clock);
    app.session.settings.save(QStringLiteral("Registration"), QStringLiteral("DisplayOverView"), QStringLiteral("0"));
    shell::MainWindow w(app);
    if (!w.initialise()) return -1;
    w.load();
    w.resize(1280, 900);
    w.show();
    w.fileNew();
    prompts.choose(QDir(sites.path()).filePath(QStringLiteral("site.Vdb")));
    w.fileSaveAs();
    if (!app.session.saveSucceeded) return -1;
    std::vector<double> apply;
    for (int i = 0; i < runs; ++i) {
        w.fileSave();
        if (!app.session.saveSucceeded || app.session.siteDBEdited) return -1;
        w.loadForms(tag);
        forms::TemplateAWindow* form = nullptr;
        for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
            if (auto* f = qobject_cast<forms::TemplateAWindow*>(sub->widget()); f && f->property("Tag") == tag) form = f;
        if (!form) return -1;
        QCoreApplication::processEvents();
        if (column.isEmpty()) {
            for (QStringList& texts : form->grid().loaded) texts.fill(QStringLiteral("\x01"));
        } else {
            form->grid().loaded[0][form->grid().columnOf(column)] = QStringLiteral("\x01");
        }
        QElapsedTimer t;
        t.start();
        form->click(forms::TemplateAWindow::Apply);
        apply.push_back(t.nsecsElapsed() / 1e6);
        form->click(forms::TemplateAWindow::Cancel);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!app.session.siteDBEdited) return -1;
    }
    return median(apply);
}

struct CodecFigures {
    double kib = 0, decodeUsPerKib = -1, encodeUsPerKib = -1;
    int blocks = 0;
};

// The blocks of a full large-model site: the shipped template's rows in the
// blocks of a PBX of the template's identity, as a whole-site write sends
// them; each block decoded and encoded by its own conversion.
CodecFigures codecFigures(int runs) {
    QTemporaryDir data;
    ScriptedPrompts prompts;
    SystemClock clock;
    core::Session s(pathsIn(data.path()), prompts, clock);
    s.metaDB = Database::open(s.paths.program(files::Metadata), Database::Mode::ReadOnly);
    s.siteDB = Database::open(s.paths.program(files::Template), Database::Mode::ReadOnly);
    s.lang.loadResources(*s.metaDB, s.log);
    s.site = s.pbx = shell::readSiteIdentity(*s.siteDB);
    s.fieldDefs.initialise(*s.metaDB, s.site, s.valueLists, s.lang, s.log, clock);
    s.lookups.loadParLayFormTag(*s.metaDB);
    s.blockDefs.loadBlockDef(*s.metaDB, s.pbx);
    for (const QString& table : blocks::blockTables(*s.siteDB)) {
        QStringList columns;
        for (const ColumnInfo& c : s.siteDB->columns(table)) columns << c.name;
        blocks::readWriteBlock(s, blocks::RowMode::RowsToBlocks, table, columns);
    }
    blocks::BlockImages images(s);
    std::vector<std::pair<int, QByteArray>> site;
    qint64 total = 0;
    for (int id = 1; id < core::BlockDefCount; ++id) {
        if (s.blockDefs.at(id).blockNo <= 0 || id == 254 || id == 255) continue;  // the identification has no bytes
        site.emplace_back(id, images.encode(id, blocks::WriteJob::WholeSite));
        total += site.back().second.size();
    }
    std::vector<double> decodeUs, encodeUs;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        for (const auto& [id, bytes] : site) images.decode(id, bytes);
        decodeUs.push_back(t.nsecsElapsed() / 1e3);
        t.restart();
        for (const auto& [id, bytes] : site) images.encode(id, blocks::WriteJob::WholeSite);
        encodeUs.push_back(t.nsecsElapsed() / 1e3);
    }
    CodecFigures f;
    f.blocks = int(site.size());
    f.kib = total / 1024.0;
    f.decodeUsPerKib = median(decodeUs) / f.kib;
    f.encodeUsPerKib = median(encodeUs) / f.kib;
    return f;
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

    const SiteFileFigures site = siteFileFigures(runs);
    figure(QStringLiteral("new_site"), site.newMs, "ms");
    figure(QStringLiteral("full_site_file_size"), site.bytes / 1024.0, "KiB");
    figure(QStringLiteral("open_full_site"), site.openMs, "ms");
    figure(QStringLiteral("save_full_site"), site.saveMs, "ms");
    figure(QStringLiteral("initialise_physical_large_template"), initialisePhysicalMs(runs), "ms");
    figure(QStringLiteral("convert_full_large_site_between_versions"), conversionMs(runs), "ms");
    const TemplateAFigures grid = templateAFigures(runs);
    QTextStream(stdout) << "template_a_largest_form " << grid.form << ' ' << grid.rows << " x " << grid.columns << '\n';
    figure(QStringLiteral("template_a_open_largest"), grid.openMs, "ms");
    figure(QStringLiteral("template_a_save_largest_every_cell"), grid.saveMs, "ms");
    const auto [shownOpen, shownSave] = shownFormFigures(runs, grid.form);
    figure(QStringLiteral("template_a_largest_shown_to_first_paint"), shownOpen, "ms");
    figure(QStringLiteral("template_a_largest_shown_apply_every_cell"), shownSave, "ms");
    figure(QStringLiteral("template_a_largest_shown_first_apply_after_save_every_cell"),
           firstApplyAfterSaveMs(runs, grid.form), "ms");
    figure(QStringLiteral("extension_form_first_apply_after_save_one_cell"),
           firstApplyAfterSaveMs(runs, QStringLiteral("Extn1Primary"), QStringLiteral("EXTNAM")), "ms");

    // Ten bits a byte at 9600 baud: 1024 x 10 / 9600 s for one KiB.
    const double lineUsPerKib = 1024.0 * 10.0 / 9600.0 * 1e6;
    const CodecFigures codec = codecFigures(runs);
    figure(QStringLiteral("codec_full_site_blocks"), codec.blocks, "blocks");
    figure(QStringLiteral("codec_full_site_bytes"), codec.kib, "KiB");
    figure(QStringLiteral("decode_per_kib"), codec.decodeUsPerKib, "us");
    figure(QStringLiteral("encode_per_kib"), codec.encodeUsPerKib, "us");
    figure(QStringLiteral("line_9600_baud_per_kib"), lineUsPerKib, "us");
    figure(QStringLiteral("decode_faster_than_line"), lineUsPerKib / codec.decodeUsPerKib, "x");
    figure(QStringLiteral("encode_faster_than_line"), lineUsPerKib / codec.encodeUsPerKib, "x");
    return 0;
}
