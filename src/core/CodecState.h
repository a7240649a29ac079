#pragma once

#include <QHash>
#include <QString>
#include <QVector>

namespace wxa::core {

// What the block transfers leave for each other and for the forms between
// two calls. Plain data, so that the session can hold it without depending
// on the codec's code.
struct CodecState {
    // Set by a form read when it read a number-plan block or the jack block;
    // the table pass after it then copies the plan or the jacks into every
    // number table and rebuilds the maps.
    bool extnBlocksRead = false;
    bool jackBlockRead = false;
    // The telephone type texts of the stations (six characters each) and the
    // status texts of the ISDN ports (eight), as last read from the PBX.
    QVector<QString> handsetInfo;
    QVector<QString> isdnPortStatus = QVector<QString>(8);
    // The master cell station (value 1 of entry 107) as last read.
    int ccsmcsValue = 0;
    // The slot the grids show beside the firmware of a CS interface card: no
    // block carries it, so it stays 0.
    int csiSlotValue = 0;
    // Each key block as the PBX held it before a form write, by BlockArrayID,
    // with one-touch keys as their locations: the encoder keeps a location
    // that stays in use and frees one that does not.
    QHash<int, QVector<QString>> buttonRawCopy;
};

}  // namespace wxa::core
