"""Desktop smoke test: runs the real program under Xvfb with a private session bus and a test
tray host, and checks the window, closing to the tray, the single running copy and the tray's
quit. Run through run-smoke, which provides the display and the bus.

usage: desktop_smoke.py KT508WX_EXECUTABLE WORK_DIR ICON_PNG
"""

import os
import shutil
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_common  # noqa: E402
import x_windows  # noqa: E402
from desktop_common import WAIT, fail, private_environment  # noqa: E402
from tray_host import TrayHost, pump  # noqa: E402

TITLE = "KT508WX"


def wait_until(what, predicate, timeout=WAIT):
    # The tray host's bus messages are handled while waiting.
    return desktop_common.wait_until(what, predicate, timeout, pause=pump)


def distinct_colours(window, path):
    subprocess.run(["import", "-window", hex(window), path], check=True, capture_output=True)
    out = subprocess.run(["identify", "-format", "%k", path], check=True, capture_output=True, text=True).stdout
    return int(out.strip() or 0)


def main():
    exe, work, icon_png = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = private_environment(work)
    data_dir = os.path.join(work, "data")
    command = [exe, "--simulate", "--data-dir", data_dir]

    # Without a display the program says so, points to --serve and opens nothing.
    headless = {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    result = subprocess.run(command, env=headless, capture_output=True, text=True, timeout=WAIT)
    if result.returncode != 1 or "no display" not in result.stderr or "--serve" not in result.stderr:
        fail(f"without a display: exit {result.returncode}, stderr {result.stderr!r}")

    # The command line grants what it finds, so the home page then lists the simulated mouse
    # (seen in the screenshot; the browser tests check the list itself).
    subprocess.run([exe, "devices", "--simulate", "--data-dir", data_dir], env=env, check=True, capture_output=True,
                   timeout=WAIT)

    host = TrayHost()
    log = open(os.path.join(work, "first.log"), "w")
    first = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        windows = wait_until("the window to appear", lambda: x_windows.viewable(TITLE))
        if len(windows) != 1:
            fail(f"expected one window titled {TITLE}, found {len(windows)}")
        window = windows[0]
        print(f"window {hex(window)} is shown")
        if x_windows.inner_size(window) != (1550, 810):
            fail(f"inner size {x_windows.inner_size(window)}")
        if (128, 128) not in x_windows.icon_sizes(window):
            fail(f"window icon sizes {x_windows.icon_sizes(window)}")

        # The page has rendered once the web view shows more than a blank fill.
        shot = os.path.join(work, "window.png")
        wait_until("the page to render", lambda: distinct_colours(window, shot) > 16)

        item = host.wait_for_item(WAIT)
        if item is None:
            fail("the tray icon never registered with the tray host")
        props = host.item_properties(item)
        # The title (the hosts' tooltip) names the watched mouse after the program's name.
        if not str(props.get("Title")).startswith(TITLE) or props.get("Status") != "Active":
            fail(f"tray item title/status: {props.get('Title')!r}/{props.get('Status')!r}")
        icon = props.get("IconName", "")
        with open(icon_png, "rb") as expected:
            if not os.path.isfile(icon) or open(icon, "rb").read() != expected.read():
                fail(f"the tray picture {icon!r} is not the application icon")
        entries = host.menu_items(item)
        labels = [label for _id, label in entries]
        if labels[0] != TITLE or labels[-1] != "退出":
            fail(f"tray menu: {entries!r}")
        print(f"tray item {item} with menu {entries}")

        subprocess.run(["import", "-window", hex(window), shot], check=True, capture_output=True)
        print(f"screenshot: {shot}")

        # Closing hides the window; the process and its tray icon stay.
        x_windows.request_close(window)
        wait_until("the window to go from the screen", lambda: x_windows.map_state(window) != "IsViewable")
        pump(1.0)
        if first.poll() is not None:
            fail(f"closing the window ended the program (exit {first.returncode})")
        if x_windows.map_state(window) != "IsUnMapped":
            fail(f"closing the window destroyed it instead of hiding it ({x_windows.map_state(window)})")
        if host.menu_items(item) != entries:
            fail("the tray menu changed after closing the window")
        print("closed: window hidden, program still running")

        # The tray's first item brings the hidden window back; so does the secondary activation.
        host.click_menu_item(item, entries[0][0])
        wait_until("the tray's show item to bring the window back", lambda: x_windows.map_state(window) == "IsViewable")
        x_windows.request_close(window)
        wait_until("the window to go from the screen again", lambda: x_windows.map_state(window) != "IsViewable")
        host.secondary_activate(item)
        wait_until("the secondary activation to bring the window back", lambda: x_windows.map_state(window) == "IsViewable")
        print("tray: show item and secondary activation bring the window back")
        x_windows.request_close(window)
        wait_until("the window to go from the screen once more", lambda: x_windows.map_state(window) != "IsViewable")

        # A second start hands over to the first copy and ends with 0; the first shows its window.
        second = subprocess.run(command, env=env, capture_output=True, text=True, timeout=WAIT)
        if second.returncode != 0:
            fail(f"second start: exit {second.returncode}, stderr {second.stderr!r}")
        wait_until("the first window to show again", lambda: x_windows.map_state(window) == "IsViewable")
        if x_windows.toplevels_named(TITLE) != [window]:
            fail(f"windows titled {TITLE} after a second start: {x_windows.toplevels_named(TITLE)}")
        print("second start: exit 0, first window shown again")

        # The tray's quit ends the program with 0.
        host.click_menu_item(item, entries[-1][0])
        code = wait_until("the program to end after the tray's quit", lambda: first.poll() is not None and [first.returncode])
        if code[0] != 0:
            fail(f"exit code after the tray's quit: {code[0]}")
        print("tray quit: exit 0")
    finally:
        if first.poll() is None:
            first.kill()
            first.wait()
            print(open(os.path.join(work, "first.log")).read(), file=sys.stderr)
        log.close()

    # A start with English stored has the tray in English from the first menu on.
    with sqlite3.connect(os.path.join(data_dir, "store.sqlite3"), timeout=5) as db:
        db.execute("UPDATE kv SET value = 'en_US' WHERE key = 'language'")
    before = list(host.items)
    log = open(os.path.join(work, "english.log"), "w")
    english = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT)
    try:
        new = wait_until("the English start's tray icon", lambda: [i for i in host.items if i not in before])
        labels = [label for _id, label in host.menu_items(new[-1])]
        if labels[-1] != "Quit":
            fail(f"tray menu of an English start: {labels!r}")
        print(f"English start: tray menu {labels}")
    finally:
        english.terminate()
        english.wait()
        log.close()
    print("desktop smoke test passed")


if __name__ == "__main__":
    main()
