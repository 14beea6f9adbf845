#!/usr/bin/env python3
"""Desktop program's memory, start and idle CPU under Xvfb.

For each engine variant: start `kt508wx --simulate` with a fresh data folder, wait for the
home screen's first painted frame (read from the screen), let it settle, and print the total
PSS of the program and its web engine processes and the time to the first frame (median of
the runs). Then, for our settings, the CPU time over 10 s with the window shown and with it
closed to the tray.

    bench/desktop_memory.py build/src/kt508wx [runs per variant, default 3] [variant name part]

Variants: our settings, and each with one of ours undone (KT508WX_ENGINE_TRY, read by the
window) or one of the engine's environment switches added. Runs itself under xvfb-run and
dbus-run-session when no display is set.
"""
import ctypes
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 1550, 810

VARIANTS = [
    ("our settings", {}),
    ("hardware acceleration: engine default", {"KT508WX_ENGINE_TRY": "accel-default"}),
    ("cache model: web browser", {"KT508WX_ENGINE_TRY": "cache-browser"}),
    ("page cache on", {"KT508WX_ENGINE_TRY": "page-cache"}),
    ("+ compositing mode off", {"WEBKIT_DISABLE_COMPOSITING_MODE": "1"}),
    ("+ DMA-BUF renderer off", {"WEBKIT_DISABLE_DMABUF_RENDERER": "1"}),
    ("+ JavaScript JIT off", {"JSC_useJIT": "0"}),
]


def descendants(pid):
    found = [pid]
    for child in subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout.split():
        found += descendants(int(child))
    return found


def pss_kb(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def cpu_ticks(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            pass
    return total


def pixel(x, y):
    out = subprocess.run(["import", "-silent", "-window", "root", "-crop", f"1x1+{x}+{y}", "txt:-"],
                         capture_output=True, text=True).stdout
    # The first triple is in the image's quantum (16 bits for some windows); srgb(...) is 8 bits.
    match = re.search(r"srgb\((\d+),(\d+),(\d+)", out.splitlines()[-1] if out else "")
    return tuple(int(v) for v in match.groups()) if match else (255, 255, 255)


def home_painted():
    # The particle field's night blue (or its gradient before the first frame) near a corner
    # where no control sits.
    r, g, b = pixel(6, HEIGHT - 6)
    return b > 30 and r < 30 and g < 90


def find_window():
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    for line in tree.splitlines():
        if '"KT508WX"' in line and f"{WIDTH}x{HEIGHT}" in line:
            return int(line.split()[0], 16)
    return None


def close_window(window):
    """Sends WM_DELETE_WINDOW, as a window manager's close button does."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = x11.XOpenDisplay(None)
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def is_mapped(window):
    info = subprocess.run(["xwininfo", "-id", hex(window)], capture_output=True, text=True).stdout
    return "IsViewable" in info


def cpu_percent(pid, seconds=10):
    before = cpu_ticks(descendants(pid))
    time.sleep(seconds)
    after = cpu_ticks(descendants(pid))
    return 100.0 * (after - before) / os.sysconf("SC_CLK_TCK") / seconds


def run_once(executable, env, measure_cpu):
    data = tempfile.mkdtemp(prefix="kt-bench-")
    started = time.monotonic()
    process = subprocess.Popen([executable, "--simulate", "--data-dir", data], env={**os.environ, **env},
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        first_frame = None
        while time.monotonic() - started < 30:
            if process.poll() is not None:
                raise RuntimeError(f"kt508wx ended with {process.returncode}")
            if home_painted():
                first_frame = time.monotonic() - started
                break
            time.sleep(0.02)
        if first_frame is None:
            raise RuntimeError("the home screen was not painted within 30 s")
        time.sleep(5)
        pss = sum(pss_kb(pid) for pid in descendants(process.pid)) / 1024
        cpu = None
        if measure_cpu:
            shown = cpu_percent(process.pid)
            window = find_window()
            if window is None:
                raise RuntimeError("the window was not found")
            close_window(window)
            time.sleep(1)
            if is_mapped(window):
                raise RuntimeError("the window did not hide")
            time.sleep(2)
            cpu = (shown, cpu_percent(process.pid))
        return pss, first_frame, cpu
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        shutil.rmtree(data, ignore_errors=True)


def run_under_xvfb():
    """Runs this program again under Xvfb with its own session bus when no display is set."""
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", "dbus-run-session", "--",
                               sys.executable, *sys.argv])


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    run_under_xvfb()
    executable = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    only = sys.argv[3] if len(sys.argv) > 3 else ""
    for label, env in VARIANTS:
        if only not in label:
            continue
        results = []
        cpu = None
        for run in range(runs):
            try:
                pss, first, measured = run_once(executable, env, measure_cpu=(label == "our settings" and run == 0))
            except RuntimeError as error:
                print(f"{label}: run {run + 1} failed: {error}", flush=True)
                continue
            results.append((pss, first))
            cpu = cpu or measured
        if results:
            print(f"{label}: total PSS {statistics.median(r[0] for r in results):.1f} MB, "
                  f"first frame {statistics.median(r[1] for r in results) * 1000:.0f} ms "
                  f"(median of {len(results)})", flush=True)
        if cpu:
            print(f"CPU over 10 s, window shown: {cpu[0]:.2f} % of one core; "
                  f"closed to the tray: {cpu[1]:.2f} % of one core", flush=True)


if __name__ == "__main__":
    main()
