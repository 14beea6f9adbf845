// The desktop's power state as the watch reads it from the bus: fake profile and UPower
// services on the test's own session bus, their properties changed as the real ones change.
#include "shell/desktop_power.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace kt::shell {
namespace {

// One object with read-only properties, owned under its service's name on `bus`.
class FakeService {
 public:
  FakeService(GDBusConnection* bus, const char* name, const char* path, const char* interface, const char* xml)
      : bus_(bus), path_(path), interface_(interface) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    static const GDBusInterfaceVTable vtable{nullptr, &FakeService::get, nullptr, {}};
    id_ = g_dbus_connection_register_object(bus, path, node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    owner_ = g_bus_own_name_on_connection(bus, name, G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
  }
  ~FakeService() {
    g_bus_unown_name(owner_);
    g_dbus_connection_unregister_object(bus_, id_);
    for (auto& [name, value] : values_) g_variant_unref(value);
  }
  // Sets a property and says so on the bus, as the services do.
  void set(const char* name, GVariant* value) {
    g_variant_ref_sink(value);
    if (values_.count(name)) g_variant_unref(values_[name]);
    values_[name] = value;
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&changed, "{sv}", name, value);
    g_dbus_connection_emit_signal(bus_, nullptr, path_, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                  g_variant_new("(sa{sv}as)", interface_, &changed, nullptr), nullptr);
  }

 private:
  static GVariant* get(GDBusConnection*, const char*, const char*, const char*, const char* name, GError** error,
                       gpointer self) {
    auto& values = static_cast<FakeService*>(self)->values_;
    auto found = values.find(name);
    if (found == values.end()) {
      g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no %s", name);
      return nullptr;
    }
    return g_variant_ref(found->second);
  }

  GDBusConnection* bus_;
  const char* path_;
  const char* interface_;
  guint id_ = 0;
  guint owner_ = 0;
  std::map<std::string, GVariant*> values_;
};

constexpr const char* kProfilesXml =
    "<node><interface name='net.hadess.PowerProfiles'><property name='ActiveProfile' type='s' access='read'/>"
    "</interface></node>";
constexpr const char* kUPowerXml =
    "<node><interface name='org.freedesktop.UPower'><property name='OnBattery' type='b' access='read'/>"
    "</interface></node>";
constexpr const char* kDisplayXml =
    "<node><interface name='org.freedesktop.UPower.Device'><property name='WarningLevel' type='u' access='read'/>"
    "</interface></node>";

// Runs GLib's loop until `heard` holds `want`; false after a minute without it.
bool until(const std::optional<bool>& heard, bool want) {
  const gint64 end = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
  while (heard != want) {
    if (g_get_monotonic_time() > end) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

TEST(DesktopPower, SavesPowerOnThePowerSaverProfileAndOnALowBatteryOnBatteryPower) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(bus, nullptr) << "the test runs on a session bus of its own (dbus-run-session)";
  FakeService profiles(bus, "net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles",
                       kProfilesXml);
  FakeService upower(bus, "org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.UPower", kUPowerXml);
  FakeService display(bus, "org.freedesktop.UPower", "/org/freedesktop/UPower/devices/DisplayDevice",
                      "org.freedesktop.UPower.Device", kDisplayXml);
  profiles.set("ActiveProfile", g_variant_new_string("balanced"));
  upower.set("OnBattery", g_variant_new_boolean(FALSE));
  display.set("WarningLevel", g_variant_new_uint32(1));

  std::optional<bool> heard;
  DesktopPowerWatch watch(bus, [&](bool saving) { heard = saving; });
  ASSERT_TRUE(until(heard, false)) << "the first answer";

  const struct {
    const char* what;
    FakeService& service;
    const char* property;
    GVariant* (*value)();
    bool saving;
  } steps[] = {
      {"power-saver", profiles, "ActiveProfile", [] { return g_variant_new_string("power-saver"); }, true},
      {"balanced again", profiles, "ActiveProfile", [] { return g_variant_new_string("balanced"); }, false},
      {"a low battery on the mains", display, "WarningLevel", [] { return g_variant_new_uint32(3); }, false},
      {"unplugged with a low battery", upower, "OnBattery", [] { return g_variant_new_boolean(TRUE); }, true},
      {"the battery no longer low", display, "WarningLevel", [] { return g_variant_new_uint32(2); }, false},
      {"critical on battery", display, "WarningLevel", [] { return g_variant_new_uint32(4); }, true},
      {"plugged in", upower, "OnBattery", [] { return g_variant_new_boolean(FALSE); }, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.service.set(step.property, step.value());
    EXPECT_TRUE(until(heard, step.saving));
  }
  g_object_unref(bus);
}

}  // namespace
}  // namespace kt::shell
