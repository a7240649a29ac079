#include "SystemDetection.h"

#include "Link.h"
#include "core/BlockDefs.h"
#include "core/Messages.h"
#include "core/Session.h"

namespace wxa::link {

void definePseudoBlock(core::BlockDefEntry& e) {
    e.blockNo = PseudoBlockId;
    e.dataSize = 2;
    e.totalItems = 1;
    e.itemDataSize = 2;
    e.subItemNo = 5;
    e.recordFormatDfn = PseudoBlockFormat;
    e.values = QVector<QString>(5);
}

int pbxSystemOfToken(const QString& token) {
    if (token == QLatin1String("593")) return 1;
    if (token == QLatin1String("7741S")) return 3;
    if (token == QLatin1String("7741MS")) return 4;
    return 2;
}

QString romCodeOf(const QString& identification) { return identification.mid(5, 5); }

bool Link::readPseudoBlock(int& countrySelector) {
    core::BlockDefEntry& e = session_.blockDefs.at(PseudoBlockId);
    definePseudoBlock(e);
    QByteArray image;
    if (!getBlockDATA(PseudoBlockId, image) || !codec.decodeBlock || !codec.decodeBlock(e, image)) return false;
    bool numeric = false;
    const int selector = e.values.value(1).toInt(&numeric);
    if (!numeric || selector < 0 || selector > 255) return false;
    countrySelector = selector;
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
        pbx.system = pbxSystemOfToken(systemToken);
        session_.romVersion.clear();
        pbxIdentified = false;
        // A slave that answers alone is asked as the slave.
        const int unit = systemToken == QLatin1String("7741S") ? 1 : 0;
        int selector = 0;
        QString identification;
        if (readPseudoBlock(selector) && getSystemID(unit, identification)) {
            session_.romVersion = romCodeOf(identification);
            const PbxRelease release = codec.releaseOf ? codec.releaseOf(session_.romVersion, selector) : PbxRelease{};
            if (release.known()) {
                pbx.version = release.version;
                pbx.country = release.country;
                pbxIdentified = true;
            }
        }
        if (!pbxIdentified)
            tellIdentity();
        else if (pbx.country != session_.site.country)
            stop(session_, text::CountryMismatch, text::CountryMismatch2, text::CountryMismatchTitle);
    });
}

}  // namespace wxa::link
