"""Profiles that follow the window in front on a wlroots compositor: the real program under a
headless sway, two Wayland windows of different app_id focused one after the other (as the
user would, here through sway's IPC), switch the simulated mouse to the profile that names the
first (its settings frame on the wire log) and back to the profile chosen before.

usage: desktop_focus_wayland.py KT508WX_EXECUTABLE WORK_DIR
"""

import atexit
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_common import WAIT, fail, wait_until  # noqa: E402
from desktop_focus import game_rule_setup, profile_switches, switch_there_and_back  # noqa: E402

# A window of the given app_id, as any GTK program on Wayland names itself.
WINDOW = """
import sys, gi
gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk
GLib.set_prgname(sys.argv[1])
window = Gtk.Window(title=sys.argv[1])
window.set_default_size(320, 200)
window.connect("destroy", Gtk.main_quit)
window.show_all()
Gtk.main()
"""


def start_sway(work):
    """A headless sway with its own runtime folder. sway refuses to run as root, so a test run
    as root starts it as nobody (root's clients may still connect)."""
    runtime = tempfile.mkdtemp(prefix="kt-sway-", dir="/tmp")
    atexit.register(shutil.rmtree, runtime, True)
    # In its runtime folder, which it may read whoever it runs as (a checkout may sit in a
    # folder only its owner can enter).
    config = os.path.join(runtime, "sway.config")
    with open(config, "w") as out:
        out.write("output HEADLESS-1 resolution 1280x720\n")
    env = {"PATH": os.environ["PATH"], "HOME": runtime, "XDG_RUNTIME_DIR": runtime, "WLR_BACKENDS": "headless",
           "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
    command = ["sway", "-c", config]
    if os.geteuid() == 0:
        shutil.chown(runtime, "nobody", "nogroup")
        command = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", *command]
    log = open(os.path.join(work, "sway.log"), "w")
    sway = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT)
    display = wait_until("sway's socket", lambda: (glob.glob(os.path.join(runtime, "wayland-*[0-9]")) or [None])[0])
    ipc = wait_until("sway's IPC socket", lambda: (glob.glob(os.path.join(runtime, "sway-ipc.*.sock")) or [None])[0])
    return sway, runtime, display, ipc


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=WAIT)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def main():
    exe, work = sys.argv[1:3]
    env, data, wire, stages = game_rule_setup(exe, work, "kt-focus-game")

    sway, runtime, display, ipc = start_sway(work)
    wayland = dict(env, WAYLAND_DISPLAY=display, GDK_BACKEND="wayland", SWAYSOCK=ipc)
    wayland.pop("DISPLAY", None)
    children = [sway]
    try:
        log = open(os.path.join(work, "program.log"), "w")
        program = subprocess.Popen([exe, "--simulate", "--data-dir", data, "--sim-log", wire, "--verbose"],
                                   env=wayland, stdin=subprocess.PIPE, stdout=log, stderr=subprocess.STDOUT, text=True)
        children.append(program)

        def said(text):
            with open(os.path.join(work, "program.log")) as out:
                return text in out.read()

        wait_until("the program following sway's windows",
                   lambda: said("following the window in front through the wlroots foreign-toplevel protocol"))
        watch = subprocess.Popen([exe, "watch", "--json"], env=env, stdout=subprocess.PIPE, text=True)
        children.append(watch)
        if json.loads(watch.stdout.readline())["event"] != "connected":
            fail("watch did not start with the mouse")
        for app in ["kt-focus-game", "kt-focus-editor"]:
            children.append(subprocess.Popen(["/usr/bin/python3", "-c", WINDOW, app], env=wayland))

        def focus(app):
            subprocess.run(["swaymsg", f'[app_id="{app}"] focus'], env=wayland, check=True, capture_output=True,
                           timeout=WAIT)

        def tree_has(app):
            tree = subprocess.run(["swaymsg", "-t", "get_tree"], env=wayland, capture_output=True, text=True,
                                  timeout=WAIT).stdout
            return f'"app_id": "{app}"' in tree

        wait_until("both windows", lambda: tree_has("kt-focus-game") and tree_has("kt-focus-editor"))
        focus("kt-focus-editor")
        switch_there_and_back(stages, lambda: focus("kt-focus-game"), lambda: focus("kt-focus-editor"))
        switches = profile_switches(watch)
        if switches != [("Game", "application", "kt-focus-game"), ("onboardConfig", "returned", None)]:
            fail(f"watch told the switches {switches}")
        print(f"watch told: {switches}")
    finally:
        for child in reversed(children):
            stop(child)
        shutil.rmtree(runtime, ignore_errors=True)
    print("desktop focus on wlroots: OK")


if __name__ == "__main__":
    main()
