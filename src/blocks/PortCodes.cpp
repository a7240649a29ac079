/*
 * Converts two-byte PBX port codes to and from the port texts the tables hold, and picks the
 * one-touch store for key records. PortLayouts unpacks a code into kind, group, slot, position and
 * sub, and gives each kind its own letter and numbering; extNoToPhyNo packs those fields back.
 * SitePortCodes builds a PortLayouts for the session's current system on each call, and resolves
 * "V" keys through the numbering maps before that.
 */
#include "PortCodes.h"

#include "CodecText.h"
#include "core/Identity.h"
#include "core/NumberMaps.h"

namespace wxa::blocks {

namespace {

QString port(char letter, int n) { return QLatin1Char(letter) + QString::number(n); }

}  // namespace

QString PortLayouts::phyNoToExtnNo(PortCode code, PortLayout layout) const {
    if (code.b0 == 0xFF && code.b1 == 0xFF) return {};
    const int kind = code.b0 >> 5;
    const int group = (code.b0 >> 3) & 3;
    // The slot takes five bits, the low three of byte 0 above the top two of byte 1: bytes 09 08
    // give kind 0, group 1, slot 4, position 1, sub 0.
    const int slot = (code.b0 & 7) * 4 + (code.b1 >> 6);
    const int position = (code.b1 >> 3) & 7;
    const int sub = code.b1 & 7;
    const int low6 = code.b1 & 63;
    switch (kind) {
    case 0:
        if (slot >= 1 && slot <= 3) return QString::number(group * 16 + (slot - 1) * 4 + position);
        if (slot >= 4 && slot <= 7) {
            if (layout == PortLayout::Jack) return QString::number(group * 32 + (slot - 4) * 8 + position);
            // With Port layout the example gives n = 64 + 2 = 66, which reads as E98: numbers past
            // 63 skip E64 to E95, which slots 16 and 17 of group 0 use.
            const int n = group * 64 + (slot - 4) * 16 + position * 2 + sub;
            return port('E', n > 63 ? n + 32 : n);
        }
        if (slot == 16) return port('E', position * 2 + 64 + group * 96);
        if (slot == 17) return port('E', position * 2 + 80 + group * 96);
        return {};
    case 1:
        switch (slot) {
        case 2: return port('F', low6 + group * 2);
        case 9: return port('F', 6);
        case 11: return port('F', low6 + 8);
        case 12: return port('F', group + 4);
        default: return QString::number(low6);
        }
    case 2: return port('P', code.b1);
    // Portable stations, counted from E96 on system 1 and below and from E192 above.
    case 6: return port('E', low6 + (pbxSystem_ <= 1 ? 96 : 192));
    default: return {};
    }
}

PortCode PortLayouts::extNoToPhyNo(const QString& text, PortLayout layout) const {
    const PortCode none;
    if (text.isEmpty()) return none;
    const QChar letter = text[0];
    const qint64 n = numberOf(text.mid(1));
    auto byte = [](qint64 v) { return static_cast<quint8>(v); };
    if (letter == QLatin1Char('E')) {
        if ((n >= 0 && n <= 63) || (n >= 96 && n <= 159)) {
            if (n >= 96 && pbxSystem_ <= 1) return {0xC0, byte(n - 96)};
            // Closes the E64 to E95 gap that the decoder opens: E98 gives c = 66, and with Port
            // layout the bytes 09 08.
            const qint64 c = n >= 96 ? n - 32 : n;
            if (layout == PortLayout::Jack)
                return {byte(((c >> 5) & 1) * 8 + 1), byte(((c >> 3) & 3) * 64 + (c & 7) * 8)};
            return {byte(((c >> 6) & 1) * 8 + 1), byte(((c >> 4) & 3) * 64 + ((c >> 1) & 7) * 8 + (c & 1))};
        }
        if (n >= 192 && n <= 255) return {0xC0, byte(n - 192)};
        // What is left are the slot-16 and slot-17 ports: even numbers 64 to 70 and 80 to 90
        // within each group of 96, with the group n / 96 going into byte 0.
        const qint64 inGroup = n % 96;
        const bool evenPort = n >= 0 && n % 2 == 0 && n < 192;
        if (evenPort && inGroup >= 64 && inGroup <= 70) return {byte((n / 96) * 8 + 4), byte((inGroup - 64) / 2 * 8)};
        if (evenPort && inGroup >= 80 && inGroup <= 90) return {byte((n / 96) * 8 + 4), byte((inGroup - 80) / 2 * 8 + 64)};
        return none;
    }
    if (letter == QLatin1Char('F')) {
        if (n >= 0 && n <= 3) return {byte(32 + (n / 2) * 8), byte(128 + n % 2)};
        if (n == 4 || n == 5) return {byte(n * 8 + 3), byte(n - 4)};
        if (n == 6) return {0x22, 0x40};
        if (n >= 8 && n <= 39) return {0x22, byte(n + 184)};
        return none;
    }
    if (letter == QLatin1Char('P')) return {0x40, byte(inRange(n, 0, 255, "phantom port"))};
    return none;
}

QString SitePortCodes::phyNoToExtnNo(PortCode code, PortLayout layout) const {
    return PortLayouts(pbx_.system).phyNoToExtnNo(code, layout);
}

PortCode SitePortCodes::extNoToPhyNo(const QString& text, PortLayout layout) const {
    const PortLayouts layouts(pbx_.system);
    if (!text.startsWith(QLatin1Char('V'), Qt::CaseInsensitive)) return layouts.extNoToPhyNo(text, layout);
    // Two lookups, the key to its number and the number to its jack port; a miss at either step
    // gives FF FF.
    const QString* number = maps_.pnToNumCol.find(text);
    const QString* jackPort = number ? maps_.vmNumToPNCol.find(*number) : nullptr;
    return jackPort ? layouts.extNoToPhyNo(*jackPort, layout) : PortCode{};
}

OneTouchPlace getOTBlockAndLOC(qint32 blockNo, qint32 dataItemNo, int item, int pbxSystem) {
    const qint64 c = qint64(dataItemNo) + item;
    // Only system 2 and up has the upper half of store 195: block 77 item number 120 gives {195,
    // 800} there and {207, 0} on system 1.
    const bool large = pbxSystem >= 2;
    switch (blockNo) {
    case 76:
        if (c < 48) return {195, 0};
        if (large && c < 96) return {195, 800};
        return {207, 0};
    case 77:
    case 80:
        if (c < 96) return {195, 0};
        if (large && c < 192) return {195, 800};
        return {207, 0};
    case 78:
    case 79: return c < 8 ? OneTouchPlace{195, 0} : OneTouchPlace{195, 800};
    default: return {195, 0};
    }
}

}  // namespace wxa::blocks
