// The one rule of macro delays, for every road a macro takes to the mouse (the editor, the
// library panel, a page's api.setMacro, the command line, the upload of a stored library).
// The stored format defines a delay of 0, or a missing one, as 10 ms; the mouse holds each
// pause as 16 bits of milliseconds, and the delays between two events add up to that one
// pause. A delay that cannot be played as written is refused, never wrapped or clamped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/macro_records.h"

namespace kt::device {

inline constexpr std::int64_t kMacroDefaultDelayMs = 10;  // a delay of 0 or none
inline constexpr std::int64_t kMacroMinDelayMs = 1;
inline constexpr std::int64_t kMacroMaxDelayMs = 65535;  // one pause's 16 bits

// The milliseconds a delay event plays for: 10 for a missing or 0 delay, the delay itself
// from 1 to 65535; nothing for anything else (out of range, a fraction, text, true).
std::optional<std::int64_t> macroDelayMs(const MacroAction& delay);

// The first delay of a library the mouse cannot play as written, by position (from 0).
struct MacroDelayProblem {
  std::size_t macro = 0;
  std::string name;
  std::size_t event = 0;       // the delay refused; with `sum`, the last delay of the pause
  std::size_t firstEvent = 0;  // with `sum`: the first delay of the pause
  std::string value;           // the delay as written (JSON), or the sum of the pause
  bool sum = false;            // each delay is taken, but together they pass 65535

  // "macro 2 ("slow"), event 3: the delay 70000 is not ...", in English (the command line).
  std::string message() const;
};
std::optional<MacroDelayProblem> macroDelayProblem(const Macro& macro, std::size_t position = 0);
std::optional<MacroDelayProblem> macroDelayProblem(const std::vector<Macro>& library);

// Thrown by whatever would build a library's image with such a delay: nothing is sent.
struct MacroDelayRefused : std::invalid_argument {
  explicit MacroDelayRefused(MacroDelayProblem problem);
  MacroDelayProblem problem;
};
// Throws MacroDelayRefused for the library's first such delay.
void checkMacroDelays(const std::vector<Macro>& library);

}  // namespace kt::device
