/*
 * Turns the watched mice into the tray's text and decides when a low battery deserves a notice.
 * Each change from the watch runs `update()`, which rebuilds the state and feeds the mouse's
 * battery report to the rule kept under its product name. A warning goes out through `onNotice` at
 * once, while the state reaches `onState_` only if it differs from the last one.
 */
#include "views/frame/mouse_tray.h"

#include "base/console.h"
#include "context/battery_notice_setting.h"
#include "model/device_catalog.h"

namespace kt::views {

namespace {
constexpr const char* kWired = "有线连接";
constexpr const char* kSeparator = " · ";

// The catalogue's name of the mouse, else its product name.
std::string shownName(const MouseWatch::Mouse& mouse) {
  std::string name = device::findCatalogEntry(mouse.productName).displayName;
  return name.empty() ? mouse.productName : name;
}
}  // namespace

void LowBatteryRule::Threshold::seen(int level, bool charging) {
  if (charging) chargedSince = true;
  // Rearming needs both charging after the warning and a level above the threshold. At 15, a
  // warning at 14 followed by charging to 16 rearms; a reading that drifts from 14 to 16 without
  // charging does not.
  if (warned && chargedSince && level > at) warned = chargedSince = false;
}

bool LowBatteryRule::Threshold::reached(int level) {
  if (warned || level > at) return false;
  warned = true;
  // Drops charging seen before this warning, so that only later charging can rearm the threshold.
  chargedSince = false;
  return true;
}

LowBatteryRule::Warning LowBatteryRule::next(int level, bool charging) {
  // Both thresholds see the report before the early return, so charging is remembered even when
  // the level is 0.
  low_.seen(level, charging);
  critical_.seen(level, charging);
  if (charging || level <= 0) return Warning::None;
  if (critical_.reached(level)) {
    low_.reached(level);  // a fall straight past 5 % gives only the critical one
    return Warning::Critical;
  }
  return low_.reached(level) ? Warning::Low : Warning::None;
}

MouseTray::MouseTray(MouseWatch& watch, context::KvStore& store, std::string_view lang)
    : watch_(watch), store_(store), translator_(lang) {
  watchCallback_ = watch_.onChanged([this] { update(); });
  update();
}

MouseTray::~MouseTray() { watch_.removeOnChanged(watchCallback_); }

void MouseTray::setOnState(std::function<void(const TrayState&)> onState) {
  onState_ = std::move(onState);
  if (onState_) onState_(state_);
}

void MouseTray::setLanguage(std::string_view lang) {
  translator_.setLanguage(lang);
  // Running the rules again with unchanged levels gives no second notice, since a threshold that
  // has warned stays quiet.
  update();
}

std::string MouseTray::describe(const MouseWatch::Mouse& mouse) const {
  std::string line =
      shownName(mouse) + kSeparator + translator_.t(mouse.connectMode == kWired ? "wiredConnect" : "2.4GConnect");
  if (mouse.battery > 0)
    line += kSeparator + translator_.t("batteryPercent", {{"level", std::to_string(mouse.battery)}});
  if (mouse.battery > 0 && mouse.chargeFlag != 0) line += kSeparator + translator_.t("trayCharging");
  return line;
}

void MouseTray::update() {
  TrayState next;
  for (const auto& mouse : watch_.mice()) {
    next.lines.push_back(describe(mouse));
    warn(mouse, rules_[mouse.productName].next(mouse.battery, mouse.chargeFlag != 0));
  }
  if (next.lines.empty()) {
    next.tooltip = "KT508WX";
  } else {
    for (const auto& line : next.lines) next.tooltip += (next.tooltip.empty() ? "" : "\n") + line;
  }
  if (next == state_) return;
  state_ = std::move(next);
  if (onState_) onState_(state_);
}

void MouseTray::warn(const MouseWatch::Mouse& mouse, LowBatteryRule::Warning warning) {
  if (warning == LowBatteryRule::Warning::None || !onNotice) return;
  try {
    if (!context::loadBatteryNotices(store_)) return;
  } catch (const std::exception& e) {
    // An unreadable setting counts as on: after the log line the notice is still sent.
    logWarn(std::string("the battery notice setting could not be read: ") + e.what());
  }
  const std::string name = shownName(mouse);
  const bool critical = warning == LowBatteryRule::Warning::Critical;
  const i18n::TextValues values = {{"name", name}, {"level", std::to_string(mouse.battery)}};
  DesktopNotice notice;
  notice.id = "battery-" + mouse.productName;
  notice.title = translator_.t(critical ? "batteryCriticalTitle" : "batteryLowTitle");
  notice.body = translator_.t(critical ? "batteryCriticalBody" : "batteryLowBody", values);
  logInfo("battery notice: " + notice.title + " (" + std::to_string(mouse.battery) + " %)");
  onNotice(notice);
}

}  // namespace kt::views
