// The X11 watcher of the window in front when nothing happens: the CPU time of a process that
// only runs GTK's main loop with the watcher for 3 s (goal: 0, it waits for PropertyNotify and
// polls nothing), then the root's _NET_ACTIVE_WINDOW changed 20 times by another X client, each
// seen. Needs an X display (scripts/bench runs under Xvfb). Prints one JSON line after the text.
// With --wlroots, the wlroots watcher instead, on the compositor WAYLAND_DISPLAY names: its idle
// CPU only (the benchmark runner starts a headless sway for it).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtk/gtk.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "shell/desktop_focus_wlr.h"
#include "shell/desktop_focus_x11.h"

namespace {

double cpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

void runFor(unsigned ms) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_timeout_add(
      ms,
      [](gpointer l) {
        g_main_loop_quit(static_cast<GMainLoop*>(l));
        return G_SOURCE_REMOVE;
      },
      loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
}

int wlrootsIdle() {
  kt::shell::WlrFocusWatcher watcher([](kt::shell::WlrFocusWatcher::Identities) {}, [](std::vector<std::string>) {});
  if (!watcher.start()) {
    std::fprintf(stderr, "no wlroots compositor at WAYLAND_DISPLAY\n");
    return 2;
  }
  runFor(200);  // start-up settles
  const double before = cpuMs();
  runFor(3000);
  const double idle = cpuMs() - before;
  std::printf("wlroots watcher of the window in front: %.1f ms CPU in 3 s idle (goal 0)\n", idle);
  std::printf("{\"idle_cpu_ms\": %.1f, \"idle_seconds\": 3}\n", idle);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  if (argc > 1 && std::string_view(argv[1]) == "--wlroots") return wlrootsIdle();
  int seen = 0;
  kt::shell::X11FocusWatcher watcher([&](kt::shell::X11FocusWatcher::Identities) { ++seen; },
                                     [](std::vector<std::string>) {});
  if (!watcher.start()) {
    std::fprintf(stderr, "the display is not X11\n");
    return 2;
  }
  runFor(200);  // start-up settles
  const double before = cpuMs();
  runFor(3000);
  const double idle = cpuMs() - before;

  // Another client plays the window manager.
  Display* other = XOpenDisplay(nullptr);
  const Window root = DefaultRootWindow(other);
  const Atom active = XInternAtom(other, "_NET_ACTIVE_WINDOW", False);
  Window windows[2];
  for (int i = 0; i < 2; ++i) {
    windows[i] = XCreateSimpleWindow(other, root, 0, 0, 10, 10, 0, 0, 0);
    XClassHint hint{const_cast<char*>(i ? "bench-b" : "bench-a"), const_cast<char*>(i ? "BenchB" : "BenchA")};
    XSetClassHint(other, windows[i], &hint);
  }
  const int start = seen;
  for (int i = 0; i < 20; ++i) {
    XChangeProperty(other, root, active, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&windows[i % 2]), 1);
    XFlush(other);
    for (int spin = 0; spin < 500 && seen - start <= i; ++spin) runFor(2);
  }
  XCloseDisplay(other);
  std::printf("X11 watcher of the window in front: %.1f ms CPU in 3 s idle (goal 0); %d of 20 changes seen\n", idle,
              seen - start);
  std::printf("{\"idle_cpu_ms\": %.1f, \"idle_seconds\": 3, \"changes_seen\": %d}\n", idle, seen - start);
  return seen - start == 20 ? 0 : 1;
}
