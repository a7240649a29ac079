#include "SeededMemory.h"

#include "PbxImage.h"
#include "blocks/BitFields.h"
#include "blocks/PortCodes.h"
#include "blocks/RecordFormat.h"
#include "cells/CharClasses.h"
#include "core/BlockDefs.h"
#include "core/FieldDefs.h"
#include "core/Identity.h"
#include "core/ValueLists.h"
#include "platform/Database.h"
#include "platform/Error.h"

#include <QRandomGenerator>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace pbxsim {

namespace {

using wxa::blocks::FormatElement;
using wxa::blocks::RecordFormat;
using wxa::core::BlockDefEntry;
using Kind = FormatElement::Kind;

constexpr int HalfSize = 800;  // entries of a one-touch store half
constexpr int VoiceMailPairs = 12;
constexpr int NoFunction = 0x0BFF;
// The flash times a line group can have (its first value), in 10 ms.
constexpr int FlashTimes[] = {0, 5, 6, 7, 12, 19, 25, 31, 38, 44, 50, 56, 62, 69, 75};

class Draw {
public:
    explicit Draw(quint32 seed) : rng_(seed) {}
    // 0 to n.
    int upTo(int n) { return n <= 0 ? 0 : int(rng_.bounded(quint32(n) + 1)); }
    int between(int lo, int hi) { return lo + upTo(hi - lo); }
    bool chance(int percent) { return int(rng_.bounded(100u)) < percent; }
    quint32 bits(int width) { return width >= 32 ? rng_.generate() : rng_.generate() & ((1u << width) - 1); }

private:
    QRandomGenerator rng_;
};

quint8 bcd(int n) { return quint8((n / 10) * 16 + n % 10); }

// Dial digit codes: 1-9, 0, * and # (1 to 12), or the digits alone (1 to
// 10); a number with a leading digit starts with 1 to 9.
QList<int> dialCodes(Draw& d, int count, bool digitsOnly, bool leadingDigit = false) {
    QList<int> codes;
    for (int i = 0; i < count; ++i) codes << (i == 0 && leadingDigit ? d.between(1, 9) : d.between(1, digitsOnly ? 10 : 12));
    return codes;
}

// The ports, jacks and numbers a PBX of the system has, and what the seed
// has given out of them: port fields name ports the model has, each jack
// user (manager, DSS console, voice-mail pair) its own jack, and every
// number slot a number of the number plan that no other slot holds.
class Ports {
public:
    Ports(Draw& draw, const wxa::core::Identity& id) : d_(draw), system_(id.system) {
        const bool small = id.system == 1, both = id.system == 4;
        jacks_ = small ? 16 : both ? 64 : 32;
        for (int e = 0; e < (small ? 32 : 64); ++e) extensions_ << e;
        if (both)
            for (int e = 96; e < 160; ++e) extensions_ << e;
        // The ports of the first ISDN card, then those of the second, which
        // came with the later releases.
        isdn_ = small ? QList<int>{64, 66, 80, 82} : QList<int>{68, 70, 80, 82};
        if (both) isdn_ << QList<int>{164, 166, 176, 178};
        if (id.country != 0 || id.version != 0) {
            isdn_ << QList<int>{84, 86, 88, 90};
            if (both) isdn_ << QList<int>{180, 182, 184, 186};
        }
        for (int e = small ? 96 : 192; e < (small ? 112 : 256); ++e) portables_ << e;
        for (int j = 1; j <= jacks_; ++j) freeJacks_ << j;
        for (qsizetype k = freeJacks_.size() - 1; k > 0; --k) freeJacks_.swapItemsAt(k, d_.upTo(int(k)));
        for (int pair = 0; pair < VoiceMailPairs; ++pair) voiceMailJacks << (d_.chance(50) ? ownJack() : 0);
    }

    bool isdnPort(int e) const { return isdn_.contains(e); }
    // E ports that can have a number, by block 3's item.
    bool numbered(int e) const { return extensions_.contains(e) || isdn_.contains(e) || portables_.contains(e); }

    // A port key of a port the model has.
    QString anyPort() {
        const int kind = d_.upTo(9);
        if (kind < 5) return QStringLiteral("E%1").arg(extensions_[d_.upTo(int(extensions_.size()) - 1)]);
        if (kind == 5) return QStringLiteral("E%1").arg(isdn_[d_.upTo(int(isdn_.size()) - 1)]);
        if (kind == 6) return QStringLiteral("E%1").arg(portables_[d_.upTo(int(portables_.size()) - 1)]);
        if (kind == 7) {
            const int f = d_.upTo(38);
            return QStringLiteral("F%1").arg(f >= 7 ? f + 1 : f);  // F7 has no port code
        }
        return QStringLiteral("P%1").arg(d_.upTo(127));
    }
    wxa::blocks::PortCode portCode(const QString& key, wxa::blocks::PortLayout layout) const {
        return wxa::blocks::PortLayouts(system_).extNoToPhyNo(key, layout);
    }
    int anyJack() { return d_.between(1, jacks_); }
    // A jack no other jack user has; 0 when none is left.
    int ownJack() { return freeJacks_.isEmpty() ? 0 : freeJacks_.takeLast(); }
    // The jacks of the voice-mail pairs (0: none), taken before any other
    // jack user's.
    QList<int> voiceMailJacks;
    // The port code of a jack (1-64) as a jack index field holds it.
    wxa::blocks::PortCode jackCode(int jack) const { return portCode(QStringLiteral("E%1").arg(jack - 1), wxa::blocks::PortLayout::Jack); }

    // The flexible numbering plan: codes of digit codes (1-10), no code the
    // beginning of another; the extension groups (pointers 0-15) one or two
    // digits, each with its own count of digits after it.
    QList<QList<int>> numberPlan(int rows) {
        codes_.clear();
        for (int row = 0; row < rows; ++row) {
            QList<int> code;
            if (d_.chance(row < 16 ? 80 : 60))
                for (int attempt = 0; attempt < 20 && code.isEmpty(); ++attempt) {
                    const QList<int> tried = dialCodes(d_, row >= 16 ? d_.between(2, 4) : d_.chance(20) ? 1 : 2, true);
                    bool clash = false;
                    for (const QList<int>& other : codes_)
                        clash = clash || (!other.isEmpty() && tried.mid(0, other.size()) == other.mid(0, tried.size()));
                    if (!clash) code = tried;
                }
            codes_ << code;
        }
        for (int p = 0; p < 16; ++p) tails_[p] = d_.between(1, 2);
        return codes_;
    }
    // A stored number no slot has yet: a pointer of the plan and the digits
    // after its code; nothing when the plan has no group.
    std::optional<std::pair<int, QList<int>>> newNumber() {
        for (int attempt = 0; attempt < 20 && !codes_.isEmpty(); ++attempt) {
            const int p = d_.upTo(std::min(15, int(codes_.size()) - 1));
            if (p < 0 || codes_[p].isEmpty()) continue;
            const QList<int> tail = dialCodes(d_, tails_[p], true);
            if (!taken_.insert({p, tail}).second) continue;
            return std::pair{p, tail};
        }
        return std::nullopt;
    }

private:
    Draw& d_;
    int system_;
    int jacks_ = 0;
    QList<int> extensions_, isdn_, portables_, freeJacks_;
    QList<QList<int>> codes_;
    std::map<int, int> tails_;
    std::set<std::pair<int, QList<int>>> taken_;
};

struct Block {
    int id = 0;
    const BlockDefEntry* e = nullptr;
    int items = 0;
    QByteArray bytes;
    std::optional<RecordFormat> format;
    qsizetype itemBytes() const { return qsizetype(e->itemDataSize) * 2; }
};

class Filler {
public:
    Filler(Draw& draw, Ports& ports, const wxa::core::Identity& id, const ValueRules& rules)
        : d_(draw), ports_(ports), version_(id.version), rules_(rules) {
        classes_.siteCountry = id.country;
    }

    // The rule of a value of the block's items; none when the forms show
    // the block otherwise than one item a row.
    const ValueRule* ruleOf(const Block& b, int value) const;

    // A number of the rule that raw numbers lo to hi can carry, decoded as
    // (raw + offset) / divisor; nothing when the rule allows none of them.
    std::optional<qint64> ruled(const ValueRule* rule, qint64 lo, qint64 hi, int offset = 0, int divisor = 1) {
        if (!rule || (rule->list.isEmpty() && !rule->range)) return std::nullopt;
        auto fits = [&](qint64 v) {
            const qint64 raw = v * divisor - offset;
            return raw >= lo && raw <= hi && (!rule->range || (v >= rule->range->first && v <= rule->range->second));
        };
        QList<qint64> allowed;
        if (!rule->list.isEmpty()) {
            for (qint64 v : rule->list)
                if (fits(v)) allowed << v;
        } else {
            const qint64 from = std::max(rule->range->first, (lo + offset + divisor - 1) / divisor);
            const qint64 to = std::min(rule->range->second, (hi + offset) / divisor);
            if (from > to) return std::nullopt;
            return (from + d_.upTo(int(std::min<qint64>(to - from, 1 << 30)))) * divisor - offset;
        }
        if (allowed.isEmpty()) return std::nullopt;
        return allowed[d_.upTo(int(allowed.size()) - 1)] * divisor - offset;
    }

    // Whether a character may stand in a value of the rule's class.
    bool allows(const ValueRule* rule, char c) const {
        if (!rule || rule->keyType == 0) return true;
        char16_t code = char16_t(c);
        return classes_.validKeyAscii(code, rule->keyType) && code == char16_t(c);
    }

    // One item by its record format; the field a length element counts
    // takes forced codes when given (a one-touch store entry).
    void item(Block& b, int item, const QList<int>* forced = nullptr) {
        const qsizetype at = item * b.itemBytes();
        const BlockDefEntry& e = *b.e;
        const auto& elements = b.format->elements();
        auto put = [&](qint64 v, int width, int position) { wxa::blocks::setMasked(e.rightToLeft, b.bytes, v, at, width, position); };
        auto nibbles = [&](const FormatElement& el, const QList<int>& codes) {
            for (int i = 0; i < el.size; ++i) put(i < codes.size() ? codes[i] : 15, 4, el.position + 4 * i);
        };
        int pending = -1;  // the length a "V" gave the next field
        int value = -1;    // the item's value the element gives
        std::optional<QList<int>> pendingCodes;
        for (size_t k = 0; k < elements.size(); ++k) {
            const FormatElement& el = elements[k];
            char* p = b.bytes.data() + at + (el.position - 1) / 8;
            if (el.kind == Kind::Field || el.kind == Kind::Bits) ++value;
            switch (el.kind) {
            case Kind::Skip: put((qint64(1) << el.size) - 1, el.size, el.position); break;
            case Kind::Bits:
                if (e.blockNo == 53 || e.blockNo == 22)
                    put(0, el.size, el.position);  // the voice-mail jacks are set afterwards
                else if (e.blockNo == 19 && el.value == 0)
                    put(FlashTimes[d_.upTo(int(std::size(FlashTimes)) - 1)], el.size, el.position);
                else if (const auto v = ruled(ruleOf(b, el.value), 0, (qint64(1) << el.size) - 1, el.offset))
                    put(*v, el.size, el.position);
                else
                    put(d_.bits(el.size), el.size, el.position);
                break;
            case Kind::Length: {
                const FormatElement* next = k + 1 < elements.size() ? &elements[k + 1] : nullptr;
                const int most = std::min(next ? int(next->size) : 0, (1 << el.size) - 1);
                if (forced) pendingCodes = *forced;
                else if (next && next->type == 14) pendingCodes = QList<int>(d_.upTo(most), 0);
                else pendingCodes = dialCodes(d_, d_.upTo(most), false);
                if (pendingCodes->size() > most) pendingCodes->resize(most);
                pending = int(pendingCodes->size());
                put(pending, el.size, el.position);
                break;
            }
            case Kind::Field: {
                const int n = el.size;
                switch (el.type) {
                case 1: case 5: case 10: nibbles(el, pending >= 0 ? *pendingCodes : QList<int>{}); break;
                case 9: {
                    // A number of the field's range; "*" and "#" only where
                    // the field's class lets them in; at least its fewest digits.
                    const ValueRule* rule = ruleOf(b, el.value);
                    if (rule && rule->range && rule->range->first >= 0 && QString::number(rule->range->second).size() <= n) {
                        QList<int> codes;
                        for (QChar c : QString::number(rule->range->first + d_.upTo(int(rule->range->second - rule->range->first))))
                            codes << (c == QLatin1Char('0') ? 10 : c.digitValue());
                        nibbles(el, codes);
                        break;
                    }
                    const int count = rule && rule->minLength <= n ? d_.between(rule->minLength, n) : d_.upTo(n);
                    nibbles(el, dialCodes(d_, count, e.blockNo == 8 || !allows(rule, '*') || !allows(rule, '#')));
                    break;
                }
                case 13: {
                    QList<int> codes;
                    for (int i = d_.upTo(n); i > 0; --i) codes << d_.upTo(8);
                    nibbles(el, codes);
                    break;
                }
                case 2: case 4: {
                    int from = 0;
                    if (e.blockNo == 7) p[from++] = char(0x0F), p[from++] = char(0xFF);  // no "%" in the text
                    const int letters = el.type == 4 && e.blockNo != 7 ? n : d_.upTo(n);
                    // Digits where the field's class takes no letters.
                    const bool digits = !allows(ruleOf(b, el.value), 'A');
                    for (int i = 0; i < n; ++i)
                        p[from + i] = i >= letters ? (el.type == 2 ? '\0' : ' ') : digits ? char('0' + d_.upTo(9)) : char('A' + d_.upTo(25));
                    break;
                }
                case 3: p[0] = p[1] = char(0xFF); break;  // numbered afterwards, from the number plan
                case 7: case 17: {
                    const auto code = d_.chance(60) ? ports_.portCode(ports_.anyPort(), wxa::blocks::PortLayout::Port)
                                                    : wxa::blocks::PortCode{};
                    p[0] = char(code.b0), p[1] = char(code.b1);
                    if (el.type == 17) p[2] = 0, p[3] = char(0xFF);  // no MSN digits
                    break;
                }
                case 20: {
                    // The manager's and the DSS consoles' jacks are theirs alone.
                    const bool own = e.blockNo == 73 || (e.blockNo == 6 && value == 4);
                    const int jack = !d_.chance(own ? 25 : 60) ? 0 : own ? ports_.ownJack() : ports_.anyJack();
                    const auto code = jack ? ports_.jackCode(jack) : wxa::blocks::PortCode{};
                    p[0] = char(code.b0), p[1] = char(code.b1);
                    break;
                }
                case 6:
                    if (const auto v = ruled(ruleOf(b, el.value), 0, 255, el.offset, el.divisor))
                        p[0] = char(*v);
                    else
                        p[0] = char(d_.upTo(255 / el.divisor) * el.divisor);
                    break;
                case 11: for (int i = 0; i < 4; ++i) p[i] = char(i == 0 ? d_.bits(7) : d_.bits(8)); break;
                case 14:
                    for (int i = 0; i < n; ++i) p[i] = char(i < pending ? d_.between(16, 21) : 0xFF);
                    break;
                case 16: {
                    const int count = d_.between(1, n);
                    for (int i = 0; i < n; ++i) p[i] = char(i >= count ? 0xFF : i == 0 ? d_.between(1, 9) : d_.upTo(9));
                    break;
                }
                case 18: for (int i = 0; i < n; ++i) p[i] = char(d_.bits(i == 0 ? 7 : 8)); break;
                case 21: {
                    const auto ruledValue = ruled(ruleOf(b, el.value), 0, 65535, 0, el.divisor);
                    const int v = ruledValue ? int(*ruledValue) : d_.upTo(65535 / el.divisor) * el.divisor;
                    p[0] = char(v >> 8), p[1] = char(v & 0xFF);
                    break;
                }
                case 22: {
                    // The voice-mail pairs afterwards; a number n is held as n - 1.
                    const auto v = e.blockNo == 52 ? std::nullopt : ruled(ruleOf(b, el.value), 0, 254, 1);
                    p[0] = char(e.blockNo == 52 ? 0xFF : v ? int(*v) : int(d_.bits(8)));
                    break;
                }
                default: break;
                }
                pending = -1;
                pendingCodes.reset();
                break;
            }
            }
        }
        if (e.blockNo == 65) serialPort(b, at);
    }

    // A serial port switched off has setting 3; one switched on, a setting.
    void serialPort(Block& b, qsizetype at) {
        const FormatElement* sw = nullptr;
        const FormatElement* setting = nullptr;
        for (const FormatElement& el : b.format->elements()) {
            if (el.value == 5) sw = &el;
            if (el.value == 9) setting = &el;
        }
        if (!sw || !setting || sw->kind != Kind::Bits || setting->kind != Kind::Bits) return;
        const bool on = d_.chance(50);
        wxa::blocks::setMasked(b.e->rightToLeft, b.bytes, on ? 1 : 0, at, sw->size, sw->position);
        const qint64 most = (qint64(1) << setting->size) - 1;
        wxa::blocks::setMasked(b.e->rightToLeft, b.bytes, on ? d_.between(1, int(most)) : std::min<qint64>(3, most), at, setting->size,
                               setting->position);
    }

    QByteArray time(bool hourOnly) {
        const int hour = d_.between(1, 12), minute = d_.upTo(59);
        const quint8 pm = d_.chance(50) ? 0x40 : 0;
        QByteArray t(2, '\0');
        t[0] = char(0x80 + bcd(hour) + pm);
        t[1] = char(hourOnly ? 0xFF : bcd(minute));
        return t;
    }

    // The time table: 12-hour times with the PM bit; entry 0 always set,
    // entries from 15 on whole hours, off as 00 FF.
    void timeTable(Block& b) {
        for (int item = 0; item < b.items; ++item)
            for (int j = 0; j < b.e->subItemNo / 2; ++j) {
                char* p = b.bytes.data() + item * b.itemBytes() + 2 * j;
                if (j >= 15) {
                    const QByteArray t = d_.chance(60) ? time(true) : QByteArray("\x00\xFF", 2);
                    p[0] = t[0], p[1] = t[1];
                } else {
                    const QByteArray t = time(false);
                    p[0] = char(quint8(t[0]) - (j > 0 && d_.chance(50) ? 0x80 : 0));  // the flag
                    p[1] = char(quint8(t[1]) | 0x80);
                }
            }
    }

    void arsPriorities(Block& b) {
        auto pair = [&] { return char(d_.chance(70) ? 0x88 + d_.upTo(7) * 16 + d_.upTo(7) : 0x08); };
        for (qsizetype g = 0; g + 4 <= b.bytes.size(); g += 4) {
            b.bytes[g] = pair();
            b.bytes[g + 1] = pair();
            b.bytes[g + 2] = char(0xFF);
            b.bytes[g + 3] = pair();
        }
    }

    void classesOfService(Block& b) {
        for (int i = 0; i < b.items; ++i) {
            const int a = d_.upTo(7), c = d_.upTo(7);
            const bool selector = d_.chance(50);
            b.bytes[2 * i] = char(0x88 + a * 16 + c);
            b.bytes[2 * i + 1] = char(selector ? 0xF8 + c : 0xE8 + a);
        }
    }

    void lcrTimes(Block& b) {
        for (qsizetype at = 0; at + 4 <= b.bytes.size(); at += 4) {
            const QByteArray t = d_.chance(60) ? time(false) : QByteArray(2, '\0');
            b.bytes[at] = t[0], b.bytes[at + 1] = t[1];
            int digits[4] = {0, 0, 0, 0};
            if (d_.chance(60)) {
                for (int& x : digits) x = d_.upTo(9);
                if (digits[0] + digits[1] + digits[2] + digits[3] == 0) digits[3] = 1;
            }
            b.bytes[at + 2] = char(digits[0] * 16 + digits[1]);
            b.bytes[at + 3] = char(digits[2] * 16 + digits[3]);
        }
    }

    // A key word of the key blocks; one-touch keys take the next free entry
    // of their store half, as the whole-site write places them.
    int keyWord(bool oneTouchOnly, const std::function<std::optional<int>(const QList<int>&)>& place) {
        const int roll = d_.upTo(99);
        if (roll < 15) return NoFunction;
        if (oneTouchOnly || roll < 45) {
            const int kind = oneTouchOnly ? 2 : QList<int>{2, 19, 22}[d_.upTo(2)];
            const std::optional<int> location = place(dialCodes(d_, d_.between(1, 24), false));
            return location ? kind * 1024 + *location : NoFunction;
        }
        auto m = [&] { return d_.between(1, 8); };
        switch (QList<int>{0, 1, 3, 7, 8, 10, 12, 20, 23, 11}[d_.upTo(9)]) {
        case 0: {
            const int mm = m();
            return ((mm - 1) / 4 + 2) << 8 | (((mm - 1) % 4) * 64 + d_.upTo(63));
        }
        case 1: return (1 * 4 + 3) << 8 | d_.bits(8);
        case 10: return (10 * 4 + 3) << 8 | d_.bits(8);
        case 3: return (3 * 4 + 3) << 8 | 0xFF;
        case 11: return (11 * 4 + 3) << 8 | 0xFF;
        case 7: {
            const int mm = m();
            return (7 * 4 + (mm - 1) / 4 + 2) << 8 | (((mm - 1) % 4) * 64 + 56 + d_.upTo(7));
        }
        case 8: {
            const int mm = m();
            return (8 * 4 + (mm - 1) / 4 + 2) << 8 | (((mm - 1) % 4) * 64 + 63);
        }
        case 12: return (12 * 4 + 3) << 8 | (223 + d_.between(1, 32));
        case 20: return (20 * 4 + d_.upTo(1)) << 8 | d_.bits(8);
        case 23: {
            if (version_ == 0) return NoFunction;
            const int v = d_.upTo(11);
            if (v <= 9) return (23 * 4 + 3) << 8 | (224 + v);
            const int t = d_.between(1, 32);
            return (23 * 4 + (t - 1) / 8) << 8 | (((t - 1) % 8) * 32 + v);
        }
        }
        return NoFunction;
    }

private:
    Draw& d_;
    Ports& ports_;
    int version_;
    const ValueRules& rules_;
    wxa::cells::CharClasses classes_;
};

const ValueRule* Filler::ruleOf(const Block& b, int value) const {
    if (b.e->dbOffsetType != 1 && !(b.e->dbOffsetType == 0 && b.e->subItemNo == 1)) return nullptr;
    const auto it = rules_.find({b.id, value});
    return it == rules_.end() ? nullptr : &it->second;
}

// Two rules on one value: the values both allow.
void narrow(ValueRule& rule, const ValueRule& other) {
    if (rule.list.isEmpty()) {
        rule.list = other.list;
    } else if (!other.list.isEmpty()) {
        QList<qint64> both;
        for (qint64 v : rule.list)
            if (other.list.contains(v)) both << v;
        if (!both.isEmpty()) rule.list = both;
    }
    if (!rule.range) {
        rule.range = other.range;
    } else if (other.range) {
        const std::pair<qint64, qint64> both{std::max(rule.range->first, other.range->first), std::min(rule.range->second, other.range->second)};
        if (both.first <= both.second) rule.range = both;
    }
    rule.minLength = std::max(rule.minLength, other.minLength);
    if (rule.keyType == 0) rule.keyType = other.keyType;
}

using Blocks = std::map<int, Block>;

Block* entry(Blocks& blocks, int id) {
    const auto it = blocks.find(id);
    return it == blocks.end() || it->second.bytes.isEmpty() ? nullptr : &it->second;
}

// Dial digit codes into the nibbles of a field at a bit position, code 15
// after them.
void putDigits(Block& b, int item, int position, int nibbles, const QList<int>& codes) {
    for (int i = 0; i < nibbles; ++i)
        wxa::blocks::setMasked(b.e->rightToLeft, b.bytes, i < codes.size() ? codes[i] : 15, item * b.itemBytes(), 4, position + 4 * i);
}

QList<int> digitsAt(const Block& b, int item, int nibbles) {
    QList<int> codes;
    for (int i = 0; i < nibbles; ++i) {
        const int c = int(wxa::blocks::getMasked(b.e->rightToLeft, b.bytes, item * b.itemBytes(), 4, 1 + 4 * i));
        if (c == 15) break;
        codes << c;
    }
    return codes;
}

// A number slot: the pointer with the count of digits after its code, then
// the digits (FF FF: no number).
void putNumber(Block& b, int item, const std::optional<std::pair<int, QList<int>>>& number) {
    char* p = b.bytes.data() + item * b.itemBytes();
    if (!number) {
        p[0] = p[1] = char(0xFF);
        return;
    }
    const QList<int>& tail = number->second;
    p[0] = char(number->first * 16 + tail.size());
    p[1] = char((tail.value(0, 15) << 4) | tail.value(1, 15));
}

// The flexible numbering plan (block 8) without a code that begins another,
// the quick-dial digits (94) none of its codes and none twice, and the
// numbers of the ports, floating numbers and hunting groups, phantom
// extensions, voice-mail ports and the ISDN ports of the first release,
// each a number of the plan that no other slot has.
void numberPlan(Blocks& blocks, Ports& ports, Draw& d) {
    Block* plan = entry(blocks, 8);
    if (!plan) return;
    const QList<QList<int>> codes = ports.numberPlan(plan->items);
    for (int row = 0; row < plan->items; ++row) putDigits(*plan, row, 1, 4, codes[row]);
    if (Block* quick = entry(blocks, 94)) {
        std::set<QList<int>> held(codes.begin(), codes.end());
        for (int row = 0; row < quick->items; ++row) {
            const QList<int> digits = digitsAt(*quick, row, 4);
            if (!digits.isEmpty() && !held.insert(digits).second) putDigits(*quick, row, 1, 4, {});
        }
    }
    auto numbers = [&](int id, const std::function<bool(int)>& has) {
        Block* b = entry(blocks, id);
        if (!b) return;
        for (int item = 0; item < b->items; ++item) putNumber(*b, item, has(item) && d.chance(70) ? ports.newNumber() : std::nullopt);
    };
    numbers(3, [&](int e) { return ports.numbered(e); });
    // The two items of an ISDN port's pair hold one number.
    if (Block* b = entry(blocks, 3))
        for (int e = 0; e + 1 < b->items; ++e)
            if (ports.isdnPort(e)) b->bytes.replace((e + 1) * b->itemBytes(), 2, b->bytes.mid(e * b->itemBytes(), 2));
    numbers(4, [](int f) { return f != 7; });
    numbers(90, [](int) { return true; });
    numbers(52, [](int) { return true; });
    numbers(30, [](int) { return true; });
}

// Voice-mail pairs on jacks of their own: both items of a pair name the jack
// (jacks 33-64 sixteen higher), and the voice-mail jack flags (53) and the
// jack use (22) say exactly those jacks.
void voiceMailPorts(Blocks& blocks, const Ports& ports) {
    Block* vm = entry(blocks, 52);
    Block* flags = entry(blocks, 53);
    Block* use = entry(blocks, 22);
    if (!vm || !flags || !use) return;
    for (int pair = 0; 2 * pair + 1 < vm->items && pair < ports.voiceMailJacks.size(); ++pair) {
        const int jack = ports.voiceMailJacks[pair];
        const int v = jack > 32 ? jack + 16 : jack;  // the jack as the block counts it, from 1
        if (v > flags->e->subItemNo || v > use->items) continue;
        for (int item : {2 * pair, 2 * pair + 1}) vm->bytes[item * vm->itemBytes() + 2] = char(v ? v - 1 : 0xFF);
        if (!v) continue;
        wxa::blocks::setMasked(flags->e->rightToLeft, flags->bytes, 1, 0, 1, v);
        use->bytes[(v - 1) * use->itemBytes()] = char(1);
    }
}

}  // namespace

ValueRules valueRulesOf(wxa::Database& meta, const wxa::core::Identity& identity) {
    wxa::core::ValueLists lists;
    for (const QVariantList& r :
         meta.query(QStringLiteral("SELECT RESID, Language0 FROM Resource WHERE RESID BETWEEN 1 AND %1").arg(wxa::core::ValueListCount - 1)).rows) {
        QString text = r.value(1).toString();
        try {
            lists.parseListString(text, r.value(0).toInt());
        } catch (const wxa::Error&) {
            // A list the program cannot read either: the entries before its fault.
        }
    }
    ValueRules rules;
    const wxa::Rows fields = meta.query(QStringLiteral("SELECT BlockArrayID, BlockPos, FieldRepeat, KeyType, ListItem, MinValue, MaxValue, Style "
                                                       "FROM FieldDef WHERE BlockArrayID > 0 AND %1")
                                            .arg(wxa::core::identityFilter(identity)));
    for (const QVariantList& f : fields.rows) {
        ValueRule rule;
        rule.keyType = f.value(3).toInt();
        const int listNo = f.value(4).toInt();
        if (f.value(7).toInt() == 2 && listNo > 0 && listNo < wxa::core::ValueListCount)
            for (const auto& entry : lists.list(listNo).valueByPos) rule.list << entry.second;
        const double lo = f.value(5).toDouble(), hi = f.value(6).toDouble();
        if (lo > 0 && hi == 0)
            rule.minLength = int(lo);  // a text's length
        else if (lo != 0 || hi != 0)
            rule.range = std::pair{qint64(std::ceil(lo)), qint64(std::floor(hi))};
        const int first = f.value(1).toInt() - 1;
        for (int k = 0; k < std::max(1, f.value(2).toInt()); ++k) {
            const auto [it, added] = rules.emplace(std::pair{f.value(0).toInt(), first + k}, rule);
            if (!added) narrow(it->second, rule);
        }
    }
    return rules;
}

void fillFromSeed(PbxImage& image, const wxa::core::BlockDefs& defs, const wxa::core::Identity& identity, quint32 seed,
                  const ValueRules& rules) {
    const int system = identity.system, version = identity.version;
    Draw draw(seed);
    Ports ports(draw, identity);
    Filler fill(draw, ports, identity, rules);
    std::map<int, Block> blocks;
    for (int id = 0; id < wxa::core::BlockDefCount; ++id) {
        const BlockDefEntry& e = defs.at(id);
        if (e.blockNo < 1 || e.blockNo > 253 || e.blockNo == 192 || e.totalItems < 1 || e.itemDataSize < 1) continue;
        Block b;
        b.id = id;
        b.e = &e;
        b.items = e.storedLocal && system == 3 ? 2 * e.totalItems : e.totalItems;
        b.bytes = QByteArray(b.items * b.itemBytes(), char(0xFF));
        b.format = RecordFormat::parse(e.recordFormatDfn, e.blockNo == 7);
        blocks.emplace(id, std::move(b));
    }
    auto isKeyBlock = [](int no) { return no >= 76 && no <= 80; };
    for (auto& [id, b] : blocks) {
        switch (b.e->blockNo) {
        case 9: fill.timeTable(b); break;
        case 17: fill.arsPriorities(b); break;
        case 69: fill.classesOfService(b); break;
        default:
            if (b.e->blockNo >= 222 && b.e->blockNo <= 229) fill.lcrTimes(b);
            else if (!isKeyBlock(b.e->blockNo) && id != 195 && id != 207)
                for (int item = 0; item < b.items; ++item) fill.item(b, item);
        }
    }
    numberPlan(blocks, ports, draw);
    voiceMailPorts(blocks, ports);
    // The two items of an ISDN port's pair carry one name.
    if (const auto names = blocks.find(5); names != blocks.end()) {
        Block& b = names->second;
        for (int item = 0; item + 1 < b.items; item += 2)
            if ((item >= 64 && item < 96) || (item >= 160 && item < 192))
                b.bytes.replace((item + 1) * b.itemBytes(), b.itemBytes(), b.bytes.mid(item * b.itemBytes(), b.itemBytes()));
    }
    // The one-touch stores hold what the keys point at, every other entry
    // empty; the keys take their entries in the order of the block table.
    std::map<std::pair<int, int>, int> nextFree;  // by store and half offset
    std::map<int, std::map<int, QList<int>>> numbers;  // by store and entry
    for (auto& [id, b] : blocks) {
        if (!isKeyBlock(b.e->blockNo)) continue;
        for (int item = 0; item < b.items; ++item) {
            const wxa::blocks::OneTouchPlace where = wxa::blocks::getOTBlockAndLOC(b.e->blockNo, b.e->dataItemNo, item, system);
            const auto store = blocks.find(where.store);
            auto place = [&](const QList<int>& digits) -> std::optional<int> {
                int& free = nextFree[{where.store, where.offset}];
                if (store == blocks.end() || free >= HalfSize || where.offset + free >= store->second.items) return std::nullopt;
                numbers[where.store][where.offset + free] = digits;
                return free++;
            };
            for (int key = 0; key < b.e->subItemNo && (qsizetype(item) * b.e->subItemNo + key) * 2 + 1 < b.bytes.size(); ++key) {
                const int word = fill.keyWord(b.e->blockNo == 80, place);
                const qsizetype at = (qsizetype(item) * b.e->subItemNo + key) * 2;
                b.bytes[at] = char(word >> 8);
                b.bytes[at + 1] = char(word & 0xFF);
            }
        }
    }
    for (int storeId : {195, 207}) {
        const auto store = blocks.find(storeId);
        if (store == blocks.end()) continue;
        const QList<int> none;
        for (int item = 0; item < store->second.items; ++item) {
            const auto& held = numbers[storeId];
            const auto number = held.find(item);
            fill.item(store->second, item, number == held.end() ? &none : &number->second);
        }
    }
    // A CLIP/COLP flag is set exactly where its CLIP number is.
    const auto clip = blocks.find(126);
    const auto flags = blocks.find(125);
    if (version > 0 && clip != blocks.end() && flags != blocks.end()) {
        const Block& numbersBlock = clip->second;
        Block& f = flags->second;
        for (const FormatElement& el : f.format->elements()) {
            if (el.kind != Kind::Bits || el.value < 0 || el.value >= numbersBlock.items) continue;
            const bool set = (quint8(numbersBlock.bytes[el.value * numbersBlock.itemBytes()]) >> 4) != 15;
            wxa::blocks::setMasked(f.e->rightToLeft, f.bytes, set ? 1 : 0, 0, el.size, el.position);
        }
    }
    for (const auto& [id, b] : blocks) image.write(b.e->blockNo, b.e->dataItemNo, b.e->dataOffset, b.bytes);
}

}  // namespace pbxsim
