#!/usr/bin/env python3
"""Every benchmark in one run, one table: figure, goal, floor or anchor, ours, ratio, pass/miss.

    bench/run_all.py BUILD_DIR [JSON_FILE] [--only PART,...]

PART: core, connect, card, cli, sizes, recording, desktop (default: all).

Runs under xvfb-run and dbus-run-session when no display is set. Floors are measured in the
same run: the desktop figures against bench_engine_floor (a bare GTK window with one web view
with our engine settings), the timing figures against the simulated mouse's own latency.
Absolute figures drift between runs on a shared machine; the ratios of one run hold.
"""
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import desktop_memory as desk  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
rows = []


def row(figure, goal, floor, ours, ratio=None, passed=None, unit=""):
    rows.append({"figure": figure, "goal": goal, "floor": floor, "ours": ours, "unit": unit,
                 "ratio": None if ratio is None else round(ratio, 3), "pass": passed})
    print(f"  {figure}: {ours}{unit}", flush=True)


def missing(figure, goal, why="not built"):
    rows.append({"figure": figure, "goal": goal, "floor": None, "ours": None, "unit": "", "ratio": None,
                 "pass": None, "note": why})
    print(f"  {figure}: {why}", flush=True)


def number(pattern, text, what):
    match = re.search(pattern, text)
    if not match:
        raise RuntimeError(f"{what}: no figure in\n{text}")
    return float(match.group(1))


def run(command, timeout=600, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=timeout, check=True, **kwargs).stdout


# --- the core's timing figures against the simulated mouse --------------------------------

def core_timings(build):
    out = run([os.path.join(build, "bench/bench_channel_bench")])
    total = number(r"total: ([\d.]+) ms", out, "channel")
    overhead = number(r"overhead per command beyond the latency: ([\d.]+) ms", out, "channel")
    row("channel: 200 commands at 1 ms latency, overhead per command", "< 0.200 ms", "200 ms (latency)",
        overhead, total / 200.0, overhead < 0.2, " ms")
    miss = number(r"unanswered command: ([\d.]+) ms", out, "channel")
    row("channel: unanswered command (the 500 ms miss)", "500 +/- 10 ms", "500 ms", miss, miss / 500.0,
        abs(miss - 500) <= 10, " ms")

    out = run([os.path.join(build, "bench/bench_macro_bench")])
    timer = number(r"75 bare 1 ms timer waits: ([\d.]+) ms", out, "macro")
    upload = number(r"upload of a 4096-byte image: 75 commands, ([\d.]+) ms", out, "macro")
    read = number(r"read of the whole memory:\s+74 commands, ([\d.]+) ms", out, "macro")
    row("macro upload, 4096 bytes (75 commands)", "< 1.05x timer floor", f"{timer} ms (75 timer waits)", upload,
        upload / timer, upload / timer < 1.05, " ms")
    row("macro read, whole memory (74 commands)", "< 1.05x timer floor", f"{timer * 74 / 75:.1f} ms (74 timer waits)",
        read, read / (timer * 74 / 75), read / (timer * 74 / 75) < 1.05, " ms")
    match = re.search(r"save to verified, 4000-byte library: (\d+) commands .*?, ([\d.]+) ms", out)
    if match:
        commands, saved = int(match.group(1)), float(match.group(2))
        anchor = commands * timer / 75
        row("macro save to verified, 4000-byte library", "< 1.05x its commands' timer floor",
            f"{anchor:.1f} ms ({commands} commands)", saved, saved / anchor, saved / anchor < 1.05, " ms")

    # It ends with 1 when a request stalls past its floor; the table shows which.
    out = subprocess.run([os.path.join(build, "bench/bench_rpc_stall")], capture_output=True, text=True,
                         timeout=600).stdout
    stalls = [(m.group(1).strip(), float(m.group(2))) for m in re.finditer(r"^(.+?)\s+([\d.]+)\s+50(\s+over)?$", out, re.M)]
    if not stalls:
        raise RuntimeError(f"rpc_stall: no figure in\n{out}")
    worst = max(stalls, key=lambda s: s[1])
    row(f"core loop stall, worst request ({worst[0]})", "<= 50 ms", "50 ms", worst[1], worst[1] / 50.0,
        worst[1] <= 50, " ms")


def connect_and_store(build):
    out = run([os.path.join(build, "bench/bench_connect_store_bench")])
    f = json.loads(out.strip().splitlines()[-1])
    row(f"connect sequence, wire time at 1 ms latency ({f['connect_commands']} commands)", "-",
        f"{f['connect_floor_ms']} ms (as many timer waits)", f["connect_ms"], f["connect_ms"] / f["connect_floor_ms"],
        None, " ms")
    row("store write of 2 KB, p99 of 200", "-", f"{f['fsync_p99_ms']} ms (plain file write + fsync, p99)",
        f["store_p99_ms"], f["store_p99_ms"] / f["fsync_p99_ms"], None, " ms")


def focus_follow(build):
    out = run([os.path.join(build, "bench/bench_focus_follow_bench")])
    f = json.loads(out.strip().splitlines()[-1])
    row(f"focus change to the profile's last frame answered, after the debounce ({f['frames']} frames, worst)",
        "<= 300 ms", f"{f['floor_ms']} ms (as many timer waits)", f["after_debounce_worst_ms"],
        f["after_debounce_worst_ms"] / f["floor_ms"], f["after_debounce_worst_ms"] <= 300, " ms")
    out = run([os.path.join(build, "bench/bench_focus_watch_idle")])
    f = json.loads(out.strip().splitlines()[-1])
    row("X11 window watcher's CPU in 3 s with nothing happening", "0 (no polling)", "-", f["idle_cpu_ms"], None,
        f["idle_cpu_ms"] < 1 and f["changes_seen"] == 20, " ms")
    if not shutil.which("sway"):
        missing("wlroots window watcher's CPU in 3 s with nothing happening", "0 (no polling)", "no sway")
        return
    # The desktop test's headless sway (its runtime folder goes when this run ends).
    sys.path.insert(0, os.path.join(ROOT, "tests", "desktop"))
    from desktop_focus_wayland import start_sway, stop
    with tempfile.TemporaryDirectory(prefix="kt-bench-sway-") as work:
        sway, _runtime, display, _ipc = start_sway(work)
        try:
            out = run([os.path.join(build, "bench/bench_focus_watch_idle"), "--wlroots"],
                      env={**os.environ, "WAYLAND_DISPLAY": display})
        finally:
            stop(sway)
    f = json.loads(out.strip().splitlines()[-1])
    row("wlroots window watcher's CPU in 3 s with nothing happening", "0 (no polling)", "-", f["idle_cpu_ms"], None,
        f["idle_cpu_ms"] < 1, " ms")



def card_click(build):
    out = run(["node", os.path.join(HERE, "card_click.mjs"), "--json"],
              env={**os.environ, "KT508WX": os.path.join(build, "src/kt508wx")})
    f = json.loads(out.strip().splitlines()[-1])
    row("card click to the device page's data, Chromium (median of 5)", "-", "-", round(f["chromium_ms"], 1), unit=" ms")
    row("card click to the device page's data, WebKitGTK (median of 5)", "-", "-", round(f["webkit_ms"], 1), unit=" ms")


def home_large(build):
    out = run(["node", os.path.join(HERE, "home_large.mjs"), "--json"],
              env={**os.environ, "KT508WX": os.path.join(build, "src/kt508wx")})
    f = json.loads(out.strip().splitlines()[-1])
    row("home at 2560 x 1440, scale 2, Chromium: CPU", "<= 1.3x floor",
        f"{f['floor_cpu']:.1f} % (full-window canvas, {f['floor_fps']:.0f} frames/s)", round(f["home_cpu"], 1),
        f["home_cpu"] / f["floor_cpu"], f["home_cpu"] / f["floor_cpu"] <= 1.3, " %")
    row("home at 2560 x 1440, scale 2, Chromium: frames drawn", ">= 55 frames/s",
        f"{f['floor_fps']:.1f} frames/s (full-window canvas)", round(f["home_fps"], 1), f["home_fps"] / f["floor_fps"],
        f["home_fps"] >= 55, " frames/s")


# --- the command line ------------------------------------------------------------------------

def command_line(build):
    program = os.path.join(build, "src/kt508wx")
    starter = os.path.join(build, "bench/bench_process_start")
    data = tempfile.mkdtemp(prefix="kt-bench-cli-")
    try:
        # The starter alone (a program that does nothing) is the floor of both figures.
        floor = json.loads(run([starter, "10", "/bin/true"]))
        for label, args in [("--version", ["--version"]),
                            ("devices --json --simulate", ["devices", "--json", "--simulate", "--data-dir", data])]:
            figures = json.loads(run([starter, "10", program, *args]))
            row(f"`kt508wx {label}` wall (median of 10)", "<= 20 ms", f"{floor['wall_ms']} ms (/bin/true)",
                figures["wall_ms"], figures["wall_ms"] / 20.0, figures["wall_ms"] <= 20, " ms")
            row(f"`kt508wx {label}` peak memory (median of 10)", "<= 15 MB", f"{floor['peak_mb']} MB (/bin/true)",
                figures["peak_mb"], figures["peak_mb"] / 15.0, figures["peak_mb"] <= 15, " MB")
    finally:
        shutil.rmtree(data, ignore_errors=True)


def sizes(build):
    out = run(["node", os.path.join(HERE, "views_size.mjs"), "--json", os.path.join(build, "web-dist"),
               os.path.join(ROOT, "resources")])
    figures = json.loads(out.strip().splitlines()[-1])
    row("embedded files, Brotli", "<= 150 KB", "150 KB", figures["embedded_kb"], figures["embedded_kb"] / 150.0,
        figures["embedded_kb"] <= 150, " KB")
    row("views (scripts, style sheet, pages), Brotli", "(part of the above)", "-", figures["views_kb"], unit=" KB")


def recording_input(build):
    script = os.path.join(HERE, "recording_input.mjs")
    figure = "2,000-event recording, input to tile"
    if not os.path.exists(script):
        missing(figure, "-")
        return
    out = run(["node", script, "--json"], env={**os.environ, "KT508WX": os.path.join(build, "src/kt508wx")})
    figures = json.loads(out.strip().splitlines()[-1])
    row(f"{figure}, p50", "-", "-", figures["p50_ms"], unit=" ms")
    p95 = figures["p95_ms"]
    row(f"{figure}, p95", "<= 50 ms", "50 ms (goal)", p95, ratio=p95 / 50, passed=p95 <= 50, unit=" ms")
    row(f"{figure}, longest task", "-", "-", figures["longest_task_ms"], unit=" ms")


# --- the desktop -------------------------------------------------------------------------

class Process:
    """A started program and its descendants (the web engine's processes)."""

    def __init__(self, command, env=None):
        self.started = time.monotonic()
        self.started_epoch_ms = time.time() * 1000
        self.output = tempfile.TemporaryFile(mode="w+")
        # Standard input carries the simulated desktop's lines ("power-saver on").
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=self.output, stderr=subprocess.DEVNULL,
                                        env={**os.environ, **(env or {})}, text=True)

    def control(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def pids(self):
        return desk.descendants(self.process.pid)

    def pss_mb(self):
        return sum(desk.pss_kb(pid) for pid in self.pids()) / 1024

    def rss_mb(self):
        """Resident memory of the processes together: unlike PSS, it does not fall when other
        programs on the machine map the same libraries, so ours and the floor's compare within
        one run whatever else runs (shared pages of our own processes count in each)."""
        total = 0
        for pid in self.pids():
            try:
                with open(f"/proc/{pid}/smaps_rollup") as f:
                    total += next((int(line.split()[1]) for line in f if line.startswith("Rss:")), 0)
            except OSError:
                pass
        return total / 1024

    def by_process(self, fields):
        """MB per process name (the program, the web and network processes) of the sum of the
        smaps_rollup `fields`."""
        found = {}
        for pid in self.pids():
            try:
                with open(f"/proc/{pid}/comm") as f:
                    name = f.read().strip()
                with open(f"/proc/{pid}/smaps_rollup") as f:
                    kb = sum(int(line.split()[1]) for line in f if line.split()[0] in fields)
            except OSError:
                continue
            found[name] = found.get(name, 0) + kb / 1024
        return found

    def pss_by_process(self):
        return self.by_process({"Pss:"})

    def private_by_process(self):
        """Pages no other process maps: unlike PSS, the other web engines on the machine do not
        change it, so ours and the floor's compare within a run."""
        return self.by_process({"Private_Clean:", "Private_Dirty:"})

    def probe(self):
        """The window's last bench probe (src/shell/desktop_bench_probe.h), or None."""
        self.output.seek(0)
        lines = re.findall(r"^probe (.+)$", self.output.read(), re.M)
        return json.loads(lines[-1]) if lines else None

    def frames(self):
        found = self.probe()
        return found["frames"] if found and found["frames"] >= 0 else None

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def wait_for(check, what, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.005)
    raise RuntimeError(f"timed out waiting for {what}")


def first_paint(command, env=None):
    """Seconds from the start to the window mapped and to the home's night blue painted."""
    process = Process(command, env)
    try:
        mapped = None
        def painted():
            nonlocal mapped
            if mapped is None and desk.find_window() is not None:
                mapped = time.monotonic() - process.started
            return desk.home_painted()
        wait_for(painted, "the first painted frame")
        return mapped, time.monotonic() - process.started, process
    except BaseException:
        process.stop()
        raise


def cpu_and_frames(process, seconds=5):
    """Share of one core over `seconds` (the process and its descendants) and frames/s."""
    before_frames = wait_for(process.frames, "the page's frame count", 10)
    before = desk.cpu_ticks(process.pids())
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    after = desk.cpu_ticks(process.pids())
    frames = process.frames() - before_frames
    return 100.0 * (after - before) / os.sysconf("SC_CLK_TCK") / elapsed, frames / elapsed


def cpu_only(process, seconds=5):
    """Share of one core over `seconds`, of a program that keeps its web engine running."""
    pids = process.pids()
    if process.process.poll() is not None or len(pids) < 3:
        raise RuntimeError(f"the program or its web engine is gone (processes {pids})")
    before = desk.cpu_ticks(pids)
    time.sleep(seconds)
    if process.process.poll() is not None or any(not os.path.exists(f"/proc/{pid}") for pid in pids):
        raise RuntimeError("a process ended while its CPU time was measured")
    return 100.0 * (desk.cpu_ticks(pids) - before) / os.sysconf("SC_CLK_TCK") / seconds


class OtherWindow:
    """Another application's window that takes the keyboard focus (no window manager here)."""

    def __init__(self):
        import ctypes
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        x11.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11 = x11
        self.display = x11.XOpenDisplay(None)
        self.window = x11.XCreateSimpleWindow(self.display, x11.XDefaultRootWindow(self.display), 0, 0, 200, 100, 0, 0, 0)
        x11.XMapRaised(self.display, self.window)
        x11.XSync(self.display, 0)
        time.sleep(0.2)  # the map reaches the server before the focus is set on it
        x11.XSetInputFocus(self.display, self.window, 2, 0)  # RevertToParent, CurrentTime
        x11.XSync(self.display, 0)

    def focus_back(self, window):
        self.x11.XSetInputFocus(self.display, window, 2, 0)
        self.x11.XSync(self.display, 0)

    def close(self):
        self.x11.XCloseDisplay(self.display)


def breakdown(page):
    """Where the time to the home screen's first frame goes in the desktop program, from its
    start, in ms."""
    timing = wait_for(lambda: (page.probe() or {}).get("marks", {}).get("kt-home-state") and page.probe(),
                      "the page's marks", 10)
    origin = timing["origin"] - page.started_epoch_ms
    marks, navigation = timing["marks"], timing["navigation"] or {}
    steps = [
        ("program start to the page's navigation (window, web process start, first request)", 0),
        ("page loaded (response end)", navigation.get("responseEnd")),
        ("scripts run (DOMContentLoaded)", navigation.get("domContentLoaded")),
        ("fonts ready", marks.get("kt-fonts")),
        ("home screen drawn (the texts' round trip to the core)", marks.get("kt-home-drawn")),
        ("particle sprite sheet built", marks.get("kt-sprites-end")),
        ("  (sprite sheet drawing)", None if "kt-sprites-end" not in marks else
         marks["kt-sprites-end"] - marks["kt-sprites-start"] - origin),
        ("first particle frame", marks.get("kt-first-frame")),
        ("device list arrived (the home's state)", marks.get("kt-home-state")),
    ]
    for label, at in steps:
        if at is not None:
            row(f"first paint breakdown: {label}", "-", "-", round(origin + at), unit=" ms")


def field_page_file(folder):
    """bench/field_page.ts bundled into a page of its own in `folder`; None without esbuild."""
    esbuild = os.path.join(ROOT, "web/node_modules/.bin/esbuild")
    if not os.path.exists(esbuild):
        return None
    script = run([esbuild, os.path.join(HERE, "field_page.ts"), "--bundle", "--format=iife"])
    page = os.path.join(folder, "field.html")
    with open(page, "w", encoding="utf-8") as out:
        out.write('<!doctype html><html><head><meta charset="utf-8"><title>KT508WX</title></head>'
                  '<body style="margin:0;background:#000428;overflow:hidden"><script>' + script +
                  "</script></body></html>")
    return page


def desktop(build):
    program = os.path.join(build, "src/kt508wx")
    host = os.path.join(build, "bench/bench_engine_floor")
    if not os.path.exists(host):
        for figure in ["desktop first paint", "desktop CPU", "desktop PSS"]:
            missing(figure, "-", "this build has no desktop")
        return
    data = tempfile.mkdtemp(prefix="kt-bench-desk-")
    try:
        # First paint: median of 7 starts each, alternating, so that one slow start on a busy
        # machine moves neither median far.
        floors, ours, mapped = [], [], []
        for _ in range(7):
            _, painted, process = first_paint([host, "trivial"])
            floors.append(painted)
            process.stop()
            shutil.rmtree(data, ignore_errors=True)
            window_at, painted, process = first_paint([program, "--simulate", "--data-dir", data])
            ours.append(painted)
            mapped.append(window_at or painted)
            process.stop()
        floor, paint = statistics.median(floors), statistics.median(ours)
        row("desktop: start to the home's first painted frame (median of 7)", "<= 1.2x floor and <= 0.5 s",
            f"{floor * 1000:.0f} ms (bare window, trivial page)", round(paint * 1000), paint / floor,
            paint / floor <= 1.2 and paint <= 0.5, " ms")
        row("desktop: of which the window mapped at", "-", "-", round(statistics.median(mapped) * 1000), unit=" ms")

        # PSS and CPU of the floor pages.
        _, _, process = first_paint([host, "trivial"])
        time.sleep(3)
        trivial_pss = process.pss_mb()
        trivial_rss = process.rss_mb()
        trivial_by_process = process.pss_by_process()
        trivial_private = process.private_by_process()
        process.stop()
        _, _, process = first_paint([host, "canvas"])
        time.sleep(2)
        canvas_cpu, canvas_fps = cpu_and_frames(process)
        process.stop()

        # The particle field alone in the bare window (bench/field_page.ts): what the engine
        # takes to draw the field itself, against which ours shows what the views add.
        field_page = field_page_file(data)
        field_cpu = field_pss = None
        if field_page:
            _, _, process = first_paint([host, "file://" + field_page])
            time.sleep(2)
            field_pss = process.pss_mb()
            field_cpu, field_fps = cpu_and_frames(process)
            process.stop()

        # Ours in the desktop program, its page's frames read through the window's probe: the
        # first paint's breakdown, PSS, CPU and frames shown and focused, unfocused, closed to
        # the tray.
        shutil.rmtree(data, ignore_errors=True)
        _, _, process = first_paint([program, "--simulate", "--data-dir", data], {"KT508WX_BENCH_PROBE": "1"})
        try:
            breakdown(process)
            time.sleep(2)
            home_pss = process.pss_mb()
            home_rss = process.rss_mb()
            home_by_process = process.pss_by_process()
            home_private = process.private_by_process()
            shown_cpu, shown_fps = cpu_and_frames(process)
            shown_draw = (process.probe() or {}).get("draw")
            # The desktop saving power: the field at its lower rate.
            process.control("power-saver on")
            time.sleep(1)
            saving_cpu, saving_fps = cpu_and_frames(process)
            process.control("power-saver off")
            time.sleep(1)
            window = desk.find_window()
            other = OtherWindow()
            time.sleep(1.5)  # the probe's next line shows the paused count
            paused_at = process.frames()
            unfocused_cpu = cpu_only(process)
            time.sleep(1.5)
            unfocused_frames = process.frames() - paused_at
            other.focus_back(window)
            other.close()
            desk.close_window(window)
            time.sleep(2)
            hidden_cpu = cpu_only(process)
        finally:
            process.stop()

        # The device page in the benchmark's window on the served views (the desktop window is
        # driven by nobody here), and the server's own memory meanwhile.
        serve = Process([program, "--serve", "--simulate", "--data-dir", data])
        try:
            url = wait_for(lambda: (serve.output.seek(0), serve.output.readline().strip())[1], "the server's URL")
            detail = url.replace("/?token=", "/detail/?productName=KT508WX&token=")
            _, _, page = first_paint([host, detail])
            try:
                time.sleep(4)
                serve_pss = serve.pss_mb()
                detail_pss = page.pss_mb() + serve_pss
                detail_rss = page.rss_mb() + serve.rss_mb()
            finally:
                page.stop()
        finally:
            serve.stop()

        row("desktop: CPU, home shown and focused", "<= 1.3x floor", f"{canvas_cpu:.1f} % (full-window canvas, "
            f"{canvas_fps:.0f} frames/s)", round(shown_cpu, 1), shown_cpu / canvas_cpu, shown_cpu / canvas_cpu <= 1.3, " %")
        if field_cpu:
            row("  (against the particle field alone in the bare window)", "-",
                f"{field_cpu:.1f} % ({field_fps:.0f} frames/s)", round(shown_cpu, 1), shown_cpu / field_cpu, None, " %")
        row("desktop: CPU, home shown and focused, the desktop saving power", "<= 0.5x the full rate",
            f"{shown_cpu:.1f} % (full rate, {shown_fps:.0f} frames/s)", f"{saving_cpu:.1f} % ({saving_fps:.0f} frames/s)",
            saving_cpu / shown_cpu, saving_cpu / shown_cpu <= 0.5, "")
        row("desktop: particle frames delivered, shown and focused", ">= 55 frames/s",
            f"{canvas_fps:.1f} frames/s (full-window canvas)", round(shown_fps, 1), shown_fps / canvas_fps,
            shown_fps >= 55, " frames/s")
        if shown_draw:
            # The script's drawing of a frame (fill, halos, 600 sprites), the rest of the CPU
            # being the engine's painting and sending of the whole window, as the floor's.
            row("desktop: particle frame's own drawing, mean / p95", "-", "-",
                f"{shown_draw['mean']:.2f} / {shown_draw['p95']:.0f}", unit=" ms")
        row("desktop: CPU, shown, another window focused", "<= 2 %", "-", round(unfocused_cpu, 2), None,
            unfocused_cpu <= 2, " %")
        row("desktop: particle frames drawn meanwhile", "0", "-", unfocused_frames, None, unfocused_frames == 0)
        row("desktop: CPU, closed to the tray", "<= 1 %", "-", round(hidden_cpu, 2), None, hidden_cpu <= 1, " %")
        row("desktop: total PSS, home with the animation", "<= 200 MB", f"{trivial_pss:.0f} MB (bare window, "
            "trivial page)", round(home_pss, 1), home_pss / trivial_pss, home_pss <= 200, " MB")
        row("  (ours minus floor)", "-", "-", round(home_pss - trivial_pss, 1), unit=" MB")
        if field_pss:
            row("  (against the particle field alone in the bare window)", "-", f"{field_pss:.0f} MB",
                round(home_pss, 1), home_pss / field_pss, None, " MB")
        row("  (total RSS, which other programs do not change)", "-", f"{trivial_rss:.0f} MB", round(home_rss, 1),
            home_rss / trivial_rss, None, " MB")
        # The window's own process carries its name; the floor's is the benchmark's window.
        for label, floors, ours in [("PSS", trivial_by_process, home_by_process),
                                    ("private memory", trivial_private, home_private)]:
            floor_own = floors.get("bench_engine_fl", 0)
            for name in sorted(ours):
                floor = floor_own if name.startswith("kt508wx") else floors.get(name, 0)
                row(f"  {label} of {name}", "-", f"{floor:.1f} MB", round(ours[name], 1),
                    ours[name] / floor if floor else None, None, " MB")
        row("device page: total PSS (benchmark's window + --serve)", "<= 200 MB", f"{trivial_pss:.0f} MB",
            round(detail_pss, 1), detail_pss / trivial_pss, detail_pss <= 200, " MB")
        row("  (total RSS)", "-", f"{trivial_rss:.0f} MB", round(detail_rss, 1), detail_rss / trivial_rss, None, " MB")
        row("`kt508wx --serve` PSS, serving the device page", "-", "-", round(serve_pss, 1), unit=" MB")
    finally:
        shutil.rmtree(data, ignore_errors=True)


def table():
    header = ["figure", "goal", "floor / anchor", "ours", "ratio", "result"]
    lines = []
    for r in rows:
        ours = r.get("note") or f"{r['ours']}{r['unit']}"
        ratio = "" if r["ratio"] is None else f"{r['ratio']:.2f}"
        result = {True: "pass", False: "MISS", None: ""}[r["pass"]]
        lines.append([r["figure"], r["goal"], r["floor"] or "", ours, ratio, result])
    widths = [max(len(str(x[i])) for x in lines + [header]) for i in range(len(header))]
    for line in [header] + lines:
        print("  ".join(str(v).ljust(w) for v, w in zip(line, widths)).rstrip())


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    desk.run_under_xvfb()
    args = sys.argv[1:]
    only = None
    if "--only" in args:
        at = args.index("--only")
        only = set(args[at + 1].split(",")) if at + 1 < len(args) else set()
        del args[at:at + 2]
    build = os.path.abspath(args[0])
    output = args[1] if len(args) > 1 else os.path.join(build, "bench.json")
    parts = [("core", "core timings", lambda: core_timings(build)),
             ("connect", "connect and store", lambda: connect_and_store(build)),
             ("focus", "following the window in front", lambda: focus_follow(build)),
             ("card", "card click", lambda: card_click(build)), ("cli", "command line", lambda: command_line(build)),
             ("large", "the home at 2560 x 1440, scale 2", lambda: home_large(build)),
             ("sizes", "sizes", lambda: sizes(build)), ("recording", "recording", lambda: recording_input(build)),
             ("desktop", "desktop", lambda: desktop(build))]
    for key, name, part in parts:
        if only is not None and key not in only:
            continue
        print(f"{name} ...", flush=True)
        try:
            part()
        except (RuntimeError, subprocess.SubprocessError, OSError) as error:
            missing(name, "-", f"failed: {str(error).splitlines()[0]}")
    print()
    table()
    with open(output, "w") as f:
        json.dump(rows, f, indent=1)
    print(f"\nfigures written to {output}")


if __name__ == "__main__":
    main()
