/*
 * Keeps one process-wide hook in a function-local static; point() calls it only when one is set.
 */
#include "FaultPoint.h"

namespace wxa::fault {

namespace {
Hook& hook() {
    static Hook h;
    return h;
}
}  // namespace

void setHook(Hook h) { hook() = std::move(h); }

void point(const QString& where) {
    if (const Hook& h = hook()) h(where);
}

}  // namespace wxa::fault
