// The engine's own floor for the desktop figures: a bare GTK window of the desktop's size with
// one WebKitGTK view with the desktop window's engine settings, and nothing of ours behind it.
//   bench_engine_floor trivial   a page with a line of text on the home screen's night blue
//   bench_engine_floor canvas    a full-window canvas filled once per display frame
//   bench_engine_floor URL       any page (the benchmark opens our views with it)
// Prints "started MS" (the time of day in ms) at its start, then once a second "frames N", the
// page's `window.ktParticles().frames` (the canvas page counts its own; ours is the particle
// field's), and "timing JSON": the page's time origin, navigation and paint entries, and its
// marks (ours mark the texts drawn, the core's state, the sprite sheet and the first frame; this
// window adds "kt-fonts" when the page's fonts are ready). Runs until SIGTERM.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "shell/desktop_window.h"

namespace {

constexpr int kWidth = 1550;
constexpr int kHeight = 810;

constexpr const char* kTrivialPage = R"page(<!doctype html><html><head><meta charset="utf-8"><title>KT508WX</title></head>
<body style="margin:0;background:#000428;color:#fff;font:16px sans-serif"><p>floor</p></body></html>)page";

// One fill per frame of the whole window, at the device's pixel ratio, as the particle field's
// own translucent clearing does.
constexpr const char* kCanvasPage = R"page(<!doctype html><html><head><meta charset="utf-8"><title>KT508WX</title></head>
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

void onFrames(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    g_clear_error(&error);
    return;
  }
  if (jsc_value_is_number(value)) std::printf("frames %d\n", jsc_value_to_int32(value));
  std::fflush(stdout);
  g_object_unref(value);
}

void onTiming(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    g_clear_error(&error);
    return;
  }
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    std::printf("timing %s\n", text);
    std::fflush(stdout);
    g_free(text);
  }
  g_object_unref(value);
}

constexpr const char* kTimingScript = R"js(JSON.stringify({
  origin: performance.timeOrigin,
  navigation: performance.getEntriesByType("navigation").map((e) => ({
    fetchStart: e.fetchStart, responseEnd: e.responseEnd, domContentLoaded: e.domContentLoadedEventEnd,
    load: e.loadEventEnd }))[0] ?? null,
  paint: Object.fromEntries(performance.getEntriesByType("paint").map((e) => [e.name, e.startTime])),
  marks: Object.fromEntries(performance.getEntriesByType("mark").filter((m) => m.name.startsWith("kt-"))
    .reverse().map((m) => [m.name, m.startTime])),
}))js";

gboolean askFrames(gpointer view) {
  const char* script = "window.ktParticles ? window.ktParticles().frames : -1";
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script, -1, nullptr, nullptr, nullptr, onFrames, nullptr);
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), kTimingScript, -1, nullptr, nullptr, nullptr, onTiming,
                                      nullptr);
  return G_SOURCE_CONTINUE;
}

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
  std::printf("started %lld\n", static_cast<long long>(g_get_real_time() / 1000));
  std::fflush(stdout);
  const std::string page = argv[1];
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "KT508WX");
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* fonts = webkit_user_script_new(
      "document.fonts.ready.then(() => performance.mark('kt-fonts'));", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, fonts);
  webkit_user_script_unref(fonts);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            content, nullptr));
  g_object_unref(content);
  kt::shell::applyEngineSettings(context, WEBKIT_WEB_VIEW(view));
  g_object_unref(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  if (page == "trivial") webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kTrivialPage, "http://127.0.0.1/");
  else if (page == "canvas") webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kCanvasPage, "http://127.0.0.1/");
  else webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), page.c_str());
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  g_timeout_add(1000, askFrames, view);
  g_unix_signal_add(SIGTERM, onTerminate, nullptr);
  g_unix_signal_add(SIGINT, onTerminate, nullptr);
  gtk_main();
  return 0;
}
