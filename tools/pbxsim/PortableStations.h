#pragma once

#include <QSet>
#include <QtGlobal>

namespace pbxsim {

class PbxImage;

// How the PBX's handsets behave when stations are registered and
// terminated: a registration waits for the handset, a station out of reach
// cannot be registered, and a station the PBX will not let go refuses a
// normal termination (a forced one still works).
struct Handsets {
    qint64 commandDelayMs = 0;  // register, terminate and forced terminate answer after this
    QSet<int> unreachable;      // stations whose registration fails
    QSet<int> stuck;            // stations that refuse a normal termination
};

// The registration block (104): one item of 37 words per station, whose
// first byte is 1 while the station is registered (any other value: not
// registered).
inline constexpr int RegistrationBlockNo = 104;
void setRegistered(PbxImage& image, int station, bool registered);
bool isRegistered(const PbxImage& image, int station);

// A terminated station gives up its number: the word of its port in the
// extension numbers (block 3) holds no number any more. The portable
// stations sit on ports E96-E111 of the small model and E192-E255 of the
// large one.
inline constexpr int ExtensionNumbersBlockNo = 3;
void freeNumber(PbxImage& image, int station, bool smallModel);

}  // namespace pbxsim
