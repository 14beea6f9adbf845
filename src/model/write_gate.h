// The one check of what goes to the mouse: every write of bindings or settings passes here,
// whoever asks (a view, a profile switch, a page's api.* call, a reset, the command line).
// Values the mouse cannot take are refused and named; a field that is missing takes the
// current value (or the model's default), never 0.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/model_parts.h"
#include "records/mouse_records.h"
#include "records/settings_description.h"
#include <nlohmann/json.hpp>

namespace kt::device {

// The limits a model file sets: its dpiConfig's range (the wire's own where it has none) and
// the report rates it lists for the receiver.
SettingsLimits settingsLimitsOf(const DpiInfo& dpiConfig, const ReportRates& reportRates);

// A value the mouse cannot take; what() names the field, the value and what is allowed.
// `field` is the record's name of it ("dpi2_value", "button 0"), `value` what was asked and
// `allowed` what the mouse takes ("200-12000"), for a caller that words it itself.
class WriteRefused : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
  WriteRefused(const std::string& what, std::string field, std::string value, std::string allowed)
      : std::invalid_argument(what), field(std::move(field)), value(std::move(value)), allowed(std::move(allowed)) {}
  std::string field;
  std::string value;
  std::string allowed;
};

enum class OutOfRange {
  Refuse,        // throw WriteRefused (a request or a command: the caller is told)
  KeepFallback,  // take the fallback's value and list the field (a stored or imported file)
};

// Binding types the application itself writes (keyboard, mouse button, mouse function,
// multimedia, macro, DPI step).
bool isWrittenBindingType(std::int64_t type);

template <class Record>
struct Gated {
  Record value;
  std::vector<std::string> replaced;  // KeepFallback: the fields that took the fallback's value
  // Fields not being changed whose held value the mouse cannot take (a raw write put a stage
  // count of 0 there): the model's default went out instead, and the user is to be told.
  std::vector<std::string> repaired;
};

// Settings as the mouse takes them. `fallback` gives the fields `wanted` lacks (and, with
// KeepFallback, those out of range); it should be complete (the current settings over the
// model's defaults). A value equal to the fallback's is no change: it goes out as it is when
// the mouse can take it, as `defaults`' value (listed in `repaired`) when it cannot, in
// either mode. Each field's range is its description's (records/settings_description.h)
// under `limits`; a DPI stage beyond the count outside it quietly takes the fallback's value.
Gated<MouseConfig> gateSettings(const MouseConfig& wanted, const MouseConfig& fallback, const MouseConfig& defaults,
                                const SettingsLimits& limits, OutOfRange mode);

// The left button's one binding (mouse button 1).
MouseKey leftClickBinding();

// What the gate knows of a model's buttons (the catalogue's): how many of the mouse's binding
// slots are buttons, and the one whose binding never changes, with that binding.
struct ButtonRule {
  std::size_t count = 5;
  std::optional<int> fixed = 0;
  MouseKey fixedBinding = leftClickBinding();
};

// One binding per button as the mouse takes them: the fixed button always its binding (the
// left click), every other one of a written type with byte-sized codes. A binding equal to the
// fallback's (what the mouse holds) is no request: it goes back as it is, on the fixed button
// as its binding. Fewer than the buttons is refused in either mode; records past them go back
// as they are (the frame does not carry them).
Gated<std::vector<MouseKey>> gateBindings(const std::vector<MouseKey>& wanted, const std::vector<MouseKey>& fallback,
                                          OutOfRange mode, const ButtonRule& buttons = {});

// `base` with every field that `over` has taken from `over`.
MouseConfig overlaid(MouseConfig base, const MouseConfig& over);

}  // namespace kt::device
