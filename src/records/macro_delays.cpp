/*
 * Decides whether the delays in a macro can be played, and reports the first that cannot.
 * macroDelayMs judges one event, and macroDelayProblem walks a macro, adding up the delays between
 * key and button events. The library form does this macro by macro, and checkMacroDelays turns a
 * problem into an exception.
 */
#include "records/macro_delays.h"

#include <cmath>

namespace kt::device {

namespace {

bool isDelay(const MacroAction& action) { return action.type == static_cast<int>(MacroActionType::Delay); }

// The delay's member as the record was read, while the record's field still says the same
// (code that changed the field speaks for itself).
const nlohmann::ordered_json* writtenDelay(const MacroAction& action) {
  // An event built in code may have no source object, and then only its field counts. The pointer
  // returned below points into action.source and is valid only while that stays unchanged.
  if (!action.source.is_object()) return nullptr;
  const auto it = action.source.find("delay");
  if (it == action.source.end() || readIntField(action.source, "delay") != action.delay) return nullptr;
  return &*it;
}

std::string shownValue(const MacroAction& action) {
  // dump() keeps the JSON form, so text appears in quotes and 12.5 keeps its fraction.
  if (const auto* written = writtenDelay(action)) return written->dump();
  if (action.source.is_object() && action.source.contains("delay")) return action.source["delay"].dump();
  return action.delay ? std::to_string(*action.delay) : "null";
}

}  // namespace

std::optional<std::int64_t> macroDelayMs(const MacroAction& action) {
  const auto* written = writtenDelay(action);
  if (!action.delay) {
    // Missing (or null) is the format's 10 ms; a member that is not a number is no delay.
    const bool absent =
        !action.source.is_object() || !action.source.contains("delay") || action.source["delay"].is_null();
    return absent ? std::optional<std::int64_t>(kMacroDefaultDelayMs) : std::nullopt;
  }
  // The written member is examined because an integer field cannot show that it came from true or
  // a fraction: 12.5 is refused, 12.0 passes.
  if (written && (written->is_boolean() ||
                  (written->is_number_float() && written->get<double>() != std::trunc(written->get<double>()))))
    return std::nullopt;
  // Must come before the range test, which would refuse 0 as below the minimum.
  if (*action.delay == 0) return kMacroDefaultDelayMs;
  if (*action.delay < kMacroMinDelayMs || *action.delay > kMacroMaxDelayMs) return std::nullopt;
  return *action.delay;
}

// Positions are stored from 0 and shown from 1: macro 1, event 2 reads "macro 2, event 3".
std::string MacroDelayProblem::message() const {
  std::string out = "macro " + std::to_string(macro + 1) + (name.empty() ? "" : " (\"" + name + "\")");
  if (sum)
    return out + ", events " + std::to_string(firstEvent + 1) + " to " + std::to_string(event + 1) +
           ": the delays add up to " + value + " ms, more than the " + std::to_string(kMacroMaxDelayMs) +
           " ms one pause of the mouse holds";
  return out + ", event " + std::to_string(event + 1) + ": the delay " + value +
         " is not a whole number of milliseconds from " + std::to_string(kMacroMinDelayMs) + " to " +
         std::to_string(kMacroMaxDelayMs) + " (0 or none means " + std::to_string(kMacroDefaultDelayMs) + ")";
}

std::optional<MacroDelayProblem> macroDelayProblem(const Macro& macro, std::size_t position) {
  std::int64_t pause = 0;
  std::size_t first = 0;
  bool afterEvent = false;  // a delay before the first event is dropped: it joins no pause
  for (std::size_t e = 0; e < macro.actions.size(); ++e) {
    const auto& action = macro.actions[e];
    if (!isDelay(action)) {
      // Only key and button events end a pause; the image skips every other kind.
      const auto type = action.type.value_or(0);
      if (type == static_cast<int>(MacroActionType::Key) || type == static_cast<int>(MacroActionType::MouseButton)) {
        pause = 0;
        afterEvent = true;
      }
      continue;
    }
    const auto ms = macroDelayMs(action);
    // Comes before the afterEvent test, so an unplayable delay is refused even ahead of the first
    // event.
    if (!ms) return MacroDelayProblem{position, macro.name, e, e, shownValue(action), false};
    if (!afterEvent) continue;
    // An accepted delay is at least 1 ms, so a sum of 0 means this delay opens the pause.
    if (pause == 0) first = e;
    pause += *ms;
    // 40000 and then 30000 make 70000 and are refused at the second delay; exactly 65535 passes.
    if (pause > kMacroMaxDelayMs) return MacroDelayProblem{position, macro.name, e, first, std::to_string(pause), true};
  }
  return std::nullopt;
}

std::optional<MacroDelayProblem> macroDelayProblem(const std::vector<Macro>& library) {
  for (std::size_t m = 0; m < library.size(); ++m)
    if (auto problem = macroDelayProblem(library[m], m)) return problem;
  return std::nullopt;
}

// The base class is initialised before the member, so message() reads p before it is moved from.
MacroDelayRefused::MacroDelayRefused(MacroDelayProblem p) : std::invalid_argument(p.message()), problem(std::move(p)) {}

void checkMacroDelays(const std::vector<Macro>& library) {
  if (auto problem = macroDelayProblem(library)) throw MacroDelayRefused(std::move(*problem));
}

}  // namespace kt::device
