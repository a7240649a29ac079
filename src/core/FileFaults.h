#pragma once

#include "platform/Error.h"

#include <QString>

namespace wxa::core {

class Session;

// Why a file could not be written into folder, as a language text: the disk
// is full (3700), the folder does not exist (3704) or takes no new file
// (3701); 0 when none of these explains the failure. When the error itself
// does not tell, the folder is tried with a file of room bytes, the size of
// what was to be written: a disk without room for it is full.
int writeFaultCause(const Error& e, const QString& folder, qint64 room = qint64(1) << 16);

// The name pattern of the trial files writeFaultCause writes and removes; one
// may stay behind a run that was stopped at that moment.
inline constexpr char ProbeFilePattern[] = ".wxa-probe-*";

// A write of the working copy failed with e. When the data folder explains
// why (its disk is full, or it takes no new file), the user is told where
// and why, then the text kept (what became of the data), under title: true.
// False, with nothing shown, when the folder does not explain it: the error
// is then the program's own, for its trap to log and show.
bool toldWorkingCopyFault(Session& s, const Error& e, int kept, int title, qint64 room = qint64(1) << 16);

// The trap of a command that stores into the working copy: the error that
// ended the store is logged under name, and told as the data folder's fault
// (with kept, under title) where the folder explains it, otherwise shown as
// an error of the program. A failed commit is never told as anything else.
void logStoreError(Session& s, const Error& e, const QString& name, int kept, int title);

}  // namespace wxa::core
