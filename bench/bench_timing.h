// What the timing benchmarks share: their clock, milliseconds, and timers without the kernel's
// slack (the simulated mouse answers through 1 ms timers).
#pragma once

#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <chrono>

namespace kt::bench {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline void keepTimerSlackOut() {
#ifdef __linux__
  ::prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
#endif
}

}  // namespace kt::bench
