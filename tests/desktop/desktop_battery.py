"""Desktop battery test: the real program with the simulated mouse under Xvfb and a private
session bus, with a test tray host and a test notification service. The mouse's battery is
driven through the simulated mouse's control lines on the program's standard input; the tray's
title (the hosts' tooltip) and its menu line must follow it with the window closed, and exactly
the expected low-battery notifications must reach the desktop.

usage: desktop_battery.py KT508WX_EXECUTABLE WORK_DIR
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_common  # noqa: E402
import x_windows  # noqa: E402
from desktop_common import WAIT, fail, private_environment  # noqa: E402
from notification_service import NotificationService  # noqa: E402
from tray_host import TrayHost, pump  # noqa: E402

TITLE = "KT508WX"
LOW = ("鼠标电量低", "KT508WX 剩余电量 15%，请尽快充电。")
CRITICAL = ("鼠标电量即将耗尽", "KT508WX 仅剩 5% 电量，即将关机。请连接数据线充电。")
LOW_AGAIN = ("鼠标电量低", "KT508WX 剩余电量 9%，请尽快充电。")


def wait_until(what, predicate, timeout=WAIT):
    return desktop_common.wait_until(what, predicate, timeout, pause=pump)


def main():
    exe, work = sys.argv[1:3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = private_environment(work)
    data_dir = os.path.join(work, "data")
    # Granted on the command line, so the watch takes the mouse at start.
    subprocess.run([exe, "devices", "--simulate", "--data-dir", data_dir], env=env, check=True, capture_output=True,
                   timeout=WAIT)

    host = TrayHost()
    service = NotificationService(pump)
    log = open(os.path.join(work, "program.log"), "w")
    program = subprocess.Popen([exe, "--simulate", "--data-dir", data_dir], env=env, stdin=subprocess.PIPE,
                               stdout=log, stderr=subprocess.STDOUT, text=True)

    def control(line):
        program.stdin.write(line + "\n")
        program.stdin.flush()

    item = None

    def title():
        return host.item_properties(item).get("Title")

    def labels():
        return [label for _id, label in host.menu_items(item)]

    try:
        window = wait_until("the window", lambda: x_windows.viewable(TITLE))[0]
        x_windows.request_close(window)
        wait_until("the window to close to the tray", lambda: x_windows.map_state(window) != "IsViewable")
        item = host.wait_for_item(WAIT)
        if item is None:
            fail("the tray icon never registered")

        # The watch read the battery at start, with no page open (the window is closed).
        line = "KT508WX · 有线连接 · 80%"
        wait_until(f"the tooltip {line!r}", lambda: title() == line)
        if labels() != [TITLE, line, "退出"]:
            fail(f"tray menu {labels()!r}")
        print(f"tray: {title()!r}, menu {labels()!r}")

        for control_line, tooltip, shown in [
            ("battery 40", "KT508WX · 有线连接 · 40%", []),
            ("battery 15", "KT508WX · 有线连接 · 15%", [LOW]),
            ("battery 12", "KT508WX · 有线连接 · 12%", [LOW]),
            ("battery 5", "KT508WX · 有线连接 · 5%", [LOW, CRITICAL]),
            ("battery 3", "KT508WX · 有线连接 · 3%", [LOW, CRITICAL]),
            ("battery 4 charging", "KT508WX · 有线连接 · 4% · 充电中", [LOW, CRITICAL]),
            # Charging that never took the battery above 15 % starts no new discharge, however
            # often the charging flag comes and goes.
            ("battery 14 charging", "KT508WX · 有线连接 · 14% · 充电中", [LOW, CRITICAL]),
            ("battery 9", "KT508WX · 有线连接 · 9%", [LOW, CRITICAL]),
            ("battery 9 charging", "KT508WX · 有线连接 · 9% · 充电中", [LOW, CRITICAL]),
            ("battery 8", "KT508WX · 有线连接 · 8%", [LOW, CRITICAL]),
            # Charged above it, the next fall warns again.
            ("battery 30 charging", "KT508WX · 有线连接 · 30% · 充电中", [LOW, CRITICAL]),
            ("battery 9", "KT508WX · 有线连接 · 9%", [LOW, CRITICAL, LOW_AGAIN]),
        ]:
            control(control_line)
            wait_until(f"the tooltip {tooltip!r}", lambda: title() == tooltip)
            if labels() != [TITLE, tooltip, "退出"]:
                fail(f"after {control_line!r} the tray menu is {labels()!r}")
            # The program sends a notice before it changes the title, and the bus keeps the order of
            # its messages: the notice is here once the new title was read; handling what has
            # arrived is enough.
            pump()
            if service.shown != shown:
                fail(f"after {control_line!r} the notifications are {service.shown!r}, not {shown!r}")
            print(f"{control_line}: {tooltip!r}, {len(shown)} notification(s)")

        # The mouse's line does nothing when chosen: the window stays closed and the program runs.
        host.click_menu_item(item, host.menu_items(item)[1][0])
        # The item's handler has run once the program answers the next call.
        host.menu_items(item)
        if program.poll() is not None or x_windows.map_state(window) == "IsViewable":
            fail("choosing the mouse's line did something")

        # Unplugged: the tooltip is the program's name again and the line goes.
        control("unplug")
        wait_until("the tooltip without a mouse", lambda: title() == TITLE)
        if labels() != [TITLE, "退出"]:
            fail(f"tray menu without a mouse {labels()!r}")
        print("unplugged: the tray names the program only")

        host.click_menu_item(item, host.menu_items(item)[-1][0])
        code = wait_until("the program to end", lambda: program.poll() is not None and [program.returncode])
        if code[0] != 0:
            fail(f"exit code {code[0]}")
        if service.shown != [LOW, CRITICAL, LOW_AGAIN]:
            fail(f"notifications at the end: {service.shown!r}")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        log.close()
        if program.returncode not in (0, None):
            print(open(os.path.join(work, "program.log")).read(), file=sys.stderr)
    print("desktop battery test passed")


if __name__ == "__main__":
    main()
