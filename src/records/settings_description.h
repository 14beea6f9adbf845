// The settings record described once: per field its JSON name, where it sits in the mouse's
// settings answer and write frame, how it is encoded there, what the mouse takes, whether
// that range is fixed or the model file's, and, for what users choose, the choices with
// their language keys. The frames, the write gate, the command line and the views' choices
// all read this table; a new settings byte is one row here (and the record's member).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/records.h"
#include "records/mouse_records.h"

namespace kt::device {

inline constexpr int kDpiStages = 6;

// How a field's value sits at its answer byte A(k) and its frame byte F(k+1).
enum class SettingsEncoding {
  Byte,          // the low 8 bits
  IndexPlusOne,  // the byte is the value + 1; a read subtracts 1 (0 reads as -1)
  StagePlusOne,  // the same, but a read below 0 gives 0 (the selected stage)
  Word,          // 16 bits little-endian over A(k), A(k+1); a read is kept within 50-50000
  HighNibble,    // the high 4 bits of the byte
  LowNibble,     // the low 4 bits of the byte
};

// Where the range the mouse takes comes from.
enum class SettingsRange {
  Fixed,        // the row's own low-high
  ModelDpi,     // the model file's dpiConfig min-max (the row's low-high where it has none)
  ReportRates,  // one index per rate the model file lists (the row's low-high where it lists none)
};

// One choice a user makes for a field: the value the record holds, the command line's word
// and the language key of the view's label (empty where the word is the label: a rate in Hz).
struct SettingsChoice {
  std::int64_t value;
  std::string_view word;
  std::string_view textKey;
};

struct SettingsField {
  std::string_view name;  // the record's JSON member
  IntField MouseConfig::*member;
  std::size_t answerByte;  // A(k); the write puts it at F(k+1)
  bool written;            // false: read from the answer, never written (its F byte stays 0)
  SettingsEncoding encoding;
  std::int64_t low;
  std::int64_t high;
  SettingsRange range = SettingsRange::Fixed;
  int stage = -1;                                // the DPI stage position of dpiN_value, else -1
  std::string_view title;                        // how the command line and refusals name it ("DPI stage 2")
  std::string_view titleKey;                     // its language key where a view names it (an import's refusal)
  std::string_view word = {};                    // the command line's `perf set` key, empty when it is not set alone
  std::span<const SettingsChoice> choices = {};  // fixed choices; a ReportRates field takes the model's
  // A field users set by number: the highest the views and the command line offer (the sleep
  // slider's 100 minutes), and its unit; -1 where users only pick among the choices.
  std::int64_t offeredHigh = -1;
  std::string_view unit = {};
};

// Every field, in the order of the mouse's read (and of a fresh record's members).
std::span<const SettingsField> settingsFields();
// The row of a JSON member, or nullptr.
const SettingsField* settingsField(std::string_view name);
// The row of a `perf set` key, or nullptr.
const SettingsField* settingsFieldByWord(std::string_view word);
// dpiN_value's row for stage position 0 to 5.
const SettingsField& dpiStageField(int stage);

// The model's facts the ranges depend on: its DPI range and its report rates in Hz, by index.
struct SettingsLimits {
  std::int64_t dpiMin = 50;
  std::int64_t dpiMax = 50000;
  std::vector<int> reportRates;
};

// The range the mouse takes for `field` under `limits`.
struct FieldRange {
  std::int64_t low;
  std::int64_t high;
};
FieldRange rangeOf(const SettingsField& field, const SettingsLimits& limits);

// A choice as offered: the row's own, or one of the model's rates (its word the rate in Hz).
struct OfferedChoice {
  std::int64_t value = 0;
  std::string word;
  std::string textKey;  // empty: the word is the label
  bool operator==(const OfferedChoice&) const = default;

  static constexpr const char* tsName = "SettingChoice";
  static constexpr auto members() {
    return std::tuple{kt::member("value", &OfferedChoice::value), kt::member("word", &OfferedChoice::word),
                      kt::member("textKey", &OfferedChoice::textKey, "The label's language key; empty: the word")};
  }
};

// The choices a user has for `field` under `limits` (the model's rates for a ReportRates field).
std::vector<OfferedChoice> choicesOf(const SettingsField& field, const SettingsLimits& limits);
// The lowest number a user may give `field` (its range's low end, past the choices' values:
// sleep's 0 is the choice "never").
std::int64_t offeredLow(const SettingsField& field, const SettingsLimits& limits);
// Whether users may give `field` `value`: one of its choices, or a number it offers.
bool offers(const SettingsField& field, const SettingsLimits& limits, std::int64_t value);
// What `offers` takes, as a refusal says it: "0 or 1", "0 to 100".
std::string offeredText(const SettingsField& field, const SettingsLimits& limits);
// The choice whose word is `word`, or nothing.
std::optional<OfferedChoice> choiceByWord(const SettingsField& field, const SettingsLimits& limits,
                                          std::string_view word);

}  // namespace kt::device
