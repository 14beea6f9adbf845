/*
 * Lifts the process's soft limit on open descriptors to its hard limit, ignoring failure.
 */
#include "base/process_limits.h"

#include <sys/resource.h>

namespace kt {

void raiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace kt
