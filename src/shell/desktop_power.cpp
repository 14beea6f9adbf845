/*
 * Boils a few D-Bus properties down to one yes-or-no answer about saving power and reports it only
 * when it flips. The constructor starts one asynchronous proxy per table entry; onProxy collects
 * them and holds update back until the last has succeeded or failed. After that, property and
 * owner signals run update, which recomputes from the proxies' cached values and not from the
 * signal's contents.
 */
#include "shell/desktop_power.h"

#include <string_view>

#include "views/power_saving.h"

namespace kt::shell {

namespace {

struct Service {
  const char* name;
  const char* path;
  const char* interface;
};

// The profile daemon took UPower's namespace in later versions; Debian 12 has the older name.
constexpr Service kServices[] = {
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
     "org.freedesktop.UPower.PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
    {"org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.UPower"},
    {"org.freedesktop.UPower", "/org/freedesktop/UPower/devices/DisplayDevice", "org.freedesktop.UPower.Device"},
};

// UPower's warning levels: 3 is low, 4 critical, 5 the action level.
constexpr guint32 kWarningLow = 3;

// Gives null when the proxy serves another interface or nobody owns its bus name, so update can
// ask each proxy for each property and an absent service leaves the defaults. A non-null result is
// a reference the caller must release.
GVariant* property(GDBusProxy* proxy, const char* interface, const char* name) {
  if (std::string_view(g_dbus_proxy_get_interface_name(proxy)) != interface) return nullptr;
  char* owner = g_dbus_proxy_get_name_owner(proxy);
  if (!owner) return nullptr;
  g_free(owner);
  return g_dbus_proxy_get_cached_property(proxy, name);
}

}  // namespace

DesktopPowerWatch::DesktopPowerWatch(GDBusConnection* bus, std::function<void(bool)> onChange)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))), cancel_(g_cancellable_new()), onChange_(std::move(onChange)) {
  for (const auto& service : kServices) {
    ++waiting_;
    // The answers arrive through the main loop, so waiting_ has counted the whole table before the
    // first onProxy runs.
    g_dbus_proxy_new(bus_, G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START, nullptr, service.name, service.path, service.interface,
                     cancel_, &DesktopPowerWatch::onProxy, this);
  }
}

DesktopPowerWatch::~DesktopPowerWatch() {
  // Proxies still being made end cancelled, without this object.
  g_cancellable_cancel(cancel_);
  for (auto* proxy : proxies_) {
    // The handlers carry this pointer, so they must go before it does, even if something else
    // still holds the proxy.
    g_signal_handlers_disconnect_by_data(proxy, this);
    g_object_unref(proxy);
  }
  g_object_unref(cancel_);
  g_object_unref(bus_);
}

void DesktopPowerWatch::onProxy(GObject*, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GDBusProxy* proxy = g_dbus_proxy_new_finish(result, &error);
  if (!proxy) {
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_error_free(error);
    // Cancellation comes from the destructor, so data may already dangle here; any other failure
    // still counts as an answer below.
    if (cancelled) return;
  }
  auto* self = static_cast<DesktopPowerWatch*>(data);
  --self->waiting_;
  if (proxy) {
    self->proxies_.push_back(proxy);
    g_signal_connect(proxy, "g-properties-changed", G_CALLBACK(&DesktopPowerWatch::onProxyChanged), self);
    g_signal_connect(proxy, "notify::g-name-owner", G_CALLBACK(&DesktopPowerWatch::onOwnerChanged), self);
  }
  if (self->waiting_ == 0) self->update();
}

void DesktopPowerWatch::onProxyChanged(GDBusProxy*, GVariant*, GStrv, gpointer self) {
  static_cast<DesktopPowerWatch*>(self)->update();
}

void DesktopPowerWatch::onOwnerChanged(GObject*, GParamSpec*, gpointer self) {
  static_cast<DesktopPowerWatch*>(self)->update();
}

void DesktopPowerWatch::update() {
  // An early proxy can signal while others are pending; going on would report a state drawn from
  // part of the services.
  if (waiting_ > 0) return;
  std::string profile;
  bool onBattery = false;
  bool low = false;
  for (auto* proxy : proxies_) {
    for (const char* interface : {"org.freedesktop.UPower.PowerProfiles", "net.hadess.PowerProfiles"})
      if (GVariant* value = property(proxy, interface, "ActiveProfile")) {
        // The first non-empty profile wins, in the order the proxies were finished, not the
        // table's.
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) && profile.empty())
          profile = g_variant_get_string(value, nullptr);
        g_variant_unref(value);
      }
    if (GVariant* value = property(proxy, "org.freedesktop.UPower", "OnBattery")) {
      if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) onBattery = g_variant_get_boolean(value);
      g_variant_unref(value);
    }
    if (GVariant* value = property(proxy, "org.freedesktop.UPower.Device", "WarningLevel")) {
      if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) low = g_variant_get_uint32(value) >= kWarningLow;
      g_variant_unref(value);
    }
  }
  const int saving = views::desktopSavesPower(profile, onBattery, low) ? 1 : 0;
  // told_ starts at -1 and saving is 0 or 1, so the first full pass always reports.
  if (saving == told_) return;
  told_ = saving;
  onChange_(saving == 1);
}

}  // namespace kt::shell
