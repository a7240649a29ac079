/*
 * Identifies the connected PBX: getDBType takes the system from the log-in's model token, then
 * reads the country-selection pseudo block and the system identification, and maps the ROM code
 * and selector to a version and country. The system must be set before readPseudoBlock, which
 * decodes with that system's port layouts. A failed read or an unknown release leaves
 * pbxIdentified false and shows a stop box. A known country that differs from the open site's
 * shows another.
 */
#include "Link.h"
#include "blocks/BlockCodec.h"
#include "blocks/BlockEntries.h"
#include "blocks/PortCodes.h"
#include "blocks/RomVersions.h"
#include "core/BlockDefs.h"
#include "core/Messages.h"
#include "core/Session.h"

namespace wxa::link {

bool Link::readPseudoBlock(int& countrySelector) {
    const int id = blocks::entry::CountrySelection;
    core::BlockDefEntry& e = session_.blockDefs.at(id);
    // The entry is rewritten as the pseudo block first, so the decode below reads the image by
    // that definition.
    blocks::definePseudoBlock192(e);
    QByteArray image;
    if (!getBlockDATA(id, image)) return false;
    const blocks::PortLayouts ports(session_.pbx.system);
    blocks::BlockCodec(ports).decode(id, e, image);
    countrySelector = blocks::countrySelectorOf(e);
    return true;
}

namespace {
// A stop box of two lines.
void stop(core::Session& s, int line1, int line2, int title) {
    s.prompts.message(core::Msg(s.lang).stop().text(line1).cr().text(line2).title(title).build());
}
}  // namespace

void Link::tellIdentity() { stop(session_, text::PbxUnknown, text::PbxUnknown2, text::PbxUnknownTitle); }

void Link::getDBType() {
    core::logged(session_.log, QStringLiteral("GetDBType"), [&] {
        core::Identity& pbx = session_.pbx;
        pbx.system = blocks::pbxSystemOfToken(systemToken);
        // Cleared so a failed detection keeps nothing from an earlier one.
        session_.romVersion.clear();
        pbxIdentified = false;
        // A slave that answers alone is asked as the slave.
        const int unit = systemToken == QLatin1String("7741S") ? 1 : 0;
        int selector = 0;
        QString identification;
        if (readPseudoBlock(selector) && getSystemID(unit, identification)) {
            session_.romVersion = blocks::romCodeOf(identification);
            const blocks::PbxRelease release =
                blocks::pbxReleaseOf(session_.romVersion, selector, blocks::UnknownRelease);
            // An unknown release keeps the old version and country and leaves pbxIdentified false.
            if (release.known()) {
                pbx.version = release.version;
                pbx.country = release.country;
                pbxIdentified = true;
            }
        }
        if (!pbxIdentified)
            tellIdentity();
        else if (session_.siteDBOpen && pbx.country != session_.site.country)  // with no site open, no site differs
            stop(session_, text::CountryMismatch, text::CountryMismatch2, text::CountryMismatchTitle);
    });
}

}  // namespace wxa::link
