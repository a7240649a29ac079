#include "BlockReadWrite.h"

#include "BlockTransport.h"
#include "CodecText.h"
#include "Converters.h"
#include "KeyWords.h"
#include "core/ErrorLog.h"
#include "core/Session.h"

#include <algorithm>

namespace wxa::blocks {

namespace {

// Entries the routines name by their place in the block table.
constexpr int LineRinging = 45;
constexpr int SerialPorts = 65;
constexpr int VoiceMailJacks = 22;
constexpr int VoiceMailPorts = 53;
constexpr int IsdnPortStatus = 193;
constexpr int CellStationMaster = 107;
constexpr int HandsetVersions = 168;
constexpr int ClipColpFlags = 125;
constexpr int ClipColpFlagsOther = 275;

bool isLcrTimes(qint32 blockNo) { return blockNo >= 222 && blockNo <= 229; }

}  // namespace

BlockReadWrite::BlockReadWrite(core::Session& session, BlockTransport& link)
    : s_(session), link_(link), ports_(session.pbx, session.sysModel.maps), codec_(ports_) {}

std::vector<int> BlockReadWrite::oneTouchStoresOf(int id) const {
    const core::BlockDefEntry& keys = s_.blockDefs.at(id);
    std::vector<int> stores;
    for (int item = 0; item < keys.totalItems; ++item) {
        const int store = getOTBlockAndLOC(keys.blockNo, keys.dataItemNo, item, s_.pbx.system).store;
        if (std::find(stores.begin(), stores.end(), store) == stores.end()) stores.push_back(store);
    }
    return stores;
}

void BlockReadWrite::decodeImage(int id, QByteArrayView image) {
    core::BlockDefEntry& b = s_.blockDefs.at(id);
    const qint32 n = b.blockNo;
    if (n == 9) return rawDataToTime(b, image);
    if (n == 17) return rawDataToARSPr(b, image);
    if (n == 69) return rawDataToCOS(b, image);
    if (isLcrTimes(n)) return rawDataToLCRTime(b, image);
    if (isKeyBlock(n)) {
        b.values = rawDataToButton(id, b, image, s_.blockDefs, s_.pbx.system, false);
        s_.codec.buttonRawCopy.insert(id, rawDataToButton(id, b, image, s_.blockDefs, s_.pbx.system, true));
        return;
    }
    codec_.readRawDataToDB(s_.blockDefs, id, image, s_.log);
    if (n == 45) rawDataToLineRinger(s_.blockDefs.at(LineRinging));
    if (n == 65) readRS232Info(s_.blockDefs.at(SerialPorts));
}

QByteArray BlockReadWrite::encodeImage(int id, WriteJob job) {
    core::BlockDefEntry& b = s_.blockDefs.at(id);
    const qint32 n = b.blockNo;
    if (n == 9) return timeToRawData(b);
    if (n == 17) return arsPrToRawData(b);
    if (n == 69) return cosToRawData(b);
    if (isLcrTimes(n)) return lcrTimeToRawData(b);
    if (isKeyBlock(n)) {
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
    if (n == 45) lineRingerToRawData(s_.blockDefs.at(LineRinging));
    if (n == 65) writeRS232Info(s_.blockDefs.at(SerialPorts));
    return codec_.writeDBDataToRaw(s_.blockDefs, id, s_.log);
}

// A block read with another: read and decoded every time, not marked done.
bool BlockReadWrite::readCompanion(int id) {
    QByteArray image;
    if (!link_.getBlockDATA(id, image)) return false;
    codec_.readRawDataToDB(s_.blockDefs, id, image, s_.log);
    return true;
}

bool BlockReadWrite::rawDataToDB(int id) {
    return core::logged(s_.log, QStringLiteral("RawDataToDB"), [&] {
        const qint32 n = s_.blockDefs.at(id).blockNo;
        // The key decoder turns one-touch keys into the numbers of the stores.
        if (isKeyBlock(n))
            for (int store : oneTouchStoresOf(id)) {
                if (s_.blockDefs.at(store).transferred) continue;
                if (!readCompanion(store)) return false;
                s_.blockDefs.at(store).transferred = true;
            }
        QByteArray image;
        if (!link_.getBlockDATA(id, image)) return false;
        decodeImage(id, image);
        core::BlockDefs& b = s_.blockDefs;
        if (n == 83) {
            if (!readCompanion(IsdnPortStatus)) return false;
            s_.codec.isdnPortStatus = getISDNPortStatus(b.at(id), b.at(IsdnPortStatus));
        } else if (n == 101) {
            if (!readCompanion(CellStationMaster)) return false;
            const QVector<QString>& master = b.at(CellStationMaster).values;
            if (master.size() < 2) throw subscriptError(QStringLiteral("value 1 of BlockArrayID %1").arg(CellStationMaster));
            s_.codec.ccsmcsValue = int(numberOf(master[1]));
        } else if (n == 194) {
            if (!readCompanion(HandsetVersions)) return false;
            s_.codec.handsetInfo = readHandsetInfo(b.at(id), b.at(HandsetVersions));
        }
        return true;
    });
}

// After block 52: the voice-mail flags of 53 from its port assignments are
// written, and 22 is read back and every voice-mail jack set in it; the
// caller then writes 22 from image.
bool BlockReadWrite::setVMPort(QByteArray& image, int& id) {
    core::BlockDefs& b = s_.blockDefs;
    setVoiceMailPortFlags(b.at(52), b.at(VoiceMailPorts));
    id = VoiceMailPorts;
    if (!dbDataToRaw(id)) return false;
    id = VoiceMailJacks;
    if (!rawDataToDB(VoiceMailJacks)) return false;
    forceVoiceMailPorts(b.at(VoiceMailPorts), b.at(VoiceMailJacks));
    image = encodeImage(VoiceMailJacks, WriteJob::Form);
    return true;
}

void BlockReadWrite::followUp(int given) {
    if (given == 259)
        link_.sendCommand18();
    else if (given == 34)
        link_.sendCommand19();
    if (given == 21 && s_.sysModel.country.dnModeOption) link_.sendCommand10();
}

bool BlockReadWrite::dbDataToRaw(int& id, WriteJob job) {
    return core::logged(s_.log, QStringLiteral("DBDataToRaw"), [&] {
        const int given = id;
        core::BlockDefs& b = s_.blockDefs;
        const qint32 n = b.at(id).blockNo;
        QByteArray image;
        if (n == 22) {
            // The voice-mail jacks must stay set, whatever the rows say.
            if (rawDataToDB(VoiceMailPorts)) forceVoiceMailPorts(b.at(VoiceMailPorts), b.at(id));
            image = encodeImage(id, job);
        } else if (n == 52) {
            image = encodeImage(id, job);
            if (!link_.setBlockDATA(id, image) || !setVMPort(image, id)) return false;
        } else if (isKeyBlock(n)) {
            image = encodeImage(id, job);
            if (job == WriteJob::Form) {
                if (!link_.setBlockDATA(id, image)) return false;
                // What the PBX now holds is the copy the next write compares with.
                s_.codec.buttonRawCopy.insert(id, rawDataToButton(id, b.at(id), image, b, s_.pbx.system, true));
                for (int store : oneTouchStoresOf(given)) {
                    id = store;
                    if (!link_.setBlockDATA(store, encodeImage(store, job))) return false;
                }
                id = given;
                followUp(given);
                return true;
            }
        } else if (n == 126 && s_.pbx.version > 0) {
            image = encodeImage(id, job);
            if (!link_.setBlockDATA(id, image)) return false;
            const int flags = id == 126 ? ClipColpFlags : ClipColpFlagsOther;
            setCLIPCOLP(b.at(id), b.at(flags));
            id = flags;
            image = encodeImage(flags, job);
        } else {
            image = encodeImage(id, job);
        }
        if (!link_.setBlockDATA(id, image)) return false;
        id = given;
        followUp(given);
        return true;
    });
}

}  // namespace wxa::blocks
