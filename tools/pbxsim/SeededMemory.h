#pragma once

#include <QtGlobal>

namespace wxa::core {
class BlockDefs;
struct Identity;
}

namespace pbxsim {

class PbxImage;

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
// count of digits) that no other slot holds.
// The same seed gives the same memory.
inline constexpr quint32 DefaultSeed = 1;  // the pbxsim program's
void fillFromSeed(PbxImage& image, const wxa::core::BlockDefs& defs, const wxa::core::Identity& identity, quint32 seed);

}  // namespace pbxsim
