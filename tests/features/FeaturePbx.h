#pragma once

// A feature-test site on line to a simulated PBX of its identity, on the
// in-process line, with the transfer jobs the windows run their reads and
// writes through.

#include "FeatureFixtures.h"
#include "LinkRig.h"
#include "online/ProgressWindow.h"

#include <QTest>

namespace wxa::test {

struct SitePbx {
    std::unique_ptr<pbxsim::Simulator> pbx;
    std::unique_ptr<pbxsim::SimTransport> line;
    std::unique_ptr<link::Link> link;
    std::unique_ptr<online::TransferJobs> jobs;

    // Logs in to a PBX whose ROM code tells the site's country and version,
    // its memory that of the site's identity (drawn from the seed, if
    // given), and works on line in Interactive mode.
    void connect(FeatureSite& site, const core::Identity& id, const QString& rom,
                 std::optional<quint32> seed = std::nullopt) {
        core::Session& s = *site.s;
        pbx = std::make_unique<pbxsim::Simulator>(pbxConfig(pbxsim::Model::Master, true, rom),
                                                  LinkRig::imageOf(id, pbxsim::Model::Master, seed), site.env.clock);
        line = std::make_unique<pbxsim::SimTransport>(*pbx, site.env.clock, 0);
        link = std::make_unique<link::Link>(s, *line);
        QCOMPARE(link->loginMorvalex(QString::fromLatin1(Password), {}), link::LoginResult::LoginOK);
        s.blockDefs.loadBlockDef(*s.metaDB, s.pbx);
        s.onLine = s.interactiveMode = true;
        jobs = std::make_unique<online::TransferJobs>(s, *link);
        s.transferRunner = jobs.get();
    }

    // The site's windows first, then the link, then the site.
    void close(std::unique_ptr<FeatureSite>& site) {
        if (site) {
            for (const QPointer<QWidget>& w : site->windows) delete w.data();
            site->windows.clear();
        }
        jobs.reset();
        link.reset();
        line.reset();
        pbx.reset();
        site.reset();
    }
};

}  // namespace wxa::test
