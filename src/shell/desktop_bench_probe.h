// What the benchmark reads from a window's page: once a second a line "probe JSON" on standard
// output with the page's frame count (`window.ktParticles().frames`, -1 without it), the mean
// and 95th percentile of its particle frames' draw times (`ktParticleFrameTimes`), its time
// origin (ms since the epoch), its navigation and paint entries and its "kt-" marks, with
// "kt-fonts" added when the page's fonts are ready. The desktop window starts it only when
// KT508WX_BENCH_PROBE is set (bench/run_all.py); the benchmark's bare window always does.
#pragma once

#include <webkit2/webkit2.h>

namespace kt::shell {

// Call before the view loads its page.
void startBenchProbe(WebKitWebView* view);

// Whether the environment asks the desktop window for the probe.
bool benchProbeRequested();

}  // namespace kt::shell
