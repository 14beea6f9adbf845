// What the pages and the tray show of a mouse's battery: the level, whether it charges and
// the picture for it. A level the mouse has not reported (0, the device context's starting
// value, which the connect sequence never takes) shows nothing rather than "0 %".
#pragma once

#include <optional>
#include <string>

#include "base/records.h"

namespace kt::views {

struct BatteryShown {
  int level = 0;  // 1-100
  bool charging = false;
  std::string picture;  // "battery_100", "battery_75", ... "battery_5", or "battery_charge"

  static constexpr const char* tsName = "BatteryShown";
  static constexpr auto members() {
    return std::tuple{
        kt::member("level", &BatteryShown::level), kt::member("charging", &BatteryShown::charging),
        kt::member("picture", &BatteryShown::picture,
                   "A picture under svgs/: \"battery_100\", \"battery_75\", \"battery_50\", \"battery_25\", "
                   "\"battery_5\", \"battery_charge\".")};
  }
};

// Nothing for an unknown level (0 or below); a level past 100 shows as 100.
std::optional<BatteryShown> batteryShown(int level, int chargeFlag);

}  // namespace kt::views
