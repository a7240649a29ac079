/*
 * Converts key blocks between their PBX words and the value texts of the forms. Each key is one
 * word: the high six bits of the first byte give its kind, and the low two bits and the second
 * byte carry its parameter; a value text is the kind as two digits followed by the parameter.
 * One-touch keys (kinds 2, 19 and 22) hold only a location in a one-touch store (entries 195 and
 * 207), whose texts are what the forms see, and getOTBlockAndLOC picks the store and its half for
 * each item. Words of unknown layout survive a round trip as kept-word texts, and errors are
 * raised again with the entry, block number and key prefixed.
 */
#include "KeyWords.h"

#include "CodecText.h"
#include "PortCodes.h"
#include "core/BlockDefs.h"
#include "platform/Error.h"
#include "platform/Text.h"

#include <array>

namespace wxa::blocks {

namespace {

constexpr int NoFunction = 99;
// A location is at most 799; the offset places it in the store, e.g. offset 800 with location 5 is
// store entry 805.
constexpr int HalfSize = 800;  // entries of one store half

// The one-touch kinds, whose parameter is a store text.
bool oneTouch(int kind) { return kind == 2 || kind == 19 || kind == 22; }

// The key a failure belongs to.
struct KeySite {
    int id;
    const core::BlockDefEntry& keys;
    // Still -1 while no item is being handled, in which case rethrow names only the entry and
    // block number.
    int item = -1;
    int key = -1;

    [[noreturn]] void rethrow(const Error& e) const {
        QString where = QStringLiteral("BlockArrayID %1 (BlockNo %2)").arg(id).arg(keys.blockNo);
        if (item >= 0) where += QStringLiteral(", item %1, key %2").arg(item).arg(key);
        throw Error(e.number(), QStringLiteral("%1: %2").arg(where, e.description()));
    }
};

// The store entry of a location in the half from offset on; a location
// outside the half or the store raises the subscript error.
qsizetype storeEntry(qint64 location, int offset, qsizetype storeSize) {
    if (location < 0 || location >= HalfSize || offset + location >= storeSize)
        throw subscriptError(QStringLiteral("location %1 outside its one-touch store half of entries from %2 (%3 entries)")
                                 .arg(location).arg(offset).arg(storeSize));
    return offset + location;
}

QString keptWord(quint8 b0, quint8 b1) {
    // A kept word is the mark followed by four uppercase hex digits, e.g. bytes 0x6C, 0x01 give
    // the mark plus "6C01".
    return KeptWordMark + QStringLiteral("%1").arg(b0 * 256 + b1, 4, 16, QLatin1Char('0')).toUpper();
}

Error badKey(const QString& text) {
    return Error(err::InvalidArgument, QStringLiteral("Invalid procedure call or argument (key value \"%1\")").arg(text.left(40)));
}

// The kind and parameter of a key value text (kind 99 for the empty text).
std::pair<int, QString> splitKey(const QString& text, bool oneTouchBlock) {
    if (text.isEmpty()) return {NoFunction, {}};
    // In the one-touch block a value is the bare store text: kept words pass as they are, and
    // anything else counts as kind 2.
    if (oneTouchBlock) return text.startsWith(KeptWordMark) ? std::pair{NoFunction, text} : std::pair{2, text};
    // Any other value must start with two ASCII digits, which give the kind.
    if (text.size() < 2 || !text[0].isDigit() || !text[1].isDigit() || text[0].unicode() > 127 || text[1].unicode() > 127)
        throw badKey(text);
    return {text.left(2).toInt(), text.mid(2)};
}

}  // namespace

QVector<QString> rawDataToButton(int blockArrayId, const core::BlockDefEntry& keys, QByteArrayView bytes,
                                 const core::BlockDefs& blocks, int pbxSystem, bool preRead) {
    KeySite site{blockArrayId, keys};
    QVector<QString> out;
    try {
        // No more words than the bytes hold: a short block fails at its end.
        out.resize(qsizetype(std::min<qint64>(qint64(std::max(keys.subItemNo, 0)) * std::max(keys.totalItems, 0), bytes.size() / 2 + 1)));
        const bool oneTouchBlock = keys.blockNo == 80;
        for (site.item = 0; site.item < keys.totalItems; ++site.item) {
            const OneTouchPlace place = getOTBlockAndLOC(keys.blockNo, keys.dataItemNo, site.item, pbxSystem);
            const QVector<QString>& store = blocks.at(place.store).values;
            for (site.key = 0; site.key < keys.subItemNo; ++site.key) {
                const qsizetype word = qsizetype(site.item) * keys.subItemNo + site.key;
                if (2 * word + 1 >= bytes.size())
                    throw subscriptError(QStringLiteral("word %1 of a block of %2 bytes").arg(word).arg(bytes.size()));
                const quint8 b0 = quint8(bytes[2 * word]), b1 = quint8(bytes[2 * word + 1]);
                int kind = b0 >> 2;
                const int hi2 = b0 & 3, lo = b1;
                // The ring digit 1-8 comes from bit 0 of the first byte and the top two bits of
                // the second; e.g. bytes 3 and 68 give m = 4 + 1 + 1 = 6 and line (68 & 63) + 1 =
                // 5, so the text is "00" + "056".
                const int m = (b0 & 1) * 4 + (lo >> 6) + 1;
                QString parameter;
                switch (kind) {
                case 0: parameter = text::format00((lo & 63) + 1) + QString::number(m); break;
                case 1: case 10: case 13: case 14: case 15: parameter = QLatin1Char('E') + QString::number(lo); break;
                case 2: case 19: case 22:
                    // Location 1023 (low bits 3 and 255) marks an empty one-touch key.
                    if (hi2 == 3 && lo == 255) {
                        kind = NoFunction;
                    } else {
                        const int location = hi2 * 256 + lo;
                        // A pre-read keeps the location number itself, which buttonToRawData later
                        // compares with; otherwise the store text is shown.
                        parameter = preRead ? QString::number(location) : store.at(storeEntry(location, place.offset, store.size()));
                    }
                    break;
                case 7: parameter = QString::number((lo & 7) + 1) + QString::number(m); break;
                case 8: parameter = QString::number(m); break;
                case 12: parameter = QString::number((lo & 31) + 1); break;
                case 20: parameter = QStringLiteral("%1%2").arg(lo, 3, 10, QLatin1Char('0')).arg(b0 & 1); break;
                case 23: {
                    // t is the group 1-32 spread over the low two bits of the first byte and the
                    // top three bits of the second; e.g. hi2 2 and lo 106 give v = 10 and t = 16 +
                    // 3 + 1 = 20, so the text is "10" + "20".
                    const int v = lo & 31, t = hi2 * 8 + (lo >> 5) + 1;
                    if (v <= 9) parameter = text::format00(v);
                    else if (v == 10) parameter = QStringLiteral("10") + text::format00(t);
                    else if (v == 11) parameter = QStringLiteral("11") + QString::number(t);
                    else kind = NoFunction, parameter = keptWord(b0, b1);
                    break;
                }
                // These kinds have no parameter, and their text is the two-digit kind alone.
                case 3: case 4: case 5: case 6: case 9: case 11: case 16: case 17: case 18: case 21: break;
                default: kind = NoFunction, parameter = keptWord(b0, b1);
                }
                const QString code = text::format00(kind);
                // The one-touch block shows the store text without its kind code, except in a
                // pre-read, which keeps the code and the location.
                out[word] = oneTouchBlock && !preRead ? parameter : code + parameter;
            }
        }
    } catch (const Error& e) {
        site.rethrow(e);
    }
    return out;
}

QByteArray buttonToRawData(int blockArrayId, const core::BlockDefEntry& keys, core::BlockDefs& blocks,
                           const KeyWriteContext& context) {
    KeySite site{blockArrayId, keys};
    QByteArray out;
    // The stores change only when the whole block is encoded.
    QVector<QString> first = blocks.at(195).values, second = blocks.at(207).values;
    try {
        const bool oneTouchBlock = keys.blockNo == 80;
        // One free-entry cursor per store half, so each search resumes where the last one in the
        // same half stopped.
        std::array<qint64, 3> searchFrom{0, 0, 0};  // store 195 from 0, from 800, store 207
        out.reserve(keys.values.size() * 2);
        for (site.item = 0; site.item < keys.totalItems; ++site.item) {
            const OneTouchPlace place = getOTBlockAndLOC(keys.blockNo, keys.dataItemNo, site.item, context.pbxSystem);
            QVector<QString>& store = place.store == 207 ? second : first;
            qint64& search = searchFrom[place.store == 207 ? 2 : place.offset == 0 ? 0 : 1];
            for (site.key = 0; site.key < keys.subItemNo; ++site.key) {
                const qsizetype index = qsizetype(site.item) * keys.subItemNo + site.key;
                if (index >= keys.values.size()) throw subscriptError(QStringLiteral("value %1 of the key block").arg(index));
                const QString& text = keys.values[index];
                auto [kind, parameter] = splitKey(text, oneTouchBlock);
                if (oneTouch(kind) && parameter.isEmpty()) kind = NoFunction;
                // Before PBX version 1 kind 23 is written as an empty key.
                if (kind == 23 && context.pbxVersion == 0) kind = NoFunction, parameter.clear();

                qint64 location = -1;
                if (context.preRead) {
                    if (index >= context.preRead->size()) throw subscriptError(QStringLiteral("value %1 of the pre-read copy").arg(index));
                    const QString& before = context.preRead->at(index);
                    const int oldKind = before.size() >= 2 && before[0].isDigit() && before[1].isDigit() ? before.left(2).toInt() : NoFunction;
                    // A key that was one-touch before keeps its location when it stays one-touch,
                    // and its store text is replaced; otherwise the entry is emptied and the
                    // cursor moves back so the freed entry can be reused.
                    if (oneTouch(oldKind)) {
                        const qint64 oldLocation = numberOf(before.mid(2));
                        const qsizetype entry = storeEntry(oldLocation, place.offset, store.size());
                        if (oneTouch(kind)) {
                            store[entry] = parameter;
                            location = oldLocation;
                        } else {
                            store[entry].clear();
                            search = std::min(search, oldLocation);
                        }
                    }
                }

                // Keys without a parameter are written with all ten low bits set, e.g. kind 5
                // gives bytes 0x17, 0xFF.
                int hi2 = 3, lo = 255;
                auto ring = [&](const QString& digit) { return inRange(numberOf(digit), 1, 8, "ring digit"); };
                switch (kind) {
                case NoFunction:
                    if (parameter.startsWith(KeptWordMark)) {
                        bool ok = false;
                        // The mark is taken as one character: the text must be exactly five long,
                        // with four hex digits after the mark.
                        const uint word = parameter.mid(1).toUInt(&ok, 16);
                        if (!ok || parameter.size() != 5) throw badKey(text);
                        out.append(char(word >> 8)).append(char(word & 0xFF));
                        continue;
                    }
                    if (!parameter.isEmpty()) throw badKey(text);
                    // An empty key goes out as kind 2 with location 1023, which rawDataToButton
                    // reads back as no function.
                    kind = 2;  // no function: a one-touch key without a location
                    break;
                case 0: {
                    const qint64 m = ring(parameter.right(1));
                    // Reverses the decoding: e.g. line "05" with ring 6 gives hi2 = 5/4 + 2 = 3
                    // and lo = 64 + 4 = 68.
                    hi2 = int((m - 1) / 4 + 2);
                    lo = int(((m - 1) % 4) * 64 + inRange(numberOf(parameter.left(2)), 1, 64, "line") - 1);
                    break;
                }
                // The parameter's leading 'E' is skipped, and the port must be 0-255.
                case 1: case 10: case 13: case 14: case 15: lo = int(inRange(numberOf(parameter.mid(1)), 0, 255, "port")); break;
                case 2: case 19: case 22:
                    if (location < 0) {
                        // The last usable entry is the lower of the half's end and the store's
                        // end; e.g. a store of 1000 with offset 800 gives 199.
                        const qint64 last = std::min<qint64>(HalfSize, store.size() - place.offset) - 1;
                        qint64 free = search;
                        while (free <= last && !store[place.offset + free].isEmpty()) ++free;
                        if (free > last)
                            throw Error(err::Overflow, QStringLiteral("Overflow (one-touch store %1 has no free entry from %2 "
                                                                      "for \"%3\")").arg(place.store).arg(place.offset).arg(parameter.left(40)));
                        store[place.offset + free] = parameter;
                        // The cursor stays on the entry just filled, which is no longer empty, so
                        // the next search starts past it.
                        location = search = free;
                    }
                    hi2 = int(location / 256), lo = int(location % 256);
                    break;
                case 3: case 4: case 5: case 6: case 9: case 11: case 16: case 17: case 18: case 21: break;
                case 7: {
                    const qint64 m = ring(parameter.right(1));
                    hi2 = int((m - 1) / 4 + 2);
                    lo = int(((m - 1) % 4) * 64 + 56 + inRange(numberOf(parameter.left(1)), 1, 8, "digit") - 1);
                    break;
                }
                case 8: {
                    const qint64 m = ring(parameter.right(1));
                    hi2 = int((m - 1) / 4 + 2);
                    lo = int(((m - 1) % 4) * 64 + 63);
                    break;
                }
                case 12:
                    // Groups 1-32; a key without its group (as editors of version 0 keep it) keeps its old word.
                    lo = int((parameter.isEmpty() ? 0 : inRange(numberOf(parameter), 1, 32, "hunting group")) + 223);
                    break;
                case 20:
                    lo = int(inRange(numberOf(parameter.left(3)), 0, 255, "phantom"));
                    hi2 = int(inRange(numberOf(parameter.mid(3)), 0, 1, "ring flag"));
                    break;
                case 23: {
                    const qint64 b = numberOf(parameter.left(2));
                    if (b >= 0 && b <= 9) {
                        // Digits 0-9 keep hi2 at 3 and go into lo as 224 to 233, whose low five
                        // bits give the digit back.
                        lo = int(224 + b);
                    } else if (b == 10 || b == 11) {
                        const qint64 t = inRange(numberOf(parameter.mid(2)), 1, 32, "group");
                        // e.g. group 20 with kind "10" gives hi2 = 19/8 = 2 and lo = 3 * 32 + 10 =
                        // 106.
                        hi2 = int((t - 1) / 8), lo = int(((t - 1) % 8) * 32 + b);
                    } else {
                        throw badKey(text);
                    }
                    break;
                }
                default: throw badKey(text);
                }
                // The first byte is kind * 4 + hi2 and the second byte is lo.
                out.append(char(kind * 4 + hi2)).append(char(lo));
            }
        }
    } catch (const Error& e) {
        site.rethrow(e);
    }
    // Only reached when every key encoded; the edited stores then replace the stored ones
    // together.
    blocks.at(195).values = first;
    blocks.at(207).values = second;
    return out;
}

}  // namespace wxa::blocks
