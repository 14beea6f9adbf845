"""Checks of the Debian package, run by CTest. `build` makes the .deb with CPack from the
build tree into the deb folder (the fixture of the others); every other check reads that .deb.

usage: package_checks.py CHECK --build BUILD_DIR --source SOURCE_DIR --deb-dir DEB_DIR
checks: build, contents, run, validate, lintian, launch
"""

import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

APP_ID = "com.administrator.KT508WX"
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
EXPECTED_FILES = sorted(
    [
        "/usr/bin/kt508wx",
        "/usr/lib/kt508wx/kt508wx-desktop",
        "/usr/lib/udev/rules.d/70-kt508wx.rules",
        "/usr/lib/udev/kt508wx-hidraw-probe",
        f"/usr/share/applications/{APP_ID}.desktop",
        f"/usr/share/metainfo/{APP_ID}.metainfo.xml",
        "/usr/share/man/man1/kt508wx.1.gz",
        "/usr/share/bash-completion/completions/kt508wx",
        f"/usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg",
        "/usr/share/doc/kt508wx/copyright",
        "/usr/share/doc/kt508wx/changelog.gz",
    ]
    + [f"/usr/share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES]
)
WAIT = 90  # seconds; an upper bound for slow machines, never a measurement


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def run(command, **kwargs):
    kwargs.setdefault("capture_output", True)
    kwargs.setdefault("text", True)
    return subprocess.run(command, **kwargs)


def the_deb(args):
    debs = glob.glob(os.path.join(args.deb_dir, "kt508wx_*.deb"))
    if len(debs) != 1:
        fail(f"expected one kt508wx_*.deb in {args.deb_dir}, found {debs}")
    return debs[0]


def project_version(args):
    cache = open(os.path.join(args.build, "CMakeCache.txt"), encoding="utf-8").read()
    match = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", cache, re.M)
    if not match:
        fail("no project version in the build's cache")
    return match.group(1)


def field(deb, name):
    return run(["dpkg-deb", "-f", deb, name], check=True).stdout.strip()


def extracted(deb):
    root = tempfile.mkdtemp(prefix="kt508wx-deb-")
    run(["dpkg-deb", "-x", deb, root], check=True)
    return root


def check_build(args):
    shutil.rmtree(args.deb_dir, ignore_errors=True)
    os.makedirs(args.deb_dir)
    result = run(["cpack", "-G", "DEB", "-B", args.deb_dir, "--config", os.path.join(args.build, "CPackConfig.cmake")])
    print(result.stdout[-4000:])
    if result.returncode != 0:
        fail(f"cpack failed:\n{result.stderr[-4000:]}")
    deb = the_deb(args)
    arch = run(["dpkg", "--print-architecture"], check=True).stdout.strip()
    expected = f"kt508wx_{project_version(args)}_{arch}.deb"
    if os.path.basename(deb) != expected:
        fail(f"package file {os.path.basename(deb)}, expected {expected}")
    # CPack's staging tree is only a by-product; the .deb is what the other checks read.
    shutil.rmtree(os.path.join(args.deb_dir, "_CPack_Packages"), ignore_errors=True)
    print(f"built {deb}")


def check_contents(args):
    deb = the_deb(args)
    listing = run(["dpkg-deb", "-c", deb], check=True).stdout.splitlines()
    files, modes = [], {}
    for line in listing:
        parts = line.split()
        path = parts[5].lstrip(".")
        if parts[0].startswith("d"):
            continue
        files.append(path)
        modes[path] = parts[0]
        if parts[1] != "root/root":
            fail(f"{path} is owned by {parts[1]}, not root/root")
    if sorted(files) != EXPECTED_FILES:
        fail(f"package files differ\n  missing: {sorted(set(EXPECTED_FILES) - set(files))}\n"
             f"  extra: {sorted(set(files) - set(EXPECTED_FILES))}")
    for program in ["/usr/bin/kt508wx", "/usr/lib/kt508wx/kt508wx-desktop", "/usr/lib/udev/kt508wx-hidraw-probe"]:
        if modes[program] != "-rwxr-xr-x":
            fail(f"{program} mode {modes[program]}")

    version = project_version(args)
    if field(deb, "Version") != version or field(deb, "Package") != "kt508wx":
        fail(f"control: {field(deb, 'Package')} {field(deb, 'Version')}, expected kt508wx {version}")
    depends = field(deb, "Depends")
    # Computed from the binary's links, plus what no link shows.
    for needed in ["libc6", "libwebkit2gtk-4.1-0", "libayatana-appindicator3-1", "libhidapi-hidraw0", "fonts-noto-cjk"]:
        if not re.search(rf"(^|[ ,|]){re.escape(needed)}\b", depends):
            fail(f"Depends lacks {needed}: {depends}")

    root = extracted(deb)
    try:
        rule = open(os.path.join(root, "usr/lib/udev/rules.d/70-kt508wx.rules"), "rb").read()
        if rule != open(os.path.join(args.build, "packaging/70-kt508wx.rules"), "rb").read():
            fail("the installed udev rule is not the one the build wrote (packaging/70-kt508wx.rules in the build)")
        metainfo = open(os.path.join(root, f"usr/share/metainfo/{APP_ID}.metainfo.xml"), encoding="utf-8").read()
        if f'<release version="{version}"' not in metainfo:
            fail(f"the metainfo has no release entry for {version}")
        if "<screenshot " not in metainfo:
            fail("the metainfo has no screenshot")
        vendors = re.findall(r'ATTRS\{idVendor\}=="([0-9a-f]{4})"', rule.decode())
        modaliases = re.findall(r"<modalias>usb:v([0-9A-F]{4})p\*</modalias>", metainfo)
        if sorted(v.upper() for v in vendors) != sorted(modaliases):
            fail(f"metainfo hardware {modaliases} is not the rule's vendors {vendors}")
        for size in ICON_SIZES:
            path = os.path.join(root, f"usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png")
            got = run(["identify", "-format", "%w %h", path], check=True).stdout.strip()
            if got != f"{size} {size}":
                fail(f"{size}x{size} icon is {got}")
        svg = open(os.path.join(root, f"usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg"), encoding="utf-8").read()
        if "<svg" not in svg:
            fail("the scalable icon is not an SVG")

        # The manual page is the program's own help: every option and subcommand it lists.
        page = run(["man", "-l", "-Tutf8", os.path.join(root, "usr/share/man/man1/kt508wx.1.gz")],
                   env=dict(os.environ, MANWIDTH="200"), check=True).stdout
        page = re.sub(".\b", "", page)
        help_text = run([os.path.join(root, "usr/bin/kt508wx"), "--help"], check=True).stdout
        options = re.findall(r"^\s+(?:-\w,)?(--[a-z-]+)", help_text, re.M)
        commands = re.findall(r"^  ([a-z]+)\s{2,}", help_text.split("Subcommands:")[1], re.M)
        if not options or not commands:
            fail(f"could not read the options and subcommands from --help:\n{help_text}")
        for word in options + [f"kt508wx {c}" for c in commands]:
            if word not in page:
                fail(f"the manual page lacks {word}")
        if version not in page:
            fail(f"the manual page does not name version {version}")
        copyright_text = open(os.path.join(root, "usr/share/doc/kt508wx/copyright"), encoding="utf-8").read()
        for bundled in ["preact", "@preact/signals"]:
            if f"web/node_modules/{bundled}/*" not in copyright_text:
                fail(f"the copyright file does not cover the bundled {bundled}")
    finally:
        shutil.rmtree(root)
    print("package files, control fields, rule, metainfo, icons, manual page and copyright as expected")


def check_run(args):
    deb = the_deb(args)
    root = extracted(deb)
    try:
        exe = os.path.join(root, "usr/bin/kt508wx")
        version = run([exe, "--version"], timeout=WAIT)
        if version.returncode != 0 or version.stdout.strip() != field(deb, "Version"):
            fail(f"--version: exit {version.returncode}, {version.stdout!r} (package {field(deb, 'Version')})")
        data = os.path.join(root, "data")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        listed = run([exe, "devices", "--simulate", "--json", "--data-dir", data], env=env, timeout=WAIT)
        if listed.returncode != 0:
            fail(f"devices --simulate: exit {listed.returncode}\n{listed.stderr}")
        entries = json.loads(listed.stdout)
        if not any(e.get("productName") == "KT508WX" for e in entries):
            fail(f"devices --simulate did not list the simulated mouse: {listed.stdout}")
        plain = run([exe, "devices", "--simulate", "--data-dir", data], env=env, timeout=WAIT)
        if plain.returncode != 0 or "KT508WX" not in plain.stdout:
            fail(f"devices --simulate: exit {plain.returncode}, {plain.stdout!r}")
        print(f"extracted kt508wx {version.stdout.strip()} lists: {plain.stdout.strip()}")
    finally:
        shutil.rmtree(root)


def check_validate(args):
    root = extracted(the_deb(args))
    try:
        desktop = os.path.join(root, f"usr/share/applications/{APP_ID}.desktop")
        result = run(["desktop-file-validate", desktop])
        if result.returncode != 0 or result.stdout.strip():
            fail(f"desktop-file-validate:\n{result.stdout}{result.stderr}")
        metainfo = os.path.join(root, f"usr/share/metainfo/{APP_ID}.metainfo.xml")
        result = run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo])
        print(result.stdout)
        if result.returncode != 0:
            fail(f"appstreamcli validate:\n{result.stdout}{result.stderr}")
        # The desktop entry is named after the application id, which the window carries, and
        # the metainfo launches that entry.
        entry = open(desktop, encoding="utf-8").read()
        for line in ["Exec=kt508wx", f"Icon={APP_ID}", "Name[zh_CN]="]:
            if not re.search(rf"^{re.escape(line)}", entry, re.M):
                fail(f"desktop entry lacks {line}")
    finally:
        shutil.rmtree(root)
    print("desktop entry and metainfo validate")


def accepted_lintian_tags(args):
    """Tags the README's packaging section accepts, each with its reason."""
    readme = open(os.path.join(args.source, "README.md"), encoding="utf-8").read()
    section = readme.split("Accepted lintian warnings", 1)
    if len(section) < 2:
        return {}
    block = section[1].split("\n\n", 2)[1] if "\n\n" in section[1] else ""
    return dict(re.findall(r"^- `([a-z0-9-]+)`: (.+)$", block, re.M))


def check_lintian(args):
    result = run(["lintian", "--tag-display-limit", "0", "--display-info", the_deb(args)], timeout=280)
    print(result.stdout)
    tags = re.findall(r"^([EWIXPO]): kt508wx[^:]*: ([a-z0-9-]+)", result.stdout, re.M)
    errors = [tag for kind, tag in tags if kind == "E"]
    if errors or result.returncode not in (0, 1) or (result.returncode == 1 and not tags):
        fail(f"lintian errors: {errors}\n{result.stderr}")
    accepted = accepted_lintian_tags(args)
    unexplained = sorted({tag for kind, tag in tags if kind == "W" and tag not in accepted})
    if unexplained:
        fail(f"lintian warnings not listed with a reason in the README's packaging section: {unexplained}")
    stale = sorted(set(accepted) - {tag for _kind, tag in tags})
    if stale:
        fail(f"the README accepts lintian warnings that no longer occur: {stale}")
    print(f"lintian: no errors; warnings {sorted({t for k, t in tags if k == 'W'})} are accepted in the README")


def window_property(window, name):
    return run(["xprop", "-id", hex(window), name]).stdout


def check_launch(args):
    sys.path.insert(0, os.path.join(args.source, "tests/desktop"))
    import x_windows

    root = extracted(the_deb(args))
    work = tempfile.mkdtemp(prefix="kt508wx-launch-")
    pid = None
    try:
        env = dict(os.environ)
        for name, sub in [("XDG_RUNTIME_DIR", "runtime"), ("XDG_CACHE_HOME", "cache"), ("XDG_CONFIG_HOME", "config"),
                          ("XDG_DATA_HOME", "share")]:
            env[name] = os.path.join(work, sub)
            os.makedirs(env[name], mode=0o700)
        # The desktop finds the entry and the program where the package put them.
        env["XDG_DATA_DIRS"] = os.path.join(root, "usr/share") + ":/usr/share"
        env["PATH"] = os.path.join(root, "usr/bin") + ":" + env["PATH"]
        env["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
        # The program inherits gtk-launch's output; a file, not a pipe, so nothing waits on it.
        log_path = os.path.join(work, "launch.log")
        with open(log_path, "w") as log:
            launched = subprocess.run(["gtk-launch", APP_ID], env=env, stdout=log, stderr=subprocess.STDOUT,
                                      timeout=WAIT)
        if launched.returncode != 0:
            fail(f"gtk-launch {APP_ID}: exit {launched.returncode}\n{open(log_path).read()}")
        deadline = time.monotonic() + WAIT
        windows = []
        while time.monotonic() < deadline and not windows:
            windows = x_windows.viewable("KT508WX")
            time.sleep(0.3)
        if len(windows) != 1:
            fail(f"expected one window titled KT508WX after gtk-launch, found {windows}\n{open(log_path).read()}")
        window = windows[0]
        pid_line = window_property(window, "_NET_WM_PID")
        match = re.search(r"= (\d+)", pid_line)
        if not match:
            fail(f"the window has no _NET_WM_PID: {pid_line!r}")
        pid = int(match.group(1))
        # `kt508wx` became the packaged window program in the same process.
        exe = os.path.realpath(f"/proc/{pid}/exe")
        if exe != os.path.realpath(os.path.join(root, "usr/lib/kt508wx/kt508wx-desktop")):
            fail(f"the window belongs to {exe}, not the packaged program")
        # Desktops group the window with its launcher by the application id (and, on X11
        # without it, by the window class the entry names).
        app_id = window_property(window, "_GTK_APPLICATION_ID")
        if f'"{APP_ID}"' not in app_id:
            fail(f"window application id: {app_id!r}")
        wm_class = window_property(window, "WM_CLASS")
        entry = open(os.path.join(root, f"usr/share/applications/{APP_ID}.desktop"), encoding="utf-8").read()
        wm_class_name = re.search(r"^StartupWMClass=(.+)$", entry, re.M).group(1)
        if f'"{wm_class_name}"' not in wm_class:
            fail(f"WM_CLASS {wm_class!r} does not carry the entry's StartupWMClass {wm_class_name}")
        print(f"gtk-launch {APP_ID} opened window {hex(window)} of {exe} (pid {pid}), {app_id.strip()}")
    finally:
        if pid is not None:
            try:
                os.kill(pid, 15)
                for _ in range(50):
                    if not os.path.exists(f"/proc/{pid}"):
                        break
                    time.sleep(0.1)
            except ProcessLookupError:
                pass
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(root)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("check", choices=["build", "contents", "run", "validate", "lintian", "launch"])
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--deb-dir", required=True)
    args = parser.parse_args()
    globals()[f"check_{args.check}"](args)


if __name__ == "__main__":
    main()
