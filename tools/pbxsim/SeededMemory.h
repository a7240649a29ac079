#pragma once

#include <QList>
#include <QtGlobal>
#include <map>
#include <optional>
#include <utility>

namespace wxa {
class Database;
}

namespace wxa::core {
class BlockDefs;
struct Identity;
}

namespace pbxsim {

class PbxImage;

// What the programming forms let a value of a block's items hold, by its
// field: the values of its list, its range and its character class. A value
// that a form shows in a row per item (one item each row, or a block of one
// value an item) has its rule by the block's table entry and the value's
// place within the item.
struct ValueRule {
    QList<qint64> list;                          // empty: no list
    std::optional<std::pair<qint64, qint64>> range;  // none: any
    int minLength = 0;                           // a text's fewest characters
    int keyType = 0;                             // the character class, 0: none
};
using ValueRules = std::map<std::pair<int, int>, ValueRule>;  // by BlockArrayID and value within the item
// The rules of the field definitions of an identity in the metadata.
ValueRules valueRulesOf(wxa::Database& meta, const wxa::core::Identity& identity);

// Fills the blocks of the plan with contents a PBX could hold, drawn from
// the seed: every field a value of its kind (numbers of their width, dial
// digits with their length, texts of letters), the blocks with layouts of
// their own by their rules (the time table's 12-hour times, ARS pairs,
// classes of service, LCR times, key words), a line group's flash time one
// it can have, and what blocks say of each other kept true: the one-touch
// stores hold exactly the numbers the keys point at, placed in the order a
// whole-site write places them; the CLIP/COLP flags follow the CLIP
// numbers; the two items of an ISDN port's pair carry one name and one
// number; a serial port switched off has setting 3. Port fields name ports
// the model has (extension, ISDN and portable-station ports, floating
// numbers and hunting groups, phantom extensions), jack fields its jacks,
// the manager, each DSS console and each voice-mail pair a jack of its own;
// the voice-mail jack flags and the jack use mark exactly the voice-mail
// jacks. The flexible numbering plan has no code that begins another, and
// every number slot holds a number of it (a group's code and that group's
// count of digits) that no other slot holds. A value with a rule keeps to
// it: a value of its list, within its range, of characters of its class.
// The same seed gives the same memory.
inline constexpr quint32 DefaultSeed = 1;  // the pbxsim program's
void fillFromSeed(PbxImage& image, const wxa::core::BlockDefs& defs, const wxa::core::Identity& identity, quint32 seed,
                  const ValueRules& rules = {});

}  // namespace pbxsim
