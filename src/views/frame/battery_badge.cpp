#include "views/frame/battery_badge.h"

#include <algorithm>

namespace kt::views {

std::optional<BatteryShown> batteryShown(int level, int chargeFlag) {
  if (level <= 0) return std::nullopt;
  BatteryShown shown;
  shown.level = std::min(level, 100);
  shown.charging = chargeFlag != 0;
  // Each picture stands for the levels nearest to it; the emptiest one starts at 15 %, where
  // the low-battery warning starts too.
  const int l = shown.level;
  const char* picture = l > 87   ? "battery_100"
                        : l > 62 ? "battery_75"
                        : l > 37 ? "battery_50"
                        : l > 15 ? "battery_25"
                                 : "battery_5";
  shown.picture = shown.charging ? "battery_charge" : picture;
  return shown;
}

}  // namespace kt::views
