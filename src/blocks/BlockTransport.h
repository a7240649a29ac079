#pragma once

#include <QByteArray>

namespace wxa::blocks {

// What the block transfers need of the link to the PBX. Blocks are named
// by their entry in the block table (BlockArrayID); the link finds the
// PBX's block number, items and frames there. A block image holds the
// whole block: TotalItems x ItemDataSize words, two bytes each, high byte
// first. Every call answers false after the link has reported its failure
// to the user; the transfers then stop without a message of their own.
class BlockTransport {
public:
    virtual ~BlockTransport() = default;

    // Reads a whole block; on failure the image is left as it was.
    virtual bool getBlockDATA(int blockArrayId, QByteArray& image) = 0;
    // Writes a whole block (exactly the block's bytes).
    virtual bool setBlockDATA(int blockArrayId, const QByteArray& image) = 0;
    // Reads the identification text of a unit (0 the master, 1 the slave)
    // into value 0 of the entry: the pseudo blocks 255 and 254.
    virtual bool readSystemIDBlock(int blockArrayId, int unit) = 0;
    // The commands that make the PBX take up what was written: 10 after the
    // day/night mode, 18 after the class-of-service options, 19 after the
    // system options.
    virtual bool sendCommand10() = 0;
    virtual bool sendCommand18() = 0;
    virtual bool sendCommand19() = 0;

    // What the transfer-time estimates scale by: the longest frame in bytes
    // (256, or 1024 with extended framing on a direct link), whether the
    // link runs through a modem, whether its frames are the extended ones,
    // and the time one byte takes on the line at the port's settings in
    // seconds (0 when the link cannot tell).
    virtual int maxFrameSize() const { return 256; }
    virtual bool isModemLink() const { return false; }
    virtual bool extendedFraming() const { return maxFrameSize() > 256; }
    virtual double byteTime() const { return 0; }

    // What timing the line at the connection showed (measureLinkSpeed):
    // the line time of a byte, the time each frame costs beyond its bytes
    // (the PBX's turn and the program's), and the values of the probe block,
    // by whose decoding time the decoding of a block scales. In seconds.
    struct Timing {
        double byteTime = 0;
        double frameTime = 0;
        qint64 probeValues = 0;
    };
    Timing timing;
};

}  // namespace wxa::blocks
