// Fuzz target of the block codec: the record-format parser, the layout
// check, the decoder and the encoder over any format and any bytes, and the
// key-word and special converters over any bytes.
//
// Input: byte 0 chooses the mode and the block's flags, bytes 1 to 3 its
// TotalItems, ItemDataSize and SubItemNo; then (record-format mode) the
// format text up to a 0 byte; the rest are the block's bytes.
//
// Besides running clean under the sanitizers, a block whose layout check
// passes must encode to exactly TotalItems x ItemDataSize words and decode
// those bytes again without an error.

#include "blocks/BlockCodec.h"
#include "blocks/Converters.h"
#include "blocks/KeyWords.h"
#include "blocks/PortCodes.h"
#include "blocks/RecordFormat.h"
#include "core/BlockDefs.h"
#include "platform/Error.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

using namespace wxa;
using namespace wxa::blocks;

namespace {

core::BlockDefEntry blockOf(int blockNo, int items, int words, int values, bool rightToLeft) {
    core::BlockDefEntry b;
    b.blockNo = blockNo;
    b.totalItems = items;
    b.itemDataSize = words;
    b.subItemNo = values;
    b.rightToLeft = rightToLeft;
    b.values = QVector<QString>(qsizetype(items) * values);
    return b;
}

template <typename F>
bool survives(F&& step) {
    try {
        step();
        return true;
    } catch (const Error&) {
        return false;  // a refusal is a result, not a fault
    }
}

void recordFormat(quint8 flags, int items, int words, int values, QByteArrayView rest) {
    const qsizetype end = rest.indexOf('\0');
    const QString format = QString::fromLatin1(rest.first(end < 0 ? rest.size() : end));
    const QByteArrayView bytes = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
    const int blockNo = flags & 2 ? 7 : flags & 4 ? 112 : 1;
    const int id = flags & 8 ? 100 : 1;
    core::BlockDefEntry b = blockOf(blockNo, items, words, values, flags & 1);
    b.recordFormatDfn = format;
    const bool sound = checkBlockLayout(b).isEmpty();

    static PortLayouts ports(2);
    BlockCodec codec(ports);
    survives([&] { codec.decode(id, b, bytes); });
    QByteArray encoded;
    if (!survives([&] { encoded = codec.encode(id, b); }) || !sound) return;
    if (encoded.size() != qsizetype(items) * words * 2) abort();
    if (!survives([&] { codec.decode(id, b, encoded); })) abort();
}

void keyWords(quint8 flags, int items, int values, QByteArrayView bytes) {
    static auto blocks = std::make_unique<core::BlockDefs>();
    blocks->at(195).values = QVector<QString>(1600);
    blocks->at(207).values = QVector<QString>(800);
    for (int e = 0; e < 40; ++e) blocks->at(195).values[e * 37 % 1600] = QString::number(e);
    core::BlockDefEntry b = blockOf(76 + (flags & 7) % 5, items, values, values, false);
    b.dataItemNo = (flags >> 3) * 8;
    QVector<QString> preRead;
    survives([&] { preRead = rawDataToButton(b.blockNo, b, bytes, *blocks, 2, true); });
    survives([&] { b.values = rawDataToButton(b.blockNo, b, bytes, *blocks, 2, false); });
    survives([&] { buttonToRawData(b.blockNo, b, *blocks, KeyWriteContext{2, 1, preRead.isEmpty() ? nullptr : &preRead}); });
}

void converters(quint8 flags, int items, int words, int values, QByteArrayView bytes) {
    core::BlockDefEntry b = blockOf(1, items, words, values, false);
    core::BlockDefEntry other = blockOf(2, items, words, std::max(values, 1), false);
    switch (flags % 8) {
    case 0: survives([&] { rawDataToCOS(b, bytes); cosToRawData(b); }); break;
    case 1: survives([&] { rawDataToLCRTime(b, bytes); lcrTimeToRawData(b); }); break;
    case 2: survives([&] { rawDataToTime(b, bytes); timeToRawData(b); }); break;
    case 3: survives([&] { rawDataToARSPr(b, bytes); arsPrToRawData(b); }); break;
    case 4: {
        for (qsizetype i = 0; i < b.values.size(); ++i) b.values[i] = QString::number(i < bytes.size() ? quint8(bytes[i]) : 0);
        survives([&] { lineRingerToRawData(b); rawDataToLineRinger(b); });
        survives([&] { writeRS232Info(b); readRS232Info(b); });
        break;
    }
    case 5:
        for (qsizetype i = 0; i < b.values.size(); ++i) b.values[i] = QString::number(i < bytes.size() ? quint8(bytes[i]) % 12 : 0);
        survives([&] { getISDNPortStatus(b, other); });
        survives([&] { readHandsetInfo(b, other); });
        break;
    default:
        for (qsizetype i = 0; i < b.values.size(); ++i) b.values[i] = QString::number(i < bytes.size() ? quint8(bytes[i]) : 0);
        survives([&] { setCLIPCOLP(b, other); });
        survives([&] { setVoiceMailPortFlags(b, other); forceVoiceMailPorts(other, b); });
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const quint8 flags = data[0];
    const int items = 1 + data[1] % 8, words = data[2] % 32, values = data[3] % 64;
    const QByteArrayView rest(reinterpret_cast<const char*>(data) + 4, qsizetype(size) - 4);
    switch (flags >> 5) {
    case 6: keyWords(flags, items, std::max(values % 24, 1), rest); break;
    case 7: converters(flags, items, words, values, rest); break;
    default: recordFormat(flags, items, words, values, rest); break;
    }
    return 0;
}
