#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>

namespace wxa::core {
struct BlockDefEntry;
class BlockDefs;
}

namespace wxa::blocks {

// The key words of the key blocks (BlockNo 76 to 80): one 16-bit word per
// key, SubItemNo keys per item. A key value text is the kind as two digits
// and its parameter ("00055", "01E12", "0216"); "99" is a key without a
// function. Block 80 holds one-touch numbers only: its values are the
// parameters alone. One-touch keys (kinds 2, 19 and 22) keep their number
// in a one-touch store, block table entry 195 or 207 (getOTBlockAndLOC),
// and the word holds its location there.
//
// A word whose kind (or kind-23 function) this program does not know reads
// as "99~" and the word in four hexadecimal digits ("~" alone in block 80):
// a key without a function to the editors, which the encoder writes back
// as the very same word unless the key was changed.
inline constexpr QChar KeptWordMark = QLatin1Char('~');

// Decodes the words of a key block into key value texts, item-major. With
// preRead the one-touch keys give their location instead of the number
// (and block 80's values keep their kind), the form in which the encoder
// compares with what the PBX holds. A location outside its store half
// raises the subscript error naming the block, item and key.
QVector<QString> rawDataToButton(int blockArrayId, const core::BlockDefEntry& keys, QByteArrayView bytes,
                                 const core::BlockDefs& blocks, int pbxSystem, bool preRead);

struct KeyWriteContext {
    int pbxSystem = 2;
    int pbxVersion = 0;
    // The pre-read copy of the same block (rawDataToButton with preRead);
    // none in a whole-site write, which places every one-touch number afresh
    // in stores emptied before.
    const QVector<QString>* preRead = nullptr;
};

// Encodes the block's values into its key words and files the one-touch
// numbers in their stores. A key that stays a one-touch key keeps its
// location; one that stops being one frees it, so that a later key can take
// it. A value outside the key value texts, or a new one-touch number for a
// store half without a free entry, raises an error naming the block, item
// and key, and then no store is changed.
QByteArray buttonToRawData(int blockArrayId, const core::BlockDefEntry& keys, core::BlockDefs& blocks,
                           const KeyWriteContext& context);

}  // namespace wxa::blocks
