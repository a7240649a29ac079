#pragma once

// The link tests' rig: a session on the shipped metadata, a simulated PBX on
// the in-process line with the test clock, and the link between them.

#include "SimTransport.h"
#include "Simulator.h"
#include "TestEnv.h"
#include "core/BlockDefs.h"
#include "link/Link.h"

#include <QDir>
#include <QFile>
#include <QMap>

namespace wxa::test {

// A stand-in for the block codec in system detection, which knows only what
// these tests need: the identification pseudo block's one format, and a few
// ROM version codes.
inline link::DetectionCodec fakeDetectionCodec() {
    link::DetectionCodec c;
    c.decodeBlock = [](core::BlockDefEntry& e, const QByteArray& image) {
        if (e.recordFormatDfn != link::PseudoBlockFormat || image.size() != 4 || e.values.size() != 5) return false;
        const auto b = [&image](int i) { return static_cast<quint8>(image.at(i)); };
        // T06 T06: two bytes; S8 S4: twelve bits skipped; D002 D001 D001.
        e.values = {QString::number(b(0)), QString::number(b(1)), QString::number((b(3) >> 2) & 3),
                    QString::number((b(3) >> 1) & 1), QString::number(b(3) & 1)};
        return true;
    };
    c.releaseOf = [](const QString& code, int selector) {
        static const QMap<QString, link::PbxRelease> fixed{
            {"741AD", {4, 0}}, {"593AD", {4, 0}}, {"741AC", {3, 0}}, {"741BC", {2, 1}}};
        if (fixed.contains(code)) return fixed.value(code);
        static const int bySelector[] = {2, 4, 5, 3};
        if (code == QLatin1String("741DB")) return link::PbxRelease{2, selector <= 3 ? bySelector[selector] : -1};
        return link::PbxRelease{};
    };
    return c;
}

inline const QByteArray Password = "kelb-4711";

// A simulated PBX of the model and framing that reports the ROM code.
inline pbxsim::PbxConfig pbxConfig(pbxsim::Model model, bool extended, const QString& rom = QStringLiteral("741AD"),
                                   int selector = 0) {
    pbxsim::PbxConfig c;
    c.password = Password;
    c.model = model;
    c.extendedFraming = extended;
    c.identification = QStringLiteral("KELB %1 V1.00").arg(rom);
    c.countrySelector = selector;
    return c;
}

struct LinkRig {
    // The PBX's memory comes from the block plan of the image identity on
    // the configured model; the line runs at the given speed (0: no line
    // time).
    explicit LinkRig(pbxsim::PbxConfig config = pbxConfig(pbxsim::Model::Master, true),
                     const core::Identity& image = {0, 2, 4}, int speed = 0)
        : session(env.session()),
          pbx(config, imageOf(image, config.model), env.clock),
          line(pbx, env.clock, speed),
          link(*session, line) {
        session->metaDB = Database::open(session->paths.metadataPath(), Database::Mode::ReadOnly);
        session->lang.loadResources(*session->metaDB, session->log);
        link.codec = fakeDetectionCodec();
    }

    static pbxsim::PbxImage imageOf(core::Identity id, pbxsim::Model model) {
        id.system = pbxsim::systemOf(model);
        return pbxsim::PbxImage::fromMetadata(QDir(TestEnv::builtProgramDir()).filePath(files::Metadata), id);
    }

    // Logs in with the PBX's password, loads the PBX's block table as the
    // connection does, and is on line.
    link::LoginResult logIn(const QString& password = QString::fromLatin1(Password)) {
        const link::LoginResult r = link.loginMorvalex(password, {});
        if (r == link::LoginResult::LoginOK) {
            session->blockDefs.loadBlockDef(*session->metaDB, session->pbx);
            session->onLine = true;
        }
        return r;
    }

    qint64 elapsedMs() const { return env.clock.monotonicMs(); }

    QString commLog() const {
        QFile f(QDir(env.dataDir.path()).filePath(link::CommErrFile));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QString errorLog() const {
        QFile f(QDir(env.dataDir.path()).filePath(files::ErrorLog));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    TestEnv env;
    std::unique_ptr<core::Session> session;
    pbxsim::Simulator pbx;
    pbxsim::SimTransport line;
    link::Link link;
};

}  // namespace wxa::test
