// What the tray shows of the watched mice and when the desktop is told of a low battery: the
// icon's tooltip and its menu lines in the current language ("KT508WX · 2.4G · 85 %"), and
// a notification when a battery falls to 15 % or below and again at 5 % or below, once per
// discharge (charging starts afresh), none while charging, none when the user turned them
// off. The shell draws what this decides, on its own thread.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "context/kv_store.h"
#include "i18n/translator.h"
#include "views/mouse_watch.h"

namespace kt::views {

// The two warnings of one discharge. A threshold warns again only once the battery has been
// charged above it: a charging flag that comes and goes at 12 % is the same discharge.
class LowBatteryRule {
 public:
  static constexpr int kLowLevel = 15;
  static constexpr int kCriticalLevel = 5;
  enum class Warning { None, Low, Critical };
  // The warning a report of `level` (0: unknown) calls for now. A fall straight past 5 %
  // gives only the critical one.
  Warning next(int level, bool charging);

 private:
  struct Threshold {
    int at;
    bool warned = false;
    bool chargedSince = false;  // charging was reported since the warning
    void seen(int level, bool charging);
    // True once per discharge, when `level` is at or below the threshold.
    bool reached(int level);
  };
  Threshold low_{kLowLevel};
  Threshold critical_{kCriticalLevel};
};

struct TrayState {
  std::string tooltip;             // "KT508WX" with no mouse; else one line per mouse
  std::vector<std::string> lines;  // the menu's lines, one per mouse
  bool operator==(const TrayState&) const = default;
};

struct DesktopNotice {
  std::string id;  // a later notice of the same mouse replaces the earlier one
  std::string title;
  std::string body;
};

class MouseTray {
 public:
  // `watch` and `store` must outlive the tray; `lang` is the language to start in.
  MouseTray(MouseWatch& watch, context::KvStore& store, std::string_view lang);
  ~MouseTray();
  MouseTray(const MouseTray&) = delete;
  MouseTray& operator=(const MouseTray&) = delete;

  // Called on the core loop: the tray's new state (also once when set), and each notice.
  void setOnState(std::function<void(const TrayState&)> onState);
  std::function<void(const DesktopNotice&)> onNotice;

  // The language the views switched to.
  void setLanguage(std::string_view lang);
  const TrayState& state() const { return state_; }

 private:
  void update();
  std::string describe(const MouseWatch::Mouse& mouse) const;
  void warn(const MouseWatch::Mouse& mouse, LowBatteryRule::Warning warning);

  MouseWatch& watch_;
  context::KvStore& store_;
  i18n::Translator translator_;
  int watchCallback_ = 0;
  TrayState state_;
  std::function<void(const TrayState&)> onState_;
  // By product name: the same mouse plugged in again is the same discharge.
  std::map<std::string, LowBatteryRule> rules_;
};

}  // namespace kt::views
