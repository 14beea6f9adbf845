// The clock of the core's own delays: an unanswered command's 500 ms, a pause between
// commands, a page's quiet times. It runs as the steady clock, unless a test holds it still
// and moves it by hand (`CoreClock::hold`, `advance`), so that rules about time are tested
// without waiting for it.
#pragma once

#include <boost/asio/basic_waitable_timer.hpp>
#include <chrono>

namespace kt::device {

struct CoreClock {
  using duration = std::chrono::steady_clock::duration;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<CoreClock>;
  static constexpr bool is_steady = true;

  static time_point now() noexcept;

  // For tests: stops the clock where it is; from then on only `advance` moves it.
  static void hold();
  static void advance(duration by);
  // Lets it run with the steady clock again, from where it stands.
  static void release();
  static bool held() noexcept;
};

struct CoreClockWaitTraits {
  // While the clock is held, the loop looks at the timers again every millisecond, so that an
  // `advance` is seen at once; otherwise it waits the whole time.
  static CoreClock::duration to_wait_duration(const CoreClock::duration& d) {
    return CoreClock::held() ? std::min<CoreClock::duration>(d, std::chrono::milliseconds(1)) : d;
  }
  static CoreClock::duration to_wait_duration(const CoreClock::time_point& t) {
    return to_wait_duration(t - CoreClock::now());
  }
};

// Every timer of the core's rules about time.
using CoreTimer = boost::asio::basic_waitable_timer<CoreClock, CoreClockWaitTraits>;

}  // namespace kt::device
