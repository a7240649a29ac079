#pragma once

#include <QString>
#include <functional>

namespace wxa::fault {

// Test equipment for the jobs that change files: every job calls point()
// between two of its steps (a file written, renamed or removed, a setting
// stored), so that a test can stop the work there and look at what a
// process killed at that instant would leave on disk. Without a hook a
// point does nothing.
using Hook = std::function<void(const QString& where)>;
void setHook(Hook hook);
void point(const QString& where);

}  // namespace wxa::fault
