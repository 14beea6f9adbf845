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


class FakeWindowManager:
    """What a window manager tells about the window in front, for a program that follows it
    under Xvfb (which runs none): windows of our own with a WM_CLASS and a _NET_WM_PID, listed
    in the root's _NET_CLIENT_LIST, one of them named in its _NET_ACTIVE_WINDOW."""

    def __init__(self):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [
            ctypes.c_ulong] * 2
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open the X display")
        self.root = x11.XDefaultRootWindow(self.display)
        self.windows = []

    def _atom(self, name):
        return self.x11.XInternAtom(self.display, name.encode(), False)

    def _set_longs(self, window, name, kind, values):
        data = (ctypes.c_long * max(1, len(values)))(*values)
        self.x11.XChangeProperty(self.display, window, self._atom(name), self._atom(kind), 32, 0,  # PropModeReplace
                                 ctypes.cast(data, ctypes.c_void_p), len(values))

    def open_window(self, instance, klass, pid=0):
        window = self.x11.XCreateSimpleWindow(self.display, self.root, 0, 0, 200, 100, 0, 0, 0)
        # WM_CLASS: the instance and the class, each ending in a NUL.
        text = instance.encode() + b"\0" + klass.encode() + b"\0"
        buffer = ctypes.create_string_buffer(text, len(text))
        self.x11.XChangeProperty(self.display, window, self._atom("WM_CLASS"), self._atom("STRING"), 8, 0,
                                 ctypes.cast(buffer, ctypes.c_void_p), len(text))
        if pid:
            self._set_longs(window, "_NET_WM_PID", "CARDINAL", [pid])
        self.x11.XMapWindow(self.display, window)
        self.windows.append(window)
        self._set_longs(self.root, "_NET_CLIENT_LIST", "WINDOW", self.windows)
        self.x11.XFlush(self.display)
        return window

    def activate(self, window):
        self._set_longs(self.root, "_NET_ACTIVE_WINDOW", "WINDOW", [window])
        self.x11.XFlush(self.display)

    def close(self):
        for window in self.windows:
            self.x11.XDestroyWindow(self.display, window)
        self._set_longs(self.root, "_NET_CLIENT_LIST", "WINDOW", [])
        self._set_longs(self.root, "_NET_ACTIVE_WINDOW", "WINDOW", [0])
        self.x11.XCloseDisplay(self.display)
