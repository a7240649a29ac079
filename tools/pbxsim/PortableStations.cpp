#include "PortableStations.h"

#include "PbxImage.h"

namespace pbxsim {

void setRegistered(PbxImage& image, int station, bool registered) {
    QByteArray word;
    if (image.read(RegistrationBlockNo, station - 1, 0, 1, word) != PbxImage::Access::Done) return;
    word[0] = registered ? 1 : 0;
    image.write(RegistrationBlockNo, station - 1, 0, word);
}

}  // namespace pbxsim
