#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>

namespace wxa::core {
struct BlockDefEntry;
}

namespace wxa::blocks {

// The blocks whose layout the record format does not describe, or whose
// values the forms see combined, have converters of their own. Each works
// on the block's values (item-major unless it fixes its own stride) and on
// the block's bytes, two per word, high byte first. A value a converter
// cannot write raises an error and nothing is cut to fit; an index the
// bytes or the definitions would take outside the block raises the
// subscript error naming the block and value.

// Classes of service (BlockNo 69): one word and three values per item, the
// classes A and B (1 to 8) and the selector (0 or 1).
void rawDataToCOS(core::BlockDefEntry& block, QByteArrayView bytes);
QByteArray cosToRawData(const core::BlockDefEntry& block);

// Least-cost-routing times (BlockNo 222 to 229): 112 bytes and 56 values per
// item, 28 entries of a time ("hh:mm AM/PM") and four digits.
void rawDataToLCRTime(core::BlockDefEntry& block, QByteArrayView bytes);
QByteArray lcrTimeToRawData(const core::BlockDefEntry& block);

// The time table (BlockNo 9): one word per entry, a flag ("0" or "1") and a
// time per entry; entries 15 on keep whole hours only.
void rawDataToTime(core::BlockDefEntry& block, QByteArrayView bytes);
QByteArray timeToRawData(const core::BlockDefEntry& block);

// ARS priorities (BlockNo 17): four bytes per six values, each of three
// bytes a pair of priorities 1 to 8 or an empty pair.
void rawDataToARSPr(core::BlockDefEntry& block, QByteArrayView bytes);
QByteArray arsPrToRawData(const core::BlockDefEntry& block);

// Line ringing (entry 45): the PBX keeps two lists of 24 flags (values 0-23
// and 24-47); the forms see value i as 0, 1 (list A) or 2 (list B).
void rawDataToLineRinger(core::BlockDefEntry& lineRinging);
void lineRingerToRawData(core::BlockDefEntry& lineRinging);

// Serial port settings (entry 65): the PBX keeps a switch in value 5 and the
// setting in value 9 of each item; the forms see the setting in value 5, 0
// when switched off.
void readRS232Info(core::BlockDefEntry& serialPorts);
void writeRS232Info(core::BlockDefEntry& serialPorts);

// The handset texts of entries 194 and 168, six characters each, one per
// item of entry 168.
QVector<QString> readHandsetInfo(const core::BlockDefEntry& handsets, const core::BlockDefEntry& handsetTypes);

// The status texts of the ISDN ports of entry 83 (at most 8) from entry 193.
QVector<QString> getISDNPortStatus(const core::BlockDefEntry& isdnPorts, const core::BlockDefEntry& portStatus);

// CLIP/COLP flags (entry 125 or 275) after a write of the block whose BlockNo
// is 126: flag i is "1" when value i of the written block is not empty.
void setCLIPCOLP(const core::BlockDefEntry& written, core::BlockDefEntry& flags);

// Voice-mail ports. The port flags of entry 53 from the port numbers of
// entry 52 (value 6j + 1, from 1); then every port flagged in entry 53 must
// be flagged in entry 22 as well. The block reads and writes between the
// steps belong to the per-block transfer.
void setVoiceMailPortFlags(const core::BlockDefEntry& assignments, core::BlockDefEntry& portFlags);
void forceVoiceMailPorts(const core::BlockDefEntry& portFlags, core::BlockDefEntry& ports);

}  // namespace wxa::blocks
