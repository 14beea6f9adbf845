// The desktop's power state, from the system's own services on the bus: the power profile
// (power-profiles-daemon's ActiveProfile, under its current and its older name) and UPower's
// OnBattery with its display device's WarningLevel. `onChange` hears whether the program should
// save power (views::desktopSavesPower) once the services have answered and on every change;
// a service that is not running counts as "not saving". GTK thread.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

namespace kt::shell {

class DesktopPowerWatch {
 public:
  // `bus` is the system bus (a test's own bus in tests); the watch keeps a reference.
  DesktopPowerWatch(GDBusConnection* bus, std::function<void(bool)> onChange);
  ~DesktopPowerWatch();
  DesktopPowerWatch(const DesktopPowerWatch&) = delete;
  DesktopPowerWatch& operator=(const DesktopPowerWatch&) = delete;

 private:
  static void onProxy(GObject* source, GAsyncResult* result, gpointer self);
  static void onProxyChanged(GDBusProxy* proxy, GVariant*, GStrv, gpointer self);
  static void onOwnerChanged(GObject* proxy, GParamSpec*, gpointer self);
  void update();

  GDBusConnection* bus_;
  GCancellable* cancel_;
  std::function<void(bool)> onChange_;
  std::vector<GDBusProxy*> proxies_;
  int waiting_ = 0;
  int told_ = -1;  // what onChange heard last: -1 nothing yet
};

}  // namespace kt::shell
