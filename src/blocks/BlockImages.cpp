/*
 * Converts one block of the session's block table between its PBX bytes and its values, choosing
 * the converter by the block's number. The time table, ARS priorities, classes of service, LCR
 * times and key blocks have converters of their own; every other block goes through the
 * record-format codec, which uses the site's port codes. Decoding a key block also stores a copy
 * of it in the session's codec state, and a later form write needs that copy.
 */
#include "BlockImages.h"

#include "BlockEntries.h"
#include "Converters.h"
#include "KeyWords.h"
#include "core/Session.h"

#include <algorithm>

namespace wxa::blocks {

namespace {

// BlockNo 222 to 229 inclusive: these eight blocks share the LCR time converters.
bool isLcrTimes(qint32 blockNo) { return blockNo >= 222 && blockNo <= 229; }

}  // namespace

// ports_ is declared before codec_, so it is built first; this matters because codec_ keeps a
// reference to it.
BlockImages::BlockImages(core::Session& session) : s_(session), ports_(session.pbx, session.sysModel.maps), codec_(ports_) {}

// Walks every item of the key block and keeps each store once, in the order first seen: items
// giving 195, 207, 195 yield {195, 207}.
std::vector<int> BlockImages::oneTouchStoresOf(int id) const {
    const core::BlockDefEntry& keys = s_.blockDefs.at(id);
    std::vector<int> stores;
    for (int item = 0; item < keys.totalItems; ++item) {
        const int store = getOTBlockAndLOC(keys.blockNo, keys.dataItemNo, item, s_.pbx.system).store;
        if (std::find(stores.begin(), stores.end(), store) == stores.end()) stores.push_back(store);
    }
    return stores;
}

void BlockImages::decode(int id, QByteArrayView image) {
    core::BlockDefEntry& b = s_.blockDefs.at(id);
    const qint32 n = b.blockNo;
    if (n == 9) return rawDataToTime(b, image);
    if (n == 17) return rawDataToARSPr(b, image);
    if (n == 69) return rawDataToCOS(b, image);
    if (isLcrTimes(n)) return rawDataToLCRTime(b, image);
    if (isKeyBlock(n)) {
        b.values = rawDataToButton(id, b, image, s_.blockDefs, s_.pbx.system, false);
        // The second decode, with the last argument true, keeps the one-touch keys as their
        // locations; a form write later looks up this copy.
        s_.codec.buttonRawCopy.insert(id, rawDataToButton(id, b, image, s_.blockDefs, s_.pbx.system, true));
        return;
    }
    codec_.readRawDataToDB(s_.blockDefs, id, image, s_.log);
    // Runs on the fixed entries 45 and 65 once the codec has filled them.
    if (n == 45) rawDataToLineRinger(s_.blockDefs.at(entry::LineRinging));
    if (n == 65) readRS232Info(s_.blockDefs.at(entry::SerialPorts));
}

QByteArray BlockImages::encode(int id, WriteJob job) {
    core::BlockDefEntry& b = s_.blockDefs.at(id);
    const qint32 n = b.blockNo;
    if (n == 9) return timeToRawData(b);
    if (n == 17) return arsPrToRawData(b);
    if (n == 69) return cosToRawData(b);
    if (isLcrTimes(n)) return lcrTimeToRawData(b);
    if (isKeyBlock(n)) {
        // A whole-site write leaves preRead null, so the key block files its one-touch numbers
        // afresh.
        KeyWriteContext context{s_.pbx.system, s_.pbx.version, nullptr};
        if (job == WriteJob::Form) {
            const auto copy = s_.codec.buttonRawCopy.constFind(id);
            if (copy == s_.codec.buttonRawCopy.cend())
                throw Error(err::InvalidArgument, QStringLiteral("Invalid procedure call or argument (the key block %1 is "
                                                                 "written before it was read)").arg(id));
            context.preRead = &*copy;
        }
        return buttonToRawData(id, b, s_.blockDefs, context);
    }
    // These run before the codec encodes, so the encoding sees the values they prepare.
    if (n == 45) lineRingerToRawData(s_.blockDefs.at(entry::LineRinging));
    if (n == 65) writeRS232Info(s_.blockDefs.at(entry::SerialPorts));
    return codec_.writeDBDataToRaw(s_.blockDefs, id, s_.log);
}

}  // namespace wxa::blocks
