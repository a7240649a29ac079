#pragma once

// A site on its template and a simulated PBX of the same identity (the
// large model's unless told) on the in-process line, with the block
// transfers of the forms over the link between them. The PBX's memory is the
// fill pattern, or drawn from a seed.

#include "LinkRig.h"
#include "SiteFixture.h"
#include "blocks/BlockReadWrite.h"
#include "blocks/FormTransfer.h"

namespace wxa::test {

struct SiteRig {
    const core::Identity id;
    Site site;
    core::Session& s;
    pbxsim::Simulator pbx;
    pbxsim::SimTransport line;
    link::Link link;
    blocks::BlockReadWrite io;
    blocks::FormTransfer form;

    // The line runs at the given speed (0: no line time).
    SiteRig(Templates& templates, const pbxsim::PbxConfig& config, const core::Identity& identity = {0, 2, 4},
            std::optional<quint32> seed = std::nullopt, int speed = 0)
        : id(identity),
          site(templates, id),
          s(*site.s),
          pbx(config, LinkRig::imageOf(id, config.model, seed), site.env.clock),
          line(pbx, site.env.clock, speed),
          link(s, line),
          io(s, link),
          form(s, io) {}

    // Logs in, loads the PBX's block table as the connection does, and is
    // on line.
    link::LoginResult logIn() {
        const link::LoginResult r = link.loginMorvalex(QString::fromLatin1(Password), {});
        if (r != link::LoginResult::LoginOK) return r;
        s.blockDefs.loadBlockDef(*s.metaDB, s.pbx);
        s.onLine = true;
        return r;
    }

    QString commLog() const { return commLogOf(site.env); }

    // The bytes of a block table entry in the PBX's memory, and its values.
    QByteArray pbxBytes(int entry) {
        const core::BlockDefEntry& e = s.blockDefs.at(entry);
        return pbx.image().bytes(e.blockNo, e.dataItemNo, e.dataOffset, e.totalItems * e.itemDataSize);
    }
    QVector<QString> pbxValues(int entry) {
        io.images().decode(entry, pbxBytes(entry));
        return s.blockDefs.at(entry).values;
    }
    // Puts the entry's values into the PBX's memory, as at the PBX itself.
    void putIntoPbx(int entry) {
        const core::BlockDefEntry& e = s.blockDefs.at(entry);
        pbx.image().write(e.blockNo, e.dataItemNo, e.dataOffset, io.images().encode(entry, blocks::WriteJob::WholeSite));
    }
};

}  // namespace wxa::test
