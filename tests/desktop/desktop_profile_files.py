"""Desktop profile files test: the real program under Xvfb exports the onboard profile twice
through the web view's own download handling, then imports one of the files back through the
window's file chooser (titled "导入配置", the page's language), with the pointer and the keyboard driven through XTest as a user's hand. The
exports must land in the user's download folder (XDG, set through user-dirs.dirs) as
"板载配置.json", then "板载配置 (1).json", holding the profile file, with the page showing
where each went; the import must add a
second profile to the store. Run under Xvfb with a session bus, as the desktop_profile_files
test does.

usage: desktop_profile_files.py KT508WX_EXECUTABLE WORK_DIR
"""

import ctypes
import ctypes.util
import json
import os
import re
import shutil
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x_windows  # noqa: E402
from desktop_common import WAIT, fail, private_environment, wait_until  # noqa: E402

TITLE = "KT508WX"
CHOOSER_TITLE = "导入配置"

# Points of the 1550 x 810 page, in page pixels. The device card is the home screen's only
# card; the left column of the device page has fixed sizes (header 60, name row 60, toolbar
# 68, rows 64 high with the "more" icon 24 px from the column's right edge) and the row menu
# opens under the icon: Rename, Export, Delete.
CARD = (775, 433)
MORE_BUTTON = (213, 221)
EXPORT_ITEM = (173, 293)
IMPORT_BUTTON = (176, 155)
# The device page's left column is #211a31; the home screen has none there.
SIDE_PANEL_PIXEL = (40, 700)


class Pointer:
    """The X pointer moved and clicked through XTest, as the server's own input."""

    def __init__(self):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            fail("cannot open the X display")

    def sync(self):
        """Returns once the server has handled every event sent so far (a round trip)."""
        self.x11.XSync(self.display, False)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        self.sync()

    def click(self, x, y):
        self.move(x, y)
        self.xtst.XTestFakeButtonEvent(self.display, 1, True, 0)
        self.sync()
        self.xtst.XTestFakeButtonEvent(self.display, 1, False, 0)
        self.sync()


class Keyboard:
    """Text typed through XTest: each character's key, with Shift where its keysym needs it."""

    NAMES = {"/": "slash", ".": "period", "-": "minus", "_": "underscore", " ": "space", "\n": "Return"}

    def __init__(self, pointer):
        self.x11, self.xtst, self.display = pointer.x11, pointer.xtst, pointer.display
        self.sync = pointer.sync
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XkbKeycodeToKeysym.restype = ctypes.c_ulong
        self.x11.XkbKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.c_int]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.shift = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(b"Shift_L"))

    def key(self, code, down):
        self.xtst.XTestFakeKeyEvent(self.display, code, down, 0)
        self.sync()

    def type(self, text):
        for char in text:
            name = self.NAMES.get(char, char)
            if not (name.isascii() and (name.isalnum() or name in self.NAMES.values())):
                fail(f"cannot type {char!r}")
            keysym = self.x11.XStringToKeysym(name.encode())
            code = self.x11.XKeysymToKeycode(self.display, keysym)
            if not code:
                fail(f"no key gives {char!r}")
            shifted = self.x11.XkbKeycodeToKeysym(self.display, code, 0, 0) != keysym
            if shifted:
                self.key(self.shift, True)
            self.key(code, True)
            self.key(code, False)
            if shifted:
                self.key(self.shift, False)


def stored_profile_names(data_dir):
    """The names of the stored profiles, read from the program's store as it runs."""
    with sqlite3.connect(f"file:{os.path.join(data_dir, 'store.sqlite3')}?mode=ro", uri=True, timeout=5) as db:
        rows = db.execute("SELECT value FROM kv WHERE key LIKE 'kx_mouse_profiles_%'").fetchall()
    names = []
    for (value,) in rows:
        names += [profile.get("name") for profile in json.loads(value)]
    return names


def origin(window):
    info = subprocess.run(["xwininfo", "-id", hex(window)], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"Absolute upper-left X:\s*(-?\d+)", info).group(1)), int(
        re.search(r"Absolute upper-left Y:\s*(-?\d+)", info).group(1))


def pixel(window, shot, point):
    subprocess.run(["import", "-window", hex(window), shot], check=True, capture_output=True)
    out = subprocess.run(["convert", shot, "-format", f"%[hex:p{{{point[0]},{point[1]}}}]", "info:"], check=True,
                         capture_output=True, text=True).stdout
    return out.strip().upper()[:6]


def signature(window, shot):
    """A digest of the window's (or with "root", the screen's) pixels as drawn now."""
    subprocess.run(["import", "-window", window if window == "root" else hex(window), shot], check=True,
                   capture_output=True)
    return subprocess.run(["identify", "-format", "%#", shot], check=True, capture_output=True, text=True).stdout


def wait_still(what, window, shot, changed_from=None):
    """Waits until two pictures of the window in a row are the same (nothing moves any more)
    and, with `changed_from`, differ from that earlier signature (what was asked for has been
    drawn); returns the signature."""
    last = [signature(window, shot)]

    def still():
        now = signature(window, shot)
        same = now == last[0] and now != changed_from
        last[0] = now
        return same and now

    return wait_until(what, still)


def main():
    exe, work = sys.argv[1:3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = private_environment(work)
    downloads = os.path.join(work, "downloads")
    # GLib takes the download folder from user-dirs.dirs; the folder does not exist yet, the
    # program makes it.
    with open(os.path.join(env["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w") as dirs:
        dirs.write(f'XDG_DOWNLOAD_DIR="{downloads}"\n')
    data_dir = os.path.join(work, "data")
    subprocess.run([exe, "devices", "--simulate", "--data-dir", data_dir], env=env, check=True, capture_output=True,
                   timeout=WAIT)

    log_path = os.path.join(work, "program.log")
    log = open(log_path, "w")

    def log_text():
        with open(log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    program = subprocess.Popen([exe, "--simulate", "--verbose", "--data-dir", data_dir], env=env, stdout=log,
                               stderr=subprocess.STDOUT)
    pointer = Pointer()
    shot = os.path.join(work, "window.png")
    try:
        window = wait_until("the window to appear", lambda: x_windows.viewable(TITLE))[0]
        left, top = origin(window)

        def at(point):
            return left + point[0], top + point[1]

        wait_until("the device card", lambda: pixel(window, shot, CARD) not in ("1A202C", "000000"))
        # The particle field moves behind the card; the card itself stands still once it is in.
        last_card = [None]

        def card_still():
            now = pixel(window, shot, CARD)
            same, last_card[0] = now == last_card[0], now
            return same

        wait_until("the device card's entrance to end", card_still)
        pointer.click(*at(CARD))
        wait_until("the device page", lambda: pixel(window, shot, SIDE_PANEL_PIXEL) == "211A31")
        # The connect sequence fills the profile list and the entrances end: nothing moves.
        page = wait_still("the device page to stand still", window, shot)
        subprocess.run(["import", "-window", hex(window), os.path.join(work, "device-page.png")], check=True)

        expected = ["板载配置.json", "板载配置 (1).json"]
        for count, name in enumerate(expected, start=1):
            pointer.move(*at(MORE_BUTTON))
            menu = wait_still("the row's menu to open", window, shot, changed_from=page)
            if count == 1:
                subprocess.run(["import", "-window", hex(window), os.path.join(work, "row-menu.png")], check=True)
            pointer.click(*at(EXPORT_ITEM))
            wait_until(f"download {count}", lambda: os.path.isdir(downloads) and len(
                [f for f in os.listdir(downloads) if f.endswith(".json")]) >= count, timeout=30)
            # The page shows where the file went (its listener answers the window).
            wait_until(f"the notice of download {count}", lambda: log_text().count(
                "the page shows where the download went") >= count, timeout=30)
            if count == 1:
                subprocess.run(["import", "-window", hex(window), os.path.join(work, "export-notice.png")], check=True)
            # Moved off, so that the menu closes before the next hover.
            pointer.move(*at((775, 700)))
            page = wait_still("the row's menu to close", window, shot, changed_from=menu)

        found = sorted(f for f in os.listdir(downloads) if not f.startswith("."))
        if found != sorted(expected):
            fail(f"download folder holds {found}, expected {expected}")
        for name in expected:
            with open(os.path.join(downloads, name), encoding="utf-8") as f:
                text = f.read()
            document = json.loads(text)
            if list(document) != ["deviceModel", "profileData"] or document["deviceModel"] != "KT508WX":
                fail(f"{name}: {text[:120]!r}")
            if document["profileData"].get("name") != "onboardConfig":
                fail(f"{name}: profile {document['profileData'].get('name')!r}")
            if json.dumps(document, ensure_ascii=False, separators=(",", ":")) != text:
                fail(f"{name} is not one line of JSON without whitespace")
        print(f"exported: {found}")

        # Import: the page's file input opens GTK's file chooser; a typed "/" opens its
        # location field, and Enter picks the typed file. The copy has a name that can be typed.
        before = stored_profile_names(data_dir)
        source = os.path.join(work, "import", "game.json")
        os.makedirs(os.path.dirname(source))
        shutil.copyfile(os.path.join(downloads, expected[0]), source)
        pointer.click(*at(IMPORT_BUTTON))
        chooser = wait_until("the file chooser", lambda: [name for w, name in x_windows.named_toplevels()
                                                          if name and name != TITLE and x_windows.map_state(w) == "IsViewable"])
        # Our chooser, titled in the page's language (the engine's own says "Select File").
        if chooser != [CHOOSER_TITLE]:
            fail(f"the file chooser is titled {chooser}, not {CHOOSER_TITLE!r}")
        screen = os.path.join(work, "screen.png")
        chooser_shown = wait_still("the file chooser to stand still", "root", screen)
        subprocess.run(["import", "-window", "root", os.path.join(work, "file-chooser.png")], check=True)
        keyboard = Keyboard(pointer)
        # "/" opens the location field; the rest of the path goes there once it is open.
        path = os.path.abspath(source)
        keyboard.type(path[0])
        wait_still("the location field to open", "root", screen, changed_from=chooser_shown)
        keyboard.type(path[1:])
        # The location field shows the typed path (and what it completes) before Enter.
        wait_still("the typed path to be drawn", "root", screen)
        keyboard.type("\n")
        after = wait_until("the imported profile", lambda: (lambda names: len(names) > len(before) and names)(
            stored_profile_names(data_dir)), timeout=30)
        if after[:len(before)] != before or len(after) != len(before) + 1:
            fail(f"profiles went from {before} to {after}")
        wait_still("the page to show the imported profile", window, shot)
        subprocess.run(["import", "-window", hex(window), os.path.join(work, "imported.png")], check=True)
        print(f"imported through {chooser}: {after[-1]!r} beside {before}")
    finally:
        if program.poll() is None:
            program.terminate()
            try:
                program.wait(10)
            except subprocess.TimeoutExpired:
                program.kill()
                program.wait()
        log.close()
    print("desktop profile files test passed")


if __name__ == "__main__":
    main()
