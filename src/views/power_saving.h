// Whether the desktop saves power now: its power profile is "power-saver", or the battery is
// low while the machine runs on it. The desktop shell learns it from the system; the home
// screen's animation slows down while it holds. Core thread only.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace kt::views {

class PowerSaving {
 public:
  bool on() const { return on_; }
  // Tells every listener of a change.
  void set(bool on) {
    if (on_ == on) return;
    on_ = on;
    for (const auto& entry : listeners_) entry.second(on);
  }
  // Returns the id `forget` takes.
  int listen(std::function<void(bool)> listener) {
    listeners_.emplace(++lastId_, std::move(listener));
    return lastId_;
  }
  void forget(int id) { listeners_.erase(id); }

 private:
  bool on_ = false;
  int lastId_ = 0;
  std::map<int, std::function<void(bool)>> listeners_;
};

// Whether the desktop's power state `profile` (the power profile's name, empty when no
// profile service runs), `onBattery` and `batteryLow` asks the program to save power.
inline bool desktopSavesPower(const std::string& profile, bool onBattery, bool batteryLow) {
  return profile == "power-saver" || (onBattery && batteryLow);
}

}  // namespace kt::views
