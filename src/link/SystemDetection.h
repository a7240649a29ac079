#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace wxa::core {
struct BlockDefEntry;
}

namespace wxa::link {

// The software version and country a ROM version code stands for; -1 for
// what the code (with the country selector) does not tell.
struct PbxRelease {
    int version = -1;
    int country = -1;

    bool known() const { return version >= 0 && version <= 4 && country >= 0 && country <= 5; }
    friend bool operator==(const PbxRelease&, const PbxRelease&) = default;
};

// What system detection needs of the block codec. The program passes the
// codec's own functions; tests pass stand-ins.
struct DetectionCodec {
    // Decodes a block image by the entry's record format into its values;
    // false when the image does not fit the format.
    std::function<bool(core::BlockDefEntry& entry, const QByteArray& image)> decodeBlock;
    // The version and country of a five-character ROM version code with the
    // country selector (0 to 255) of the identification pseudo block.
    std::function<PbxRelease(const QString& romCode, int countrySelector)> releaseOf;
};

// The identification pseudo block that detection reads before the PBX's own
// block table is loaded.
inline constexpr int PseudoBlockId = 192;
inline const QString PseudoBlockFormat = QStringLiteral("T06T06S8S4D002D001D001");
// Overwrites the entry with the pseudo block's definition: block 192, one
// item of two words, five values. Where it starts is left as it is.
void definePseudoBlock(core::BlockDefEntry& entry);

// The system model of the log-in's model token, compared exactly: "593"
// small (1), "7741S" slave alone (3), "7741MS" master plus slave (4),
// anything else the large master (2).
int pbxSystemOfToken(const QString& token);

// The ROM version code in a 16-character identification text: characters 6
// to 10.
QString romCodeOf(const QString& identification);

}  // namespace wxa::link
