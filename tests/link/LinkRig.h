#pragma once

// The link tests' rig: a session on the shipped metadata, a simulated PBX on
// the in-process line with the test clock, and the link between them.

#include "SimTransport.h"
#include "Simulator.h"
#include "TestEnv.h"
#include "blocks/SiteTransfer.h"
#include "core/BlockDefs.h"
#include "link/Link.h"

#include <QDir>
#include <QFile>

namespace wxa::test {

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

// The country and version a ROM code and country selector make a PBX, for
// every pair the ROM table knows: the identities of the block plan.
struct Release {
    const char* small;  // the ROM code of the small model's line
    const char* large;
    int selector;
    int country;
    int version;
};
inline constexpr Release Releases[] = {
    {"593AA", "741AB", 0, 0, 0}, {"593AC", "741AC", 0, 0, 3}, {"593AD", "741AD", 0, 0, 4}, {"593BA", "741BB", 0, 1, 1},
    {"593BC", "741BC", 0, 1, 2}, {"593BD", "741BD", 0, 1, 3}, {"593CA", "741CA", 0, 2, 1}, {"593DB", "741DB", 0, 2, 2},
    {"593DC", "741DC", 0, 2, 3}, {"593CC", "741CC", 3, 3, 1}, {"593DB", "741DB", 3, 3, 2}, {"593DC", "741DC", 3, 3, 3},
    {"593CC", "741CC", 1, 4, 1}, {"593DB", "741DB", 1, 4, 2}, {"593DC", "741DC", 1, 4, 3}, {"593CB", "741CB", 0, 5, 1},
    {"593DB", "741DB", 2, 5, 2}, {"593DC", "741DC", 2, 5, 3},
};

// The communication error log of the data folder, "" while there is none.
inline QString commLogOf(const TestEnv& env) {
    QFile f(QDir(env.dataDir.path()).filePath(link::CommErrFile));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The blocks stored whole in AABlockData as a PBX holds them by default,
// their built-in texts: the last dial field of 58 holds the digit 0, the
// handset records a PIN.
inline void defaultBlockTexts(core::BlockDefs& b) {
    for (int n : {48, 57, 58, 86, 102, 103, 104, 105, 111, 125}) {
        core::BlockDefEntry& e = b.at(n);
        if (e.blockNo > 0) e.values = blocks::splitBlockText(n, QStringLiteral("0"), int(e.values.size()), blocks::DefaultPin);
    }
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
    }

    static pbxsim::PbxImage imageOf(core::Identity id, pbxsim::Model model, std::optional<quint32> seed = std::nullopt) {
        id.system = pbxsim::systemOf(model);
        return pbxsim::PbxImage::fromMetadata(QDir(TestEnv::builtProgramDir()).filePath(files::Metadata), id, seed);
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

    QString commLog() const { return commLogOf(env); }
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
