"""A stand-in for KWin on a private session bus: it owns org.kde.KWin, offers the Scripting
interface (loadScript, unloadScript, and run on the loaded script's object), and runs a loaded
script with kwin_script_runner.mjs, making the D-Bus calls the script makes as KWin would
(from KWin's own connection)."""

import json
import subprocess
import threading

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

SCRIPTING = """
<node>
  <interface name="org.kde.kwin.Scripting">
    <method name="loadScript"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="i" direction="out"/></method>
    <method name="unloadScript"><arg type="s" direction="in"/><arg type="b" direction="out"/></method>
  </interface>
  <interface name="org.kde.kwin.Script">
    <method name="run"/>
    <method name="stop"/>
  </interface>
</node>
"""

SIGNATURES = {"Activated": "(sss)", "Windows": "(s)"}


class FakeKWin:
    def __init__(self, node, runner):
        self.node, self.runner = node, runner
        self.scripts = {}  # plugin name -> file
        self.unloaded = []
        self.process = None
        self.calls = []  # the script's calls, as made
        self.loop = GLib.MainLoop()
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        info = Gio.DBusNodeInfo.new_for_xml(SCRIPTING)
        self.bus.register_object("/Scripting", info.interfaces[0], self._method)
        self.bus.register_object("/Scripting/Script1", info.interfaces[1], self._method)
        owned = threading.Event()
        Gio.bus_own_name_on_connection(self.bus, "org.kde.KWin", Gio.BusNameOwnerFlags.NONE,
                                       lambda *_: owned.set(), None)
        self.thread = threading.Thread(target=self.loop.run, daemon=True)
        self.thread.start()
        if not owned.wait(30):
            raise RuntimeError("the fake KWin did not get its name")

    def _method(self, connection, sender, path, interface, method, params, invocation):
        if method == "loadScript":
            file, name = params.unpack()
            self.scripts[name] = file
            invocation.return_value(GLib.Variant("(i)", (1,)))
        elif method == "unloadScript":
            (name,) = params.unpack()
            self.unloaded.append(name)
            had = self.scripts.pop(name, None) is not None
            if had and self.process:
                self.process.stdin.close()
                self.process = None
            invocation.return_value(GLib.Variant("(b)", (had,)))
        elif method == "run" and self.scripts:
            self.process = subprocess.Popen([self.node, self.runner, list(self.scripts.values())[-1]],
                                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            threading.Thread(target=self._relay, args=(self.process,), daemon=True).start()
            invocation.return_value(None)
        else:
            invocation.return_value(None)

    def _relay(self, process):
        for line in process.stdout:
            call = json.loads(line)
            self.calls.append(call)
            self.bus.call_sync(call["service"], call["path"], call["iface"], call["method"],
                               GLib.Variant(SIGNATURES[call["method"]], tuple(call["args"])), None,
                               Gio.DBusCallFlags.NONE, 5000, None)

    def act(self, line):
        """Acts on the running script's workspace ("open CLASS", "activate CLASS", ...)."""
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def close(self):
        if self.process:
            self.process.stdin.close()
            self.process.wait()
        self.loop.quit()
