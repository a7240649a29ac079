#pragma once

// What the link benchmarks share: a session on the shipped metadata with a
// data folder of its own, and the simulator of a large-model PBX (master,
// country 0, version 4, extended framing) on the in-process line, which
// paces every byte at the given speed in real time. Its memory is drawn from
// a fixed seed: contents a PBX could hold, the same in every run.

#include "SimTransport.h"
#include "Simulator.h"
#include "blocks/TransferEstimates.h"
#include "core/Session.h"
#include "link/Link.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Prompts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace wxa::bench {

inline Paths benchPaths(const QTemporaryDir& data) {
    Paths paths;
    paths.programDir = qEnvironmentVariable("WXA_PROGRAM_DIR", QStringLiteral(WXA_PROGRAM_DIR));
    paths.dataDir = data.path();
    return paths;
}

inline pbxsim::PbxConfig benchConfig() {
    pbxsim::PbxConfig config;
    config.password = "bench";
    return config;
}

struct SimulatedPbx {
    explicit SimulatedPbx(int speed)
        : session(benchPaths(data), prompts, clock),
          pbx(benchConfig(), pbxsim::PbxImage::fromMetadata(session.paths.metadataPath(), identity, 1), clock),
          line(pbx, clock, speed),
          link(session, line) {
        session.metaDB = Database::open(session.paths.metadataPath(), Database::Mode::ReadOnly);
        session.lang.loadResources(*session.metaDB, session.log);
    }

    // Logs in and loads the PBX's block table as a connection does; false,
    // said on the error stream, when the PBX refused.
    bool logIn() {
        if (link.loginMorvalex(QString::fromLatin1(benchConfig().password), {}) != link::LoginResult::LoginOK) {
            QTextStream(stderr) << "the simulated PBX refused the log-in\n";
            return false;
        }
        session.blockDefs.loadBlockDef(*session.metaDB, session.pbx);
        session.onLine = true;
        return true;
    }

    // The working copy: the shipped template, which is a site of the PBX's
    // identity.
    void openTemplateSite() {
        const QString site = session.paths.data(files::WorkingCopy);
        QFile::copy(session.paths.program(files::Template), site);
        QFile(site).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        session.site = identity;
        session.fieldDefs.initialise(*session.metaDB, session.site, session.valueLists, session.lang, session.log, session.clock);
        session.lookups.loadParLayFormTag(*session.metaDB);
        session.sysModel.country.initialiseForCountry(session);
        session.siteDB = Database::open(site, Database::Mode::WorkingCopy);
    }

    // The template site open, logged in and the link measured, as a
    // connection leaves the program; false when the PBX refused.
    bool connectWithSite() {
        openTemplateSite();
        if (!logIn()) return false;
        blocks::measureLinkSpeed(session, link);
        return true;
    }

    const core::Identity identity{0, 2, 4};
    QTemporaryDir data;
    ScriptedPrompts prompts;
    SystemClock clock;
    core::Session session;
    pbxsim::Simulator pbx;
    pbxsim::SimTransport line;
    link::Link link;
};

}  // namespace wxa::bench
