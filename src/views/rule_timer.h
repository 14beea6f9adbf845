// The one-shot timers of the views' rules about time (a notice shown 500 ms after the mouse's
// report, the home screen's refresh after a burst of changes). While one is armed the core
// does not count as idle, so that whoever waits for it to be idle (a test's "sync") sees what
// the rule does instead of guessing how long to wait.
#pragma once

#include <atomic>
#include <boost/system/error_code.hpp>
#include <memory>
#include <utility>

#include "async/core_clock.h"

namespace kt::views {

namespace detail {
inline std::atomic<int> armedRuleTimers{0};

// Counts one armed timer for as long as any copy of its handler lives.
struct ArmedMark {
  ArmedMark() { ++armedRuleTimers; }
  ~ArmedMark() { --armedRuleTimers; }
  ArmedMark(const ArmedMark&) = delete;
  ArmedMark& operator=(const ArmedMark&) = delete;
};
}  // namespace detail

// How many rule timers wait now (across pages).
inline int armedRuleTimers() { return detail::armedRuleTimers.load(); }

// Waits on `timer` as `async_wait` does, counting it as armed until its handler has run
// (fired or cancelled) or was dropped unrun (by a closed page's executor).
template <class Handler>
void waitRuleTimer(device::CoreTimer& timer, Handler handler) {
  timer.async_wait([handler = std::move(handler),
                    mark = std::make_shared<detail::ArmedMark>()](const boost::system::error_code& ec) mutable {
    mark.reset();
    handler(ec);
  });
}

}  // namespace kt::views
