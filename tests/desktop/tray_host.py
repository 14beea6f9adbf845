"""A minimal tray host for tests: it owns the session bus name of the status-notifier watcher,
so the program's indicator registers with it, and it reads and drives that indicator and its
menu the way a desktop panel does (D-Bus properties and the dbusmenu interface)."""

import time

from gi.repository import Gio, GLib

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""


def pump(seconds=0.0):
    """Lets the D-Bus connection deliver what arrived (the host has no main loop of its own)."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


class TrayHost:
    def __init__(self):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.items = []  # (bus name, object path) in order of registration
        info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]
        self.bus.register_object("/StatusNotifierWatcher", info, self._on_call, self._on_property, None)
        self.owned = False
        Gio.bus_own_name_on_connection(self.bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
                                       self._on_acquired, None)
        deadline = time.monotonic() + 10
        while not self.owned and time.monotonic() < deadline:
            pump(0.05)
        if not self.owned:
            raise RuntimeError("could not own org.kde.StatusNotifierWatcher")

    def _on_acquired(self, _connection, _name):
        self.owned = True

    def _on_call(self, _connection, sender, _path, _interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem":
            (service,) = parameters.unpack()
            # Items pass either their object path (then the caller is the bus name) or a name.
            if service.startswith("/"):
                self.items.append((sender, service))
            else:
                self.items.append((service, "/StatusNotifierItem"))
        invocation.return_value(None)

    def _on_property(self, _connection, _sender, _path, _interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", [f"{bus}{path}" for bus, path in self.items])
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        if name == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def wait_for_item(self, timeout):
        deadline = time.monotonic() + timeout
        while not self.items and time.monotonic() < deadline:
            pump(0.1)
        return self.items[-1] if self.items else None

    def call(self, bus_name, path, interface, method, args, reply_type):
        return self.bus.call_sync(bus_name, path, interface, method, args, GLib.VariantType.new(reply_type),
                                  Gio.DBusCallFlags.NONE, 10000, None).unpack()

    def item_properties(self, item):
        bus_name, path = item
        (props,) = self.call(bus_name, path, "org.freedesktop.DBus.Properties", "GetAll",
                             GLib.Variant("(s)", ("org.kde.StatusNotifierItem",)), "(a{sv})")
        return props

    def menu_items(self, item):
        """The top-level entries of the item's menu: a list of (id, label)."""
        bus_name = item[0]
        menu_path = self.item_properties(item)["Menu"]
        _revision, (_root, _props, children) = self.call(bus_name, menu_path, "com.canonical.dbusmenu", "GetLayout",
                                                         GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        return [(child_id, props.get("label")) for child_id, props, _grand in children]

    def click_menu_item(self, item, item_id):
        bus_name = item[0]
        menu_path = self.item_properties(item)["Menu"]
        self.call(bus_name, menu_path, "com.canonical.dbusmenu", "Event",
                  GLib.Variant("(isvu)", (item_id, "clicked", GLib.Variant("s", ""), 0)), "()")

    def secondary_activate(self, item):
        """What a panel does on a middle click on the icon."""
        bus_name, path = item
        self.call(bus_name, path, "org.kde.StatusNotifierItem", "SecondaryActivate", GLib.Variant("(ii)", (0, 0)), "()")
