// The engine's own floor for the desktop figures: a bare GTK window of the desktop's size with
// one WebKitGTK view with the desktop window's engine settings, and nothing of ours behind it.
//   bench_engine_floor trivial   a page with a line of text on the home screen's night blue
//   bench_engine_floor canvas    a full-window canvas filled once per display frame
//   bench_engine_floor URL       any page (the benchmark opens our views with it)
// Prints the desktop window's bench probe once a second (shell/desktop_bench_probe.h): the page's
// frame count (the canvas page counts its own; ours is the particle field's), its time origin,
// navigation and paint entries and marks. Runs until SIGTERM.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "shell/desktop_bench_probe.h"
#include "shell/desktop_window.h"

namespace {

constexpr int kWidth = 1550;
constexpr int kHeight = 810;

constexpr const char* kTrivialPage =
    R"page(<!doctype html><html><head><meta charset="utf-8"><title>KT508WX</title></head>
<body style="margin:0;background:#000428;color:#fff;font:16px sans-serif"><p>floor</p></body></html>)page";

// One fill per frame of the whole window, at the device's pixel ratio, as the particle field's
// own translucent clearing does.
constexpr const char* kCanvasPage =
    R"page(<!doctype html><html><head><meta charset="utf-8"><title>KT508WX</title></head>
<body style="margin:0;background:#000428;overflow:hidden"><canvas></canvas><script>
const canvas = document.querySelector("canvas");
const context = canvas.getContext("2d");
let frames = 0;
window.ktParticles = () => ({ frames });
function size() {
  const r = window.devicePixelRatio || 1;
  canvas.width = innerWidth * r;
  canvas.height = innerHeight * r;
  canvas.style.width = innerWidth + "px";
  canvas.style.height = innerHeight + "px";
}
function draw() {
  context.fillStyle = frames % 2 ? "rgba(0, 4, 40, 0.1)" : "rgba(0, 6, 44, 0.1)";
  context.fillRect(0, 0, canvas.width, canvas.height);
  frames++;
  requestAnimationFrame(draw);
}
size();
addEventListener("resize", size);
requestAnimationFrame(draw);
</script></body></html>)page";

gboolean onTerminate(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_engine_floor trivial|canvas|URL\n");
    return 2;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "bench_engine_floor: no display\n");
    return 1;
  }
  const std::string page = argv[1];
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "KT508WX");
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  GtkWidget* view = webkit_web_view_new_with_context(context);
  kt::shell::applyEngineSettings(context, WEBKIT_WEB_VIEW(view));
  g_object_unref(context);
  kt::shell::startBenchProbe(WEBKIT_WEB_VIEW(view));
  gtk_container_add(GTK_CONTAINER(window), view);
  if (page == "trivial") webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kTrivialPage, "http://127.0.0.1/");
  else if (page == "canvas") webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kCanvasPage, "http://127.0.0.1/");
  else webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), page.c_str());
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  g_unix_signal_add(SIGTERM, onTerminate, nullptr);
  g_unix_signal_add(SIGINT, onTerminate, nullptr);
  gtk_main();
  return 0;
}
