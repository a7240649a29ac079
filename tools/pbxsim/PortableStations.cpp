/*
 * Keeps a portable station's registration flag and frees its extension number through PbxImage's
 * word reads and writes. Station s is item s - 1, so station 1 is row 0; a station whose item lies
 * outside the block is left unchanged.
 */
#include "PortableStations.h"

#include "PbxImage.h"

namespace pbxsim {

void setRegistered(PbxImage& image, int station, bool registered) {
    QByteArray word;
    if (image.read(RegistrationBlockNo, station - 1, 0, 1, word) != PbxImage::Access::Done) return;
    word[0] = registered ? 1 : 0;
    image.write(RegistrationBlockNo, station - 1, 0, word);
}

bool isRegistered(const PbxImage& image, int station) {
    QByteArray word;
    return image.read(RegistrationBlockNo, station - 1, 0, 1, word) == PbxImage::Access::Done && !word.isEmpty() &&
           word.at(0) == 1;
}

void freeNumber(PbxImage& image, int station, bool smallModel) {
    // Station 1 on the small model is port 96, on the large one port 192.
    const int port = station - 1 + (smallModel ? 96 : 192);
    QByteArray word;
    if (image.read(ExtensionNumbersBlockNo, port, 0, 1, word) != PbxImage::Access::Done) return;
    image.write(ExtensionNumbersBlockNo, port, 0, QByteArray(word.size(), char(0xFF)));
}

}  // namespace pbxsim
