"""Profiles that follow the window in front on KDE Plasma's Wayland session, in the real program
against a fake KWin on the test's private session bus (dbus-run-session): the program loads its
script over KWin's Scripting interface, the fake runs it as KWin would, and two windows of
different class activated one after the other switch the simulated mouse to the profile that
names the first (its settings frame on the wire log) and back. A call from anyone but KWin is
refused. When the program ends, its script is unloaded.

usage: desktop_focus_kwin.py KT508WX_EXECUTABLE NODE WORK_DIR
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_common import WAIT, fail, wait_until  # noqa: E402
from desktop_focus import game_rule_setup, profile_switches, switch_there_and_back  # noqa: E402
from fake_kwin import FakeKWin  # noqa: E402

import gi  # noqa: E402

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402


def main():
    exe, node, work = sys.argv[1:4]
    env, data, wire, stages = game_rule_setup(exe, work, "KtFocusGame")

    kwin = FakeKWin(node, os.path.join(os.path.dirname(os.path.abspath(__file__)), "kwin_script_runner.mjs"))
    # A Plasma session on Wayland, as the program sees it; the window itself draws on Xvfb.
    plasma = dict(env, XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="KDE", WAYLAND_DISPLAY="kt-no-compositor",
                  GDK_BACKEND="x11")
    log = open(os.path.join(work, "program.log"), "w")
    program = subprocess.Popen([exe, "--simulate", "--data-dir", data, "--sim-log", wire, "--verbose"], env=plasma,
                               stdin=subprocess.PIPE, stdout=log, stderr=subprocess.STDOUT, text=True)
    try:
        def said(text):
            with open(os.path.join(work, "program.log")) as out:
                return text in out.read()

        wait_until("the program following KWin's windows",
                   lambda: said("following the window in front through KWin"))
        wait_until("the script running", lambda: kwin.process is not None and kwin.calls)
        kwin.act("open KtFocusGame")
        kwin.act("open KtFocusEditor")
        kwin.act("activate KtFocusEditor")

        # Someone else on the bus cannot pass for KWin.
        script = open(kwin.scripts["kt508wx-focus"]).read()
        service = script.split('var service = "')[1].split('"')[0]
        try:
            # A connection of its own: the process's shared one is the fake KWin's.
            other = Gio.DBusConnection.new_for_address_sync(
                Gio.dbus_address_get_for_bus_sync(Gio.BusType.SESSION, None),
                Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
                None, None)
            other.call_sync(service, "/com/administrator/KT508WX/Focus", "com.administrator.KT508WX.Focus",
                            "Activated", GLib.Variant("(sss)", ("KtFocusGame", "", "")), None,
                            Gio.DBusCallFlags.NONE, 5000, None)
            fail("a call from another connection was taken")
        except GLib.Error as error:
            if "AccessDenied" not in error.message:
                fail(f"a call from another connection failed otherwise: {error.message}")

        switch_there_and_back(stages, lambda: kwin.act("activate KtFocusGame"), lambda: kwin.act("activate KtFocusEditor"))
    finally:
        program.terminate()
        try:
            program.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
    if "kt508wx-focus" not in kwin.unloaded or kwin.scripts:
        fail(f"the script was not unloaded at the end (unloaded: {kwin.unloaded})")
    kwin.close()
    print("desktop focus on KDE Plasma: OK")


if __name__ == "__main__":
    main()
