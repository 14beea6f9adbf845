"""Profiles that follow the window in front, in the real program under Xvfb: two windows with
different WM_CLASS, made the active window one after the other as a window manager would (the
root's _NET_ACTIVE_WINDOW), switch the simulated mouse to the profile that names the first
(its settings frame on the wire log) and back to the profile chosen before.

usage: desktop_focus.py KT508WX_EXECUTABLE WORK_DIR
"""

import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x_windows  # noqa: E402
from desktop_common import WAIT, fail, private_environment, wait_until  # noqa: E402

TITLE = "KT508WX"


def settings_stage0(line):
    """The first DPI stage of a settings frame (report f0, command 0f ae), else None."""
    frame = bytes.fromhex(line.strip())
    if len(frame) < 15 or frame[1] != 0x0F or frame[2] != 0xAE:
        return None
    return frame[13] | frame[14] << 8


def game_rule_setup(exe, work, app):
    """A fresh data folder where the profile Game (first stage 400) names `app` and the onboard
    configuration (800) is in use. Returns the environment, the data folder, the wire log's path
    and a function giving the first stages of the settings frames on the wire so far."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = private_environment(work)
    data = os.path.join(work, "data")
    wire = os.path.join(work, "wire.log")

    def cli(*args):
        subprocess.run([exe, *args, "--simulate", "--data-dir", data, "--lang", "en_US"], env=env, check=True,
                       capture_output=True, timeout=WAIT)

    cli("profile", "create", "Game")
    cli("profile", "switch", "Game")
    cli("dpi", "set", "400,1600")
    cli("profile", "switch", "onboardConfig")
    cli("profile", "apps", "Game", "--add", app)

    def stages():
        if not os.path.exists(wire):
            return []
        with open(wire) as log:
            return [s for s in map(settings_stage0, log) if s is not None]

    return env, data, wire, stages


def switch_there_and_back(stages, to_game, to_editor):
    """Brings the game to the front, then the editor, and checks that the wire shows the game's
    profile, then the one chosen before, each sent once."""
    to_game()
    wait_until("the game's profile on the wire", lambda: stages()[-1:] == [400])
    print(f"game in front: settings frames with first stages {stages()}")
    to_editor()
    wait_until("the profile chosen before on the wire", lambda: stages()[-1:] == [800])
    print(f"editor in front: settings frames with first stages {stages()}")
    if stages() != [400, 800]:
        fail(f"settings frames {stages()}, expected one switch each way")


def profile_switches(watch, count=2):
    """The first `count` profile switches `watch --json` told: (profile, reason, app)."""
    switches = []
    while len(switches) < count:
        event = json.loads(watch.stdout.readline())
        if event["event"] == "profile":
            switches.append((event["profile"], event["reason"], event.get("app")))
    return switches


def main():
    exe, work = sys.argv[1:3]
    env, data, wire, stages = game_rule_setup(exe, work, "kt-focus-game")

    log = open(os.path.join(work, "program.log"), "w")
    program = subprocess.Popen([exe, "--simulate", "--data-dir", data, "--sim-log", wire, "--verbose"], env=env,
                               stdin=subprocess.PIPE, stdout=log, stderr=subprocess.STDOUT, text=True)
    wm = None
    try:
        wait_until("the window", lambda: x_windows.viewable(TITLE))
        # A script listening to the running program tells each switch and why.
        watch = subprocess.Popen([exe, "watch", "--json"], env=env, stdout=subprocess.PIPE, text=True)
        if json.loads(watch.stdout.readline())["event"] != "connected":
            fail("watch did not start with the mouse")
        wm = x_windows.FakeWindowManager()
        game = wm.open_window("kt-focus-game", "KtFocusGame")
        editor = wm.open_window("kt-focus-editor", "KtFocusEditor", pid=os.getpid())
        wm.activate(editor)

        switch_there_and_back(stages, lambda: wm.activate(game), lambda: wm.activate(editor))
        switches = profile_switches(watch)
        watch.terminate()
        watch.wait()
        if switches != [("Game", "application", "kt-focus-game"), ("onboardConfig", "returned", None)]:
            fail(f"watch told the switches {switches}")
        print(f"watch told: {switches}")
        with open(os.path.join(work, "program.log")) as text:
            said = text.read()
        if "following the window in front through X11" not in said:
            fail("the program did not say it follows windows through X11")
    finally:
        if wm:
            wm.close()
        program.terminate()
        try:
            program.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
    print("desktop focus: OK")


if __name__ == "__main__":
    main()
