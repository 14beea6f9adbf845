/*
 * Holds the settings table, one constexpr row per field, and answers questions about it. The
 * lookups hand out pointers and references into that static table, so they stay valid for the
 * whole run. The range and choice functions keep no state: they combine a row with the limits
 * passed in. rangeOf is the base, choicesOf and offeredLow build on it, and offers, offeredText
 * and choiceByWord build on those, so a change to rangeOf reaches them all.
 */
#include "records/settings_description.h"

#include <algorithm>
#include <stdexcept>

namespace kt::device {

namespace {

using E = SettingsEncoding;
using R = SettingsRange;
using C = MouseConfig;

constexpr SettingsChoice kScrollChoices[] = {{0, "forward", "forwardDirection"}, {1, "reverse", "reverseDirection"}};
constexpr SettingsChoice kWakeChoices[] = {{0, "click", "clickWakeUp"}, {1, "move", "moveWakeUp"}};
constexpr SettingsChoice kSleepChoices[] = {{0, "never", "neverSleep"}};

// The wire's own DPI limits (validateDpiValue) stand where a model file gives no range.
constexpr SettingsField dpiRow(int stage, IntField C::*member, std::string_view name, std::string_view title) {
  // Each stage takes two answer bytes from byte 12 on: stage 0 sits at 12 and 13, stage 5 at 22
  // and 23.
  return {name,
          member,
          12 + 2 * static_cast<std::size_t>(stage),
          true,
          E::Word,
          50,
          50000,
          R::ModelDpi,
          stage,
          title,
          "importFieldDpiStage"};
}

// Two pairs of rows share a byte. dpi_flag and dpi_count both read byte 10, but only dpi_count is
// written; wakeup_flag and move_light_flag are the two halves of byte 53, so writing one must keep
// the other.
constexpr std::array<SettingsField, kSettingsFieldCount> kFields = {{
    {"light_mode", &C::light_mode, 8, false, E::Byte, 0, 255, R::Fixed, -1, "lighting mode", {}},
    {"report_rate", &C::report_rate, 9, true, E::IndexPlusOne, 0, 3, R::ReportRates, -1, "report rate",
     "importFieldReportRate", "rate"},
    // The DPI view may select a stage beyond the count (its sorting takes in all six values),
    // so the count does not bound the selected stage.
    {"dpi_index", &C::dpi_index, 11, true, E::StagePlusOne, 0, kDpiStages - 1, R::Fixed, -1, "selected DPI stage",
     "importFieldDpiSelected"},
    {"dpi_flag", &C::dpi_flag, 10, false, E::Byte, 1, kDpiStages, R::Fixed, -1, "DPI stage flag", {}},
    {"dpi_count", &C::dpi_count, 10, true, E::Byte, 1, kDpiStages, R::Fixed, -1, "number of DPI stages",
     "importFieldDpiCount"},
    dpiRow(0, &C::dpi1_value, "dpi1_value", "DPI stage 1"),
    dpiRow(1, &C::dpi2_value, "dpi2_value", "DPI stage 2"),
    dpiRow(2, &C::dpi3_value, "dpi3_value", "DPI stage 3"),
    dpiRow(3, &C::dpi4_value, "dpi4_value", "DPI stage 4"),
    dpiRow(4, &C::dpi5_value, "dpi5_value", "DPI stage 5"),
    dpiRow(5, &C::dpi6_value, "dpi6_value", "DPI stage 6"),
    {"scroll_flag", &C::scroll_flag, 47, true, E::Byte, 0, 1, R::Fixed, -1, "wheel direction", "importFieldScroll",
     "scroll", kScrollChoices},
    {"lod_value", &C::lod_value, 48, true, E::Byte, 0, 255, R::Fixed, -1, "lift-off distance", {}},
    {"sensor_flag", &C::sensor_flag, 49, true, E::Byte, 0, 255, R::Fixed, -1, "sensor flags", {}},
    {"key_respond", &C::key_respond, 50, true, E::Byte, 0, 255, R::Fixed, -1, "button response time", {}},
    // 0 is never; the views offer up to 100 minutes.
    {"sleep_light", &C::sleep_light, 51, true, E::Byte, 0, 255, R::Fixed, -1, "sleep time", "importFieldSleep", "sleep",
     kSleepChoices, 100, "minutes"},
    {"highspeed_mode", &C::highspeed_mode, 52, true, E::Byte, 0, 255, R::Fixed, -1, "high-speed mode", {}},
    {"wakeup_flag", &C::wakeup_flag, 53, true, E::HighNibble, 0, 15, R::Fixed, -1, "wake-up method",
     "importFieldWakeUp", "wake", kWakeChoices},
    {"move_light_flag", &C::move_light_flag, 53, true, E::LowNibble, 0, 15, R::Fixed, -1, "movement lighting", {}},
}};

// A row left out of the table would be an empty one; a member named twice would leave another
// without its row.
constexpr bool everyFieldHasOneRow() {
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (kFields[i].name.empty() || !kFields[i].member) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (kFields[j].member == kFields[i].member || kFields[j].name == kFields[i].name) return false;
  }
  return true;
}
// The table's size is kSettingsFieldCount, so a new member of MouseConfig needs that constant
// raised along with its row.
static_assert(everyFieldHasOneRow(), "every field of MouseConfig has exactly one row");

}  // namespace

std::span<const SettingsField> settingsFields() { return kFields; }

const SettingsField* settingsField(std::string_view name) {
  for (const auto& f : kFields)
    if (f.name == name) return &f;
  return nullptr;
}

const SettingsField* settingsFieldByWord(std::string_view word) {
  // Rows that cannot be set alone have an empty word, so an empty key would otherwise match the
  // first of them, light_mode.
  if (word.empty()) return nullptr;
  for (const auto& f : kFields)
    if (f.word == word) return &f;
  return nullptr;
}

const SettingsField& dpiStageField(int stage) {
  // Rows that are no DPI stage hold -1, so without the second test a stage of -1 would return
  // light_mode's row.
  for (const auto& f : kFields)
    if (f.stage == stage && stage >= 0) return f;
  throw std::out_of_range("a DPI stage position is 0 to 5, not " + std::to_string(stage));
}

FieldRange rangeOf(const SettingsField& field, const SettingsLimits& limits) {
  switch (field.range) {
    case R::Fixed: break;
    case R::ModelDpi: return {limits.dpiMin, limits.dpiMax};
    case R::ReportRates:
      // Three rates give 0 to 2; five still end at the row's own 3. With no rates the high end
      // would become -1, so the row's range is used instead.
      if (!limits.reportRates.empty())
        return {field.low, std::min<std::int64_t>(field.high, std::ssize(limits.reportRates) - 1)};
      break;
  }
  return {field.low, field.high};
}

std::vector<OfferedChoice> choicesOf(const SettingsField& field, const SettingsLimits& limits) {
  std::vector<OfferedChoice> out;
  // DPI rows have no fixed choices, so for them the list is empty.
  if (field.range != R::ReportRates) {
    for (const auto& c : field.choices) out.push_back({c.value, std::string(c.word), std::string(c.textKey)});
    return out;
  }
  const auto range = rangeOf(field, limits);
  // The second bound matters when the model lists no rates: rangeOf then answers 0 to 3, and the
  // loop must not index the empty list. Rates of 125 and 500 give value 0 with word "125" and
  // value 1 with word "500".
  for (std::int64_t i = range.low; i <= range.high && i < std::ssize(limits.reportRates); ++i)
    out.push_back({i, std::to_string(limits.reportRates[static_cast<std::size_t>(i)]), {}});
  return out;
}

std::int64_t offeredLow(const SettingsField& field, const SettingsLimits& limits) {
  auto low = rangeOf(field, limits).low;
  // Steps over consecutive choice values from the low end up: sleep_light starts at 0, which is a
  // choice, and so gets 1.
  while (
      std::any_of(field.choices.begin(), field.choices.end(), [&](const SettingsChoice& c) { return c.value == low; }))
    ++low;
  return low;
}

// For sleep_light, 0 passes as a choice and 1 to 100 as numbers, while 101 is refused although the
// range reaches 255. A row with neither choices nor an offeredHigh, such as a DPI stage, is
// offered no value at all; rangeOf gives its limits.
bool offers(const SettingsField& field, const SettingsLimits& limits, std::int64_t value) {
  const auto choices = choicesOf(field, limits);
  if (std::any_of(choices.begin(), choices.end(), [&](const OfferedChoice& c) { return c.value == value; }))
    return true;
  return field.offeredHigh >= 0 && value >= offeredLow(field, limits) && value <= field.offeredHigh;
}

std::string offeredText(const SettingsField& field, const SettingsLimits& limits) {
  // Starts from the range's low end and not from offeredLow, so that sleep_light's choice 0 is
  // included in "0 to 100".
  if (field.offeredHigh >= 0)
    return std::to_string(rangeOf(field, limits).low) + " to " + std::to_string(field.offeredHigh);
  const auto choices = choicesOf(field, limits);
  std::string text;
  // The last separator is " or ", the earlier ones commas: four rates give "0, 1, 2 or 3".
  for (std::size_t i = 0; i < choices.size(); ++i)
    text += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + std::to_string(choices[i].value);
  return text.empty() ? "nothing (the model offers no choices)" : text;
}

std::optional<OfferedChoice> choiceByWord(const SettingsField& field, const SettingsLimits& limits,
                                          std::string_view word) {
  // The words must match exactly, letter case included. The match is returned as a copy because
  // the list lives only for this loop.
  for (const auto& c : choicesOf(field, limits))
    if (c.word == word) return c;
  return std::nullopt;
}

}  // namespace kt::device
