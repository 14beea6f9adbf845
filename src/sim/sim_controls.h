// Controls of the simulated mouse given as text lines (the standard input of `--serve
// --simulate`): what a person does with the mouse or its receiver while a page is open.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "sim/sim_backend.h"
#include "sim/sim_mouse.h"

namespace kt::sim {

// One line per control; the commands and what they do:
inline constexpr const char* kSimControlHelp =
    "unplug                   pull the mouse (or its receiver) out\n"
    "plug                     plug it back in\n"
    "mode wired|receiver      plug it in again on its cable or through its receiver\n"
    "dpi-button               press the mouse's DPI button\n"
    "report-rate N            change the report rate on the mouse (index 0-3)\n"
    "battery LEVEL [charging] report a battery level (0-100)\n"
    "status N                 report the mouse's status byte (the page shows it as online)\n"
    "match                    report a pairing with the receiver\n"
    "deny-open on|off         refuse opening the mouse's node, as without the udev rule (from its next opening);\n"
    "                         off is the rule applied, with udev's change event\n"
    "silent on|off            keep the mouse plugged in but let it answer (and do) nothing\n"
    "sync MARK                answer \"synced MARK\" on standard output once the core is idle\n";

// Applies one control line. Returns an empty text when it was applied, else what was wrong
// with it. Blank lines do nothing.
std::string applySimControl(SimBackend& backend, const std::shared_ptr<SimMouse>& mouse, std::string_view line);

}  // namespace kt::sim
