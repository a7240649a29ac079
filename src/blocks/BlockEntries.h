#pragma once

// The entries of the block table (BlockArrayID) that the transfers name by
// their place: the rest they know only through the field definitions.
namespace wxa::blocks::entry {

inline constexpr int StationNames = 5;          // read before any number field
inline constexpr int OperatorJacks = 6;         // the jack block: operators, manager
inline constexpr int FlexibleNumbering = 8;     // leading digits, read before any number field
inline constexpr int StatusAlias = 11;          // read as 163 and 170, written as 163
inline constexpr int JackUse = 22;              // one flag per jack slot; voice-mail jacks stay set
inline constexpr int LineRinging = 45;
inline constexpr int LineNames = 49;            // read before any number field
inline constexpr int VoiceMailPorts = 52;       // number and jack of each voice-mail port
inline constexpr int VoiceMailJacks = 53;       // one flag per jack slot, from the voice-mail ports
inline constexpr int SerialPorts = 65;
inline constexpr int DssJacks = 73;
inline constexpr int QuickDialDigits = 94;      // read before any number field where the PBX has it
inline constexpr int CellStationMaster = 107;   // read with the cell station identities
inline constexpr int ClipColpFlags = 125;       // set after the CLIP numbers of entry 126
inline constexpr int StatusFirst = 163;
inline constexpr int HandsetVersions = 168;     // read with the telephone types
inline constexpr int StatusSecond = 170;        // from software version 1
inline constexpr int CountrySelection = 192;    // the identification pseudo block: the country selector
inline constexpr int IsdnPortStatus = 193;      // read with the ISDN port configuration
inline constexpr int IdentificationSlave = 254; // the identification text of the slave
inline constexpr int Identification = 255;      // of the master
inline constexpr int ClipColpFlagsOther = 275;  // set after another entry of block 126

}  // namespace wxa::blocks::entry
