#include "base/process_limits.h"

namespace kt {

// Sockets on Windows are not counted against a per-process descriptor limit.
void raiseDescriptorLimit() {}

}  // namespace kt
