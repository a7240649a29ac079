#pragma once

#include <QString>
#include <QtGlobal>

namespace wxa::core {
struct Identity;
class NumberMaps;
}

namespace wxa::blocks {

// A physical port code as the PBX stores it: two bytes, byte 0 the high
// byte of the word. FF FF means no port.
struct PortCode {
    quint8 b0 = 0xFF;
    quint8 b1 = 0xFF;
    friend bool operator==(const PortCode&, const PortCode&) = default;
};

// How kind-0 ports in slots 4 to 7 are counted: one number per position
// without a letter (jack numbers) or two per position as "E" ports.
enum class PortLayout { Jack = 1, Port = 2 };

// The conversion between port codes and the texts the tables hold. The
// record-format fields of port keys and jack numbers call it; the numbering
// plan may stand in front of it with its own maps.
class PortCodeConversion {
public:
    virtual ~PortCodeConversion() = default;
    // The port key ("E12", "F3", "P7"), a plain number, or "" (no port).
    virtual QString phyNoToExtnNo(PortCode code, PortLayout layout) const = 0;
    // The code of a text; FF FF for a text that names no port the code can
    // express. A number too large for its byte raises the overflow error.
    virtual PortCode extNoToPhyNo(const QString& text, PortLayout layout) const = 0;
};

// The PBX's own bit layout of port codes, which depends only on the system
// model: portable stations count from E96 on the small model (system 1) and
// from E192 on the large one.
class PortLayouts final : public PortCodeConversion {
public:
    explicit PortLayouts(int pbxSystem) : pbxSystem_(pbxSystem) {}

    QString phyNoToExtnNo(PortCode code, PortLayout layout) const override;
    PortCode extNoToPhyNo(const QString& text, PortLayout layout) const override;

private:
    int pbxSystem_;
};

// The port codes of the connected PBX as the site tables use them: the
// PBX's own layout for its system model, with the numbering maps in front
// for the keys that have no code of their own. A voice-mail port ("V" key)
// has none: it goes to the PBX as the jack port it is wired to, and a port
// that is wired to no jack goes as no port. Both follow the session as it
// changes (a new connection, rebuilt maps).
class SitePortCodes final : public PortCodeConversion {
public:
    SitePortCodes(const core::Identity& pbx, const core::NumberMaps& maps) : pbx_(pbx), maps_(maps) {}

    QString phyNoToExtnNo(PortCode code, PortLayout layout) const override;
    PortCode extNoToPhyNo(const QString& text, PortLayout layout) const override;

private:
    const core::Identity& pbx_;
    const core::NumberMaps& maps_;
};

// The one-touch store of the key records of a key block and where in it
// their locations count from: entry 195 has two halves (0 and 800), entry
// 207 one. Chosen by the key block's BlockNo and the PBX item number of the
// record (DataItemNo + item).
struct OneTouchPlace {
    int store = 195;
    int offset = 0;
    friend bool operator==(const OneTouchPlace&, const OneTouchPlace&) = default;
};
OneTouchPlace getOTBlockAndLOC(qint32 blockNo, qint32 dataItemNo, int item, int pbxSystem);

}  // namespace wxa::blocks
