/*
 * Samples a page's timing figures from inside the page and prints them for another program to
 * read. `startBenchProbe()` adds a script that marks the moment the fonts are ready and starts a
 * one-second timer. Each tick evaluates `kProbeScript` asynchronously, and `onProbe()` prints the
 * JSON string that comes back.
 */
#include "shell/desktop_bench_probe.h"

#include <cstdio>
#include <cstdlib>

namespace kt::shell {

namespace {

// `p95` indexes the sorted times: with 40 of them, floor(40 * 0.95) = 38, the 39th smallest; the
// index stays below the length. The marks are reversed because `Object.fromEntries` keeps the last
// of equal names, so the earliest mark of each name wins.
constexpr const char* kProbeScript = R"js(JSON.stringify({
  frames: window.ktParticles ? window.ktParticles().frames : -1,
  draw: (() => {
    const times = (window.ktParticleFrameTimes ? window.ktParticleFrameTimes() : []).sort((a, b) => a - b);
    // The engine's clock counts whole milliseconds: the mean of many frames is finer.
    return times.length ? { mean: times.reduce((a, b) => a + b, 0) / times.length,
                            p95: times[Math.floor(times.length * 0.95)] } : null;
  })(),
  origin: performance.timeOrigin,
  navigation: performance.getEntriesByType("navigation").map((e) => ({
    responseEnd: e.responseEnd, domContentLoaded: e.domContentLoadedEventEnd, load: e.loadEventEnd }))[0] ?? null,
  paint: Object.fromEntries(performance.getEntriesByType("paint").map((e) => [e.name, e.startTime])),
  marks: Object.fromEntries(performance.getEntriesByType("mark").filter((m) => m.name.startsWith("kt-"))
    .reverse().map((m) => [m.name, m.startTime])),
}))js";

void onProbe(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    // A page still loading, or one without a document yet: the next second asks again.
    g_clear_error(&error);
    return;
  }
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    std::printf("probe %s\n", text);
    // Standard output into a pipe is buffered in blocks, so each line is flushed to arrive when it
    // is measured.
    std::fflush(stdout);
    g_free(text);
  }
  g_object_unref(value);
}

gboolean probe(gpointer view) {
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), kProbeScript, -1, nullptr, nullptr, nullptr, onProbe,
                                      nullptr);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void startBenchProbe(WebKitWebView* view) {
  // Injected at document start and in the top frame only; the mark's "kt-" prefix gets it past the
  // probe's filter.
  WebKitUserScript* fonts = webkit_user_script_new("document.fonts.ready.then(() => performance.mark('kt-fonts'));",
                                                   WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), fonts);
  webkit_user_script_unref(fonts);
  // The view outlives the timer: both last until the program ends.
  g_timeout_add(1000, probe, view);
}

// Only the variable's presence counts: an empty value also turns the probe on.
bool benchProbeRequested() { return std::getenv("KT508WX_BENCH_PROBE") != nullptr; }

}  // namespace kt::shell
