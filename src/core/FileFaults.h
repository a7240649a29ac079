#pragma once

#include "platform/Error.h"

#include <QString>

namespace wxa::core {

// Why a file could not be written into folder, as a language text: the disk
// is full (3700), the folder does not exist (3704) or takes no new file
// (3701); 0 when none of these explains the failure. When the error itself
// does not tell, the folder is tried with a file of room bytes, the size of
// what was to be written: a disk without room for it is full.
int writeFaultCause(const Error& e, const QString& folder, qint64 room = qint64(1) << 16);

}  // namespace wxa::core
