#include "async/core_clock.h"

#include <atomic>

namespace kt::device {

namespace {
// The clock's distance from the steady clock, and, while held, the time it stands at.
std::atomic<std::chrono::steady_clock::rep> offset{0};
std::atomic<bool> isHeld{false};
std::atomic<std::chrono::steady_clock::rep> heldAt{0};

CoreClock::time_point fromSteady(std::chrono::steady_clock::time_point t) {
  return CoreClock::time_point(t.time_since_epoch() + CoreClock::duration(offset.load()));
}
}  // namespace

CoreClock::time_point CoreClock::now() noexcept {
  if (isHeld.load()) return time_point(duration(heldAt.load()));
  return fromSteady(std::chrono::steady_clock::now());
}

void CoreClock::hold() {
  if (isHeld.load()) return;
  heldAt.store(now().time_since_epoch().count());
  isHeld.store(true);
}

void CoreClock::advance(duration by) {
  if (isHeld.load()) heldAt.fetch_add(by.count());
  else offset.fetch_add(by.count());
}

void CoreClock::release() {
  if (!isHeld.load()) return;
  // Running on from where it stands: never backwards.
  offset.store(heldAt.load() - std::chrono::steady_clock::now().time_since_epoch().count());
  isHeld.store(false);
}

bool CoreClock::held() noexcept { return isHeld.load(); }

}  // namespace kt::device
