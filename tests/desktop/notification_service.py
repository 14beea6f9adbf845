"""A notification service for tests: it owns org.freedesktop.Notifications on the test's
private session bus, as a desktop's notification daemon does, and keeps every notification it
is asked to show (summary and body, in order) instead of showing it."""

from gi.repository import Gio, GLib

SERVICE_XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>
"""


class NotificationService:
    def __init__(self, pump, timeout=10):
        self.shown = []  # (summary, body) of every Notify call, in order
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        info = Gio.DBusNodeInfo.new_for_xml(SERVICE_XML).interfaces[0]
        self.bus.register_object("/org/freedesktop/Notifications", info, self._on_call, None, None)
        self.owned = False
        Gio.bus_own_name_on_connection(self.bus, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE,
                                       self._on_acquired, None)
        waited = 0.0
        while not self.owned and waited < timeout:
            pump(0.05)
            waited += 0.05
        if not self.owned:
            raise RuntimeError("could not own org.freedesktop.Notifications")

    def _on_acquired(self, _connection, _name):
        self.owned = True

    def _on_call(self, _connection, _sender, _path, _interface, method, parameters, invocation):
        if method == "Notify":
            _app, _replaces, _icon, summary, body, _actions, _hints, _timeout = parameters.unpack()
            self.shown.append((summary, body))
            invocation.return_value(GLib.Variant("(u)", (len(self.shown),)))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("test", "kt508wx tests", "1", "1.2")))
        else:
            invocation.return_value(None)
