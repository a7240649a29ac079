// pbxsim: a simulated KELB on a pseudo-terminal, for connecting the program
// to a PBX without one. Prints the terminal's path and serves until stopped.
#include "HayesModem.h"
#include "PtyServer.h"
#include "SeededMemory.h"
#include "Simulator.h"
#include "SmdrEmitter.h"
#include "blocks/RomVersions.h"
#include "core/Identity.h"
#include "platform/Clock.h"
#include "platform/Error.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QTimer>

using namespace pbxsim;

namespace {

// The text shown by --help, built from Latin-1 bytes.
const char* const Description =
    "Simulates the programming port of a KELB PBX on a pseudo-terminal.\n"
    "\n"
    "pbxsim prints the path of its terminal (such as /dev/pts/4) on the first line\n"
    "of its output and serves until it is stopped (Ctrl+C). Point a port of the\n"
    "program at that path: in wxa.ini, section [Communication], set PortDevice1 to\n"
    "the path and ComPort to 1, then connect with the PBX's password.\n"
    "\n"
    "The password is taken from the environment variable PBXSIM_PASSWORD or from\n"
    "the first line of the file that --password-file names; it is never shown.\n"
    "\n"
    "The memory of the PBX is built from the block plan of the metadata database\n"
    "for the model, country and version given; its contents are what such a PBX\n"
    "could hold, drawn from --seed (the same seed, the same memory), or with\n"
    "--pattern a fixed pattern of bytes that no PBX holds.\n"
    "\n"
    "With --modem a Hayes modem answers on the terminal in front of the PBX: it\n"
    "takes AT commands, and a dial (ATDT or ATDP) ends with the answer given, on\n"
    "line to the PBX after CONNECT. \"+++\" between guard times returns it to\n"
    "command state; ATH0 hangs up. Choose Modem in the program's connection panel.";

// Only these exact names are accepted. Any other name leaves main to report it.
std::optional<Model> modelOf(const QString& name) {
    if (name == QLatin1String("593")) return Model::Small593;
    if (name == QLatin1String("7741M")) return Model::Master;
    if (name == QLatin1String("7741MS")) return Model::MasterSlave;
    if (name == QLatin1String("7741S")) return Model::SlaveAlone;
    return std::nullopt;
}

// With no file named, the password comes from the environment. A file that cannot be opened gives
// an empty password, which main refuses further down. The first line is trimmed, so its line end
// and spaces are not part of the password.
QByteArray passwordFrom(const QString& file) {
    if (file.isEmpty()) return qgetenv("PBXSIM_PASSWORD");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readLine().trimmed();
}

struct RomChoice {
    QString code;
    int selector = 0;
};

// A ROM code (and country selector) of the ROM table that stands for the
// country and version on the model's line; the selector given first.
std::optional<RomChoice> romFor(const wxa::core::Identity& id, bool smallLine, int selector) {
    const wxa::blocks::PbxRelease wanted{id.version, id.country};
    // The given selector is tried first, then 0 to 3. Within each selector, the ROM table is
    // searched in order, and the first ROM of the model's line whose release matches is returned.
    for (const int sel : {selector, 0, 1, 2, 3})
        for (const wxa::blocks::RomRelease& r : wxa::blocks::romReleases())
            if (r.smallLine == smallLine && wxa::blocks::pbxReleaseOf(r.code, sel, wxa::blocks::UnknownRelease) == wanted)
                return RomChoice{r.code, sel};
    return std::nullopt;
}

int fail(const QString& message) {
    QTextStream(stderr) << "pbxsim: " << message << '\n';
    // The return value is the process exit status, so each caller can return fail(...) straight
    // from main.
    return 2;
}

}  // namespace

// Steps run in this order: parse and check the options, settle on a ROM code, build the config,
// build the memory image, plan faults, put a modem in front, open the terminals, print their
// paths, then serve. pbx, the modem and the servers are locals that the event loop uses through
// references, so they live until exec returns.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pbxsim"));
    QCommandLineParser cli;
    cli.setApplicationDescription(QString::fromLatin1(Description));
    cli.addHelpOption();
    const QCommandLineOption model({"m", "model"}, "The model: 593, 7741M (default), 7741MS or 7741S.", "model", "7741M");
    const QCommandLineOption framing("framing", "The framing it announces: extended (default) or normal.", "framing", "extended");
    const QCommandLineOption country("country", "The country 0-5 of its block plan (default 0).", "country", "0");
    const QCommandLineOption version("version", "The software version 0-4 of its block plan (default 4).", "version", "4");
    const QCommandLineOption rom("rom",
                                 "The five-character ROM version code it reports (default: the ROM table's code of the model, country "
                                 "and version). A code that stands for another country or version is refused.",
                                 "code");
    const QCommandLineOption selector("selector", "The country selector 0-255 of its block 192 (default 0, or the one the country needs).",
                                      "number", "0");
    const QCommandLineOption metadata("metadata", "The metadata database with the block plan.", "path",
                                      QStringLiteral(WXA_PROGRAM_DIR "/WXA_Data.dat"));
    const QCommandLineOption passwordFile("password-file", "A file whose first line is the password.", "path");
    const QCommandLineOption verbose({"v", "verbose"},
                                     "Print every frame the PBX takes, and each access code it refuses, on the error output.");
    const QCommandLineOption replyHeader("reply-header",
                                         "The header bytes of its replies: usual (length, zero, echo; default) or foreign.", "kind", "usual");
    const QCommandLineOption replyCheck("reply-check", "The last byte of its replies: sum (default) or xor of the bytes before.", "rule", "sum");
    const QCommandLineOption silentUnits("silent-units", "A unit that is not there ignores its identification probe.");
    const QCommandLineOption shortGreetings("short-greetings", "The first n greetings stop short of their 60 bytes (default 0).", "n", "0");
    const QCommandLineOption greetingDelay("greeting-delay",
                                           "Milliseconds from the line end that wakes it to its greeting (default 0); a line that "
                                           "comes before the greeting is taken for the access code.",
                                           "ms", "0");
    const QCommandLineOption smdr("smdr", "Also print call records (SMDR) on a second terminal, one every interval; its path is the second line of the output.", "ms");
    const QCommandLineOption unlistedRom("unlisted-rom",
                                         "Plays a release the ROM table does not list: the code --rom gives is then not "
                                         "refused (the program cannot identify such a PBX).");
    const QCommandLineOption failRead("fail-read", "The first read of block n is refused (status 1, code 2), or its reply garbled (checksum off) with n:garble.", "n");
    const QCommandLineOption failWrite("fail-write", "The first write of block n is refused, or its reply garbled with n:garble.", "n");
    const QCommandLineOption seed("seed", "The seed its memory is drawn from (default 1).", "number", QString::number(DefaultSeed));
    const QCommandLineOption pattern("pattern", "Fill its memory with a fixed pattern of bytes instead (not what a PBX holds).");
    const QCommandLineOption startTime("time", "The date and time its clock starts from, as 2026-12-14T21:30:00 (default: the machine's).",
                                       "time");
    const QCommandLineOption psDelay("ps-delay", "Seconds a portable-station command waits for the handset (default 0).", "seconds", "0");
    const QCommandLineOption modem("modem",
                                   "A modem in front of the PBX, whose dial ends with: connect, busy, no-carrier, no-dialtone, no-answer, "
                                   "voice, handset-in-use, ring, error, silent (never), or dead (a modem that answers nothing).",
                                   "answer");
    const QCommandLineOption modemDelay("modem-delay", "Milliseconds from a dial (after its comma pauses) to its answer (default 4000).", "ms",
                                        "4000");
    cli.addOptions({model, framing, country, version, rom, unlistedRom, selector, metadata, passwordFile, verbose, replyHeader, replyCheck, silentUnits,
                    shortGreetings, greetingDelay, smdr, psDelay, seed, pattern, startTime, failRead, failWrite, modem, modemDelay});
    cli.process(app);

    const std::optional<Model> m = modelOf(cli.value(model));
    if (!m) return fail(QStringLiteral("unknown model %1").arg(cli.value(model)));
    // Each conversion flag is checked further down, in one combined test for country, version and
    // selector.
    bool ok1 = false, ok2 = false, ok3 = false;
    const wxa::core::Identity identity{cli.value(country).toInt(&ok1), systemOf(*m), cli.value(version).toInt(&ok2)};
    int countrySelector = cli.value(selector).toInt(&ok3);
    bool ok4 = false;
    const int shortCount = cli.value(shortGreetings).toInt(&ok4);
    if (!ok4 || shortCount < 0) return fail(QStringLiteral("the count of short greetings is a number from 0"));
    bool ok5 = false;
    const qint64 greetingDelayMs = cli.value(greetingDelay).toLongLong(&ok5);
    if (!ok5 || greetingDelayMs < 0) return fail(QStringLiteral("the greeting's delay is a number of milliseconds from 0"));
    if (!ok1 || !ok2 || !ok3 || identity.country < 0 || identity.country > 5 || identity.version < 0 ||
        identity.version > 4 || countrySelector < 0 || countrySelector > 255)
        return fail(QStringLiteral("country, version or selector out of range"));
    // The program takes its country and version from the ROM code (and the
    // selector): they must name the block plan the memory is built from.
    const bool smallLine = *m == Model::Small593;
    // This runs even when --rom is given, so the refusal message can name the table's choice.
    const std::optional<RomChoice> tableRom = romFor(identity, smallLine, countrySelector);
    QString code = cli.value(rom);
    // Without --rom, the table's code is used. Its selector is also used unless --selector was
    // given, in which case the given selector was already the first one tried.
    if (!cli.isSet(rom)) {
        if (!tableRom)
            return fail(QStringLiteral("the ROM table has no release of country %1, version %2 for the %3")
                            .arg(identity.country)
                            .arg(identity.version)
                            .arg(cli.value(model)));
        code = tableRom->code;
        if (!cli.isSet(selector)) countrySelector = tableRom->selector;
    }
    // This also applies to a code from the table, though a code given with --rom is the usual
    // case.
    if (code.size() != 5) return fail(QStringLiteral("a ROM version code has five characters"));
    const wxa::blocks::PbxRelease release = wxa::blocks::pbxReleaseOf(code, countrySelector, wxa::blocks::UnknownRelease);
    // A release newer than the table, which the program cannot identify, is
    // played only when asked for by name.
    const bool playUnlisted = cli.isSet(unlistedRom) && cli.isSet(rom) && !release.known();
    // Example: ROM X with selector 2 is country 1, version 3, not country 0, version 4. The
    // table's own code for the wanted release is added when there is one.
    if (!playUnlisted && release != wxa::blocks::PbxRelease{identity.version, identity.country}) {
        QString message = release.known() ? QStringLiteral("ROM %1 with selector %2 is country %3, version %4")
                                                .arg(code)
                                                .arg(countrySelector)
                                                .arg(release.country)
                                                .arg(release.version)
                                          : QStringLiteral("ROM %1 is not in the ROM table").arg(code);
        message += QStringLiteral(", not country %1, version %2").arg(identity.country).arg(identity.version);
        if (tableRom) message += QStringLiteral(" (that is ROM %1 with selector %2)").arg(tableRom->code).arg(tableRom->selector);
        return fail(message);
    }

    PbxConfig config;
    config.model = *m;
    // Any value other than "normal" gives extended framing.
    config.extendedFraming = cli.value(framing) != QLatin1String("normal");
    config.password = passwordFrom(cli.value(passwordFile));
    config.identification = QStringLiteral("KELB %1 V1.00").arg(code);
    config.countrySelector = countrySelector;
    // Countries 0 and 1 use the twelve-hour clock.
    config.twelveHourClock = identity.country <= 1;
    if (cli.value(replyHeader) != QLatin1String("usual") && cli.value(replyHeader) != QLatin1String("foreign"))
        return fail(QStringLiteral("unknown reply header %1").arg(cli.value(replyHeader)));
    if (cli.value(replyCheck) != QLatin1String("sum") && cli.value(replyCheck) != QLatin1String("xor"))
        return fail(QStringLiteral("unknown reply check %1").arg(cli.value(replyCheck)));
    config.foreignReplyHeader = cli.value(replyHeader) == QLatin1String("foreign");
    config.replyCheck = cli.value(replyCheck) == QLatin1String("xor") ? ReplyCheck::Xor : ReplyCheck::Sum;
    config.silentForAbsentUnits = cli.isSet(silentUnits);
    config.greetingDelayMs = greetingDelayMs;
    // An empty password is refused whether it came from a missing variable, an empty file or a
    // file that could not be read.
    if (config.password.isEmpty()) return fail(QStringLiteral("no password: set PBXSIM_PASSWORD or --password-file"));

    bool seedOk = false;
    // toUInt refuses signs and non-digits, so a negative seed fails here.
    const quint32 seedValue = cli.value(seed).toUInt(&seedOk);
    if (!seedOk) return fail(QStringLiteral("the seed is a number from 0"));
    wxa::SystemClock clock;
    std::unique_ptr<Simulator> pbx;
    try {
        // With --pattern no seed is passed, and the image is filled with the fixed pattern.
        const std::optional<quint32> drawn = cli.isSet(pattern) ? std::nullopt : std::optional<quint32>(seedValue);
        pbx = std::make_unique<Simulator>(config, PbxImage::fromMetadata(cli.value(metadata), identity, drawn), clock);
    } catch (const wxa::Error& e) {
        // The image is read from the metadata database and can throw, for example when the
        // database cannot be read.
        return fail(e.description());
    }
    pbx->textFaults.shortGreetings = shortCount;
    if (cli.isSet(startTime)) {
        // This expects an ISO date and time. Anything that does not parse is refused, not ignored.
        const QDateTime from = QDateTime::fromString(cli.value(startTime), Qt::ISODate);
        if (!from.isValid()) return fail(QStringLiteral("the time is a date and time such as 2026-12-14T21:30:00"));
        pbx->setTime(from);
    }
    // Read faults key on command 1 and write faults on command 0. Each option may be repeated, and
    // a repeated block replaces the earlier fault. For example, "17:garble" plans a one-off bad
    // checksum on the first read of block 17, and "17" alone plans a refusal with code 2.
    for (const auto& [option, command] : {std::pair{&failRead, 1}, std::pair{&failWrite, 0}}) {
        for (const QString& spec : cli.values(*option)) {
            const QStringList parts = spec.split(QLatin1Char(':'));
            bool isNumber = false;
            const int block = parts.value(0).toInt(&isNumber);
            const bool garble = parts.value(1) == QLatin1String("garble");
            if (!isNumber || block < 0 || block > 255 || parts.size() > 2 || (parts.size() == 2 && !garble))
                return fail(QStringLiteral("a block fault is n or n:garble with n from 0 to 255"));
            pbx->blockFaults[{command, block}] = garble ? FaultSpec{Fault::BadChecksum} : FaultSpec{Fault::ErrorStatus, 2};
        }
    }
    std::unique_ptr<HayesModem> modemInFront;
    if (cli.isSet(modem)) {
        ModemConfig m;
        const std::optional<DialAnswer> answer = dialAnswerNamed(cli.value(modem));
        // "dead" is accepted even when it is not a dial answer name, and the dial answer then
        // falls back to Connect.
        m.dead = cli.value(modem) == QLatin1String("dead");
        if (!answer && !m.dead) return fail(QStringLiteral("unknown modem answer %1").arg(cli.value(modem)));
        m.dialAnswer = answer.value_or(DialAnswer::Connect);
        bool numeric = false;
        m.answerDelayMs = cli.value(modemDelay).toLongLong(&numeric);
        if (!numeric || m.answerDelayMs < 0) return fail(QStringLiteral("the modem's delay is a number of milliseconds from 0"));
        // The modem is given the PBX and forwards to it once connected, so the PBX must outlive
        // it.
        modemInFront = std::make_unique<HayesModem>(*pbx, clock, m);
    }
    // The terminal talks to the modem when there is one, otherwise straight to the PBX.
    PtyServer server(modemInFront ? static_cast<Peer&>(*modemInFront) : *pbx);
    QString error;
    const QString path = server.open(error);
    if (path.isEmpty()) return fail(QStringLiteral("no pseudo-terminal: %1").arg(error));

    // Fractional seconds are allowed: 1.5 gives 1500 ms. A value that does not parse gives 0. This
    // is set before the event loop, so it applies from the first frame.
    pbx->handsets.commandDelayMs = qint64(cli.value(psDelay).toDouble() * 1000);
    std::unique_ptr<SmdrPty> smdrPty;
    QString smdrPath;
    if (cli.isSet(smdr)) {
        // The interval is at least 10 ms, and a value that does not parse is also raised to 10.
        smdrPty = std::make_unique<SmdrPty>(qMax(10, cli.value(smdr).toInt()));
        smdrPath = smdrPty->open(error);
        if (smdrPath.isEmpty()) return fail(QStringLiteral("no pseudo-terminal for SMDR: %1").arg(error));
    }

    QTextStream out(stdout);
    // The main terminal's path is always the first line, and the SMDR path the second. endl
    // flushes, so a script reading the output gets each path at once.
    out << path << Qt::endl;
    if (smdrPty) out << smdrPath << Qt::endl;
    QTextStream(stderr) << "pbxsim: " << cli.value(model) << " (country " << identity.country << ", version "
                        << identity.version << ", ROM " << code << ") on " << path << Qt::endl;
    if (cli.isSet(verbose)) {
        auto* watch = new QTimer(&app);
        // seen and refused live in the lambda between calls, so each frame and each refusal is
        // printed once. Every 100 ms the timer prints only what is new since the last run.
        QObject::connect(watch, &QTimer::timeout, [&pbx, seen = qsizetype(0), refused = 0]() mutable {
            for (; seen < pbx->requests().size(); ++seen) {
                const Request& r = pbx->requests().at(seen);
                QTextStream(stderr) << "frame " << r.command << ' ' << r.body.toHex(' ') << Qt::endl;
            }
            for (; refused < pbx->wrongPasswords(); ++refused)
                QTextStream(stderr) << "access code refused (" << refused + 1 << " so far)" << Qt::endl;
        });
        watch->start(100);
    }
    // Serves until the process is stopped. Its exit status is the exit status of the event loop.
    return app.exec();
}
