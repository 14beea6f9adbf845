"""Desktop key labels test: the real program under Xvfb labels the keyboard palette by the X
server's layout and follows a change of it while running. Under `setxkbmap de` the row the
filter finds for "z" is the key the mouse knows as Y (usage 28); after `setxkbmap fr`, without a
restart, the row for "q" is the key it knows as A (usage 4). Each row is assigned to the right
button and checked on the simulated mouse's wire log; the window is captured at each step.

usage: desktop_key_labels.py KT508WX_EXECUTABLE WORK_DIR
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x_windows  # noqa: E402
from desktop_common import WAIT, fail, private_environment, wait_until  # noqa: E402
from desktop_profile_files import CARD, SIDE_PANEL_PIXEL, TITLE, Keyboard, Pointer, origin, pixel  # noqa: E402

# Points of the 1550 x 810 device page: the right button's callout, the keyboard sub-tab of
# the function panel that its selection opens, and the palette's filter field.
RIGHT_CALLOUT = (1095, 232)
KEYBOARD_TAB = (396, 210)
FILTER = (446, 308)
RIGHT = 1


def right_button_writes(wire_path):
    """The right button's slot of every write-bindings frame (report 240, command 9) so far."""
    if not os.path.exists(wire_path):
        return []
    with open(wire_path) as wire:
        lines = [line.strip() for line in wire if line.startswith("f009")]
    at = 8 + 4 * RIGHT
    return [[int(line[2 * i:2 * i + 2], 16) for i in range(at, at + 4)] for line in lines]


def main():
    exe, work = sys.argv[1:3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = private_environment(work)
    data_dir = os.path.join(work, "data")
    wire_path = os.path.join(work, "wire.log")
    subprocess.run([exe, "devices", "--simulate", "--data-dir", data_dir], env=env, check=True, capture_output=True,
                   timeout=WAIT)

    log_path = os.path.join(work, "program.log")
    log = open(log_path, "w")

    def log_says(text):
        with open(log_path, encoding="utf-8", errors="replace") as f:
            return text in f.read()

    program = subprocess.Popen([exe, "--simulate", "--verbose", "--data-dir", data_dir, "--sim-log", wire_path], env=env,
                               stdout=log, stderr=subprocess.STDOUT)
    pointer = Pointer()
    keyboard = Keyboard(pointer)
    keyboard.NAMES = dict(Keyboard.NAMES, **{"\b": "BackSpace"})
    shot = os.path.join(work, "window.png")
    try:
        window = wait_until("the window to appear", lambda: x_windows.viewable(TITLE))[0]
        left, top = origin(window)

        def at(point):
            return left + point[0], top + point[1]

        def capture(name):
            subprocess.run(["import", "-window", hex(window), os.path.join(work, name)], check=True)

        # The server goes back to its own layout when its last client leaves: the layout is set
        # once the program holds the display.
        wait_until("the layout us", lambda: log_says("the desktop's keyboard layout is us;"))
        subprocess.run(["setxkbmap", "de"], env=env, check=True)
        wait_until("the layout de", lambda: log_says("the desktop's keyboard layout is de;"))
        wait_until("the device card", lambda: pixel(window, shot, CARD) not in ("1A202C", "000000"))
        time.sleep(1.0)
        pointer.click(*at(CARD))
        wait_until("the device page", lambda: pixel(window, shot, SIDE_PANEL_PIXEL) == "211A31")
        wait_until("the bindings read", lambda: os.path.exists(wire_path) and "f008" in open(wire_path).read())
        time.sleep(2.0)  # the entrances of the device page
        pointer.click(*at(RIGHT_CALLOUT))
        time.sleep(2.0)  # the function panel's entrance
        pointer.click(*at(KEYBOARD_TAB))
        time.sleep(2.0)
        capture("palette-de.png")

        def assign(typed, usage, name):
            pointer.click(*at(FILTER))
            keyboard.type("\b" + typed)
            time.sleep(0.5)
            capture(name)
            before = len(right_button_writes(wire_path))
            keyboard.type("\n")
            written = wait_until(f"the binding of {typed!r}", lambda: right_button_writes(wire_path)[before:])
            if written[-1] != [16, 0, usage, 0]:
                fail(f"the row for {typed!r} gave {written[-1]}, expected usage {usage}")
            print(f"{typed!r} gave the key of usage {usage}")

        assign("z", 28, "filter-z-de.png")

        subprocess.run(["setxkbmap", "fr"], env=env, check=True)
        wait_until("the layout fr", lambda: log_says("the desktop's keyboard layout is fr;"))
        time.sleep(0.5)  # the page draws the new labels
        assign("q", 4, "filter-q-fr.png")
        pointer.click(*at(FILTER))
        keyboard.type("\ba")
        time.sleep(0.5)
        capture("filter-a-fr.png")
    finally:
        if program.poll() is None:
            program.terminate()
            try:
                program.wait(10)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        log.close()
    print("desktop key labels test passed")


if __name__ == "__main__":
    main()
