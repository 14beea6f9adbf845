"""X helpers for the desktop test: find the program's top-level windows and ask one to close
the way a window manager does (a WM_DELETE_WINDOW client message), which is what GTK turns
into its delete event. Xvfb runs no window manager, so nobody else would send it."""

import ctypes
import ctypes.util
import re
import subprocess


def toplevels_named(title):
    """Ids of the root's children whose name is exactly `title`."""
    return [window for window, name in named_toplevels() if name == title]


def named_toplevels():
    """(id, name) of the root's children that have a name."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True, check=True).stdout
    return [(int(m.group(1), 16), m.group(2)) for m in re.finditer(r'^\s*(0x[0-9a-f]+) "([^"]*)"', tree, re.M)]


def map_state(window):
    info = subprocess.run(["xwininfo", "-id", hex(window)], capture_output=True, text=True).stdout
    match = re.search(r"Map State:\s*(\w+)", info)
    return match.group(1) if match else "Gone"


def viewable(title):
    return [w for w in toplevels_named(title) if map_state(w) == "IsViewable"]


class _ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def request_close(window):
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    display = x11.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the X display")
    event = _Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", False)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", False)
    event.xclient.data[1] = 0  # CurrentTime
    if not x11.XSendEvent(display, window, False, 0, ctypes.byref(event)):
        raise RuntimeError("XSendEvent failed")
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def inner_size(window):
    info = subprocess.run(["xwininfo", "-id", hex(window)], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"Width:\s*(\d+)", info).group(1)), int(re.search(r"Height:\s*(\d+)", info).group(1))


def icon_sizes(window):
    """The sizes of the pictures in the window's _NET_WM_ICON, e.g. [(128, 128)]."""
    out = subprocess.run(["xprop", "-id", hex(window), "_NET_WM_ICON"], capture_output=True, text=True).stdout
    return [(int(w), int(h)) for w, h in re.findall(r"Icon \((\d+) x (\d+)\)", out)]
