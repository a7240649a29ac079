#include "BlockReadWrite.h"

#include "BlockEntries.h"
#include "BlockTransport.h"
#include "CodecText.h"
#include "Converters.h"
#include "KeyWords.h"
#include "core/ErrorLog.h"
#include "core/Session.h"

#include <algorithm>

namespace wxa::blocks {

using namespace entry;

BlockReadWrite::BlockReadWrite(core::Session& session, BlockTransport& link) : s_(session), link_(link), images_(session) {}

// A block read with another: read and decoded every time, not marked done.
bool BlockReadWrite::readCompanion(int id) {
    current_ = id;
    QByteArray image;
    if (!link_.getBlockDATA(id, image)) return false;
    images_.codec().readRawDataToDB(s_.blockDefs, id, image, s_.log);
    return true;
}

bool BlockReadWrite::rawDataToDB(int id) {
    return core::logged(s_.log, QStringLiteral("RawDataToDB"), [&] {
        const qint32 n = s_.blockDefs.at(id).blockNo;
        // The key decoder turns one-touch keys into the numbers of the stores.
        if (isKeyBlock(n))
            for (int store : images_.oneTouchStoresOf(id)) {
                if (s_.blockDefs.at(store).transferred) continue;
                if (!readCompanion(store)) return false;
                s_.blockDefs.at(store).transferred = true;
            }
        QByteArray image;
        current_ = id;
        if (!link_.getBlockDATA(id, image)) return false;
        images_.decode(id, image);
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
    setVoiceMailPortFlags(b.at(VoiceMailPorts), b.at(VoiceMailJacks));
    id = VoiceMailJacks;
    if (!dbDataToRaw(id)) return false;
    id = JackUse;
    if (!rawDataToDB(JackUse)) return false;
    forceVoiceMailPorts(b.at(VoiceMailJacks), b.at(JackUse));
    image = images_.encode(JackUse, WriteJob::Form);
    return true;
}

bool BlockReadWrite::send(int id, const QByteArray& image) {
    current_ = id;
    if (!link_.setBlockDATA(id, image)) return false;
    sent_.push_back(id);
    return true;
}

// A command the PBX does not take leaves the block written but not in force:
// the write has failed (the link has reported it).
bool BlockReadWrite::followUp(int given) {
    if (given == 259 && !link_.sendCommand18()) return false;
    if (given == 34 && !link_.sendCommand19()) return false;
    return !(given == 21 && s_.sysModel.country.dnModeOption) || link_.sendCommand10();
}

std::vector<int> BlockReadWrite::writtenWith(int id) {
    const qint32 n = s_.blockDefs.at(id).blockNo;
    if (isKeyBlock(n)) return images_.oneTouchStoresOf(id);
    if (n == 52) return {VoiceMailJacks, JackUse};
    if (n == 126 && s_.pbx.version > 0) return {id == 126 ? ClipColpFlags : ClipColpFlagsOther};
    return {};
}

bool BlockReadWrite::dbDataToRaw(int& id, WriteJob job) {
    return core::logged(s_.log, QStringLiteral("DBDataToRaw"), [&] {
        const int given = id;
        current_ = id;
        core::BlockDefs& b = s_.blockDefs;
        const qint32 n = b.at(id).blockNo;
        QByteArray image;
        if (n == 22) {
            // The voice-mail jacks must stay set, whatever the rows say: without
            // them the block is not written.
            if (!rawDataToDB(VoiceMailJacks)) return false;
            const QVector<QString> fromRows = b.at(id).values;
            forceVoiceMailPorts(b.at(VoiceMailJacks), b.at(id));
            if (b.at(id).values != fromRows) forcedJackUse_ = true;
            current_ = id;
            image = images_.encode(id, job);
        } else if (n == 52) {
            image = images_.encode(id, job);
            if (!send(id, image) || !setVMPort(image, id)) return false;
        } else if (isKeyBlock(n)) {
            image = images_.encode(id, job);
            if (job == WriteJob::Form) {
                if (!send(id, image)) return false;
                // What the PBX now holds is the copy the next write compares with.
                s_.codec.buttonRawCopy.insert(id, rawDataToButton(id, b.at(id), image, b, s_.pbx.system, true));
                for (int store : images_.oneTouchStoresOf(given)) {
                    id = store;
                    if (!send(store, images_.encode(store, job))) return false;
                }
                id = current_ = given;
                return followUp(given);
            }
        } else if (n == 126 && s_.pbx.version > 0) {
            image = images_.encode(id, job);
            if (!send(id, image)) return false;
            const int flags = id == 126 ? ClipColpFlags : ClipColpFlagsOther;
            setCLIPCOLP(b.at(id), b.at(flags));
            id = current_ = flags;
            image = images_.encode(flags, job);
        } else {
            image = images_.encode(id, job);
        }
        if (!send(id, image)) return false;
        id = current_ = given;
        return followUp(given);
    });
}

}  // namespace wxa::blocks
