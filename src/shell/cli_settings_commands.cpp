/*
 * Reads, checks and writes the mouse's settings record for the command line, and restores its
 * factory state. The printing commands turn the record into one JSON value, which is either dumped
 * or laid out as text, so both outputs rest on the same conversion. `dpi set` and `perf set` parse
 * their arguments first, then give runOnContext two functions: one tries the change on the model's
 * defaults before connecting, the other applies it to a copy of the record read from the mouse and
 * awaits the write.
 */
#include "shell/cli_settings_commands.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>

#include "protocol/mouse_frames.h"
#include "protocol/mouse_protocol.h"
#include "model/write_gate.h"
#include "shell/cli_connect.h"
#include "views/settings/other_settings_view_model.h"
#include "views/settings/performance_view_model.h"

namespace kt::shell {

namespace asio = boost::asio;
using Json = nlohmann::ordered_json;
using device::MouseConfig;

namespace {

using device::SettingsField;
using device::SettingsLimits;

// The fields `perf` prints and `perf set` takes, in the order of its output (their words are
// the description's).
constexpr std::array<std::string_view, 4> kPerfWords{"sleep", "scroll", "wake", "rate"};

// The number has to fill the whole text: "", "8x", " 800" and "+800" give nothing, and so does a
// number too large for T. A minus sign is accepted, so "-5" comes back as -5 and is left to the
// range checks.
template <class T = std::int64_t>
std::optional<T> wholeNumber(std::string_view text) {
  T value = 0;
  const auto* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || at != end) return std::nullopt;
  return value;
}

// A field that is not set reads as 0, so an unset dpi_index counts as the first stage.
int fieldValue(const device::IntField& field) { return static_cast<int>(field.value_or(0)); }

// The clamp keeps loops over dpiValue(i) within the record: a count unset or 0 gives 1, one above
// kDpiStages gives kDpiStages.
int stageCount(const MouseConfig& config) { return std::clamp(fieldValue(config.dpi_count), 1, device::kDpiStages); }

// The record counts the selected stage from 0, the output from 1: a dpi_index of 2 is printed as
// 3.
Json dpiJson(const context::DeviceContext& ctx) {
  const auto config = ctx.currentSettings();
  const auto limits = ctx.settingsLimits();
  Json stages = Json::array();
  for (int i = 0; i < stageCount(config); ++i) stages.push_back(fieldValue(config.dpiValue(i)));
  return {{"stages", stages},
          {"selected", fieldValue(config.dpi_index) + 1},
          {"range", {{"min", limits.dpiMin}, {"max", limits.dpiMax}}}};
}

void printDpi(const Json& dpi) {
  std::cout << "Stages:    ";
  for (const auto& v : dpi["stages"]) std::cout << " " << v;
  std::cout << "\nSelected:   " << dpi["selected"] << "\nRange:      " << dpi["range"]["min"] << "-"
            << dpi["range"]["max"] << "\n";
}

// The record with `values` (already sorted) as its stages in use.
MouseConfig withStages(MouseConfig config, const std::vector<int>& values, std::optional<int> select) {
  // `values` must hold 1 to kDpiStages entries; runDpiSetCommand sees to that. Stages past the new
  // count keep their old numbers. Without `select` an index of 4 and three values give min(4, 2) =
  // 2, the last stage; a `select` of 2 gives index 1.
  const int count = static_cast<int>(values.size());
  for (int i = 0; i < count; ++i) config.dpiValue(i) = values[static_cast<std::size_t>(i)];
  config.dpi_count = count;
  config.dpi_index = select ? *select - 1 : std::min(fieldValue(config.dpi_index), count - 1);
  return config;
}

// What the gate falls back on before the mouse has been read: the model's defaults.
MouseConfig modelSettings(const device::ModelDefaults& model) {
  // Serves the checks before connecting only; the write itself starts from the record read from
  // the mouse.
  return device::overlaid(device::builtinMouseConfig(), model.config);
}

SettingsLimits modelLimits(const device::ModelDefaults& model) {
  return device::settingsLimitsOf(model.dpiConfig, model.reportRates);
}

// The lookup is dereferenced unchecked, so `word` must be one the description has; the callers
// pass entries of kPerfWords.
const SettingsField& perfField(std::string_view word) { return *device::settingsFieldByWord(word); }

// A field's value as `perf` gives it: a rate in Hz, a choice's word, a number of a numbered
// field. A value outside all of them (a raw write's) is no setting the mouse has: null,
// printed as what it is, never as a rate or a name.
Json perfValue(const SettingsField& field, const device::IntField& value, const SettingsLimits& limits) {
  // Choices come before plain numbers, so a value that stands for a word is given as that word. A
  // rate's word goes through stoi so that JSON holds the number 1000, not the string "1000".
  for (const auto& choice : device::choicesOf(field, limits))
    if (value && choice.value == *value)
      return field.range == device::SettingsRange::ReportRates ? Json(std::stoi(choice.word)) : Json(choice.word);
  // A negative offeredHigh marks a field that takes words only. With no matching choice, such a
  // field falls through to null, as does a field that is not set.
  if (field.offeredHigh >= 0 && value) return *value;
  return nullptr;
}

Json perfJson(const context::DeviceContext& ctx) {
  const auto config = ctx.currentSettings();
  const auto limits = ctx.settingsLimits();
  Json out = Json::object();
  // `member` is a pointer to member, so one loop reads each setting from its own place in the
  // record. The ordered JSON type keeps the keys in the order of kPerfWords.
  for (auto word : kPerfWords) {
    const auto& field = perfField(word);
    out[std::string(word)] = perfValue(field, config.*field.member, limits);
  }
  out["wired"] = ctx.wired();
  return out;
}

void printPerf(const Json& perf) {
  auto text = [](const Json& v) {
    return v.is_null() ? std::string("not a value the mouse can use") : v.is_string() ? v.get<std::string>() : v.dump();
  };
  // Units follow the JSON type: the number 10 becomes "10 minutes", while the string "never" and
  // the sentence for null get no unit.
  std::cout << "Sleep:       " << text(perf["sleep"]) << (perf["sleep"].is_number() ? " minutes" : "") << "\n"
            << "Scroll:      " << text(perf["scroll"]) << "\n"
            << "Wake-up:     " << text(perf["wake"]) << "\n"
            << "Report rate: " << text(perf["rate"]) << (perf["rate"].is_number() ? " Hz" : "")
            << (perf["wired"].get<bool>() ? " (on its cable)" : "") << "\n";
}

// What a `perf set` key takes, as its refusal says it: "minutes 1-100 or never", "forward or reverse".
std::string allowedText(const SettingsField& field, const SettingsLimits& limits) {
  std::vector<std::string> parts;
  if (field.offeredHigh >= 0)
    parts.push_back(std::string(field.unit) + " " + std::to_string(device::offeredLow(field, limits)) + "-" +
                    std::to_string(field.offeredHigh));
  for (const auto& choice : device::choicesOf(field, limits)) parts.push_back(choice.word);
  std::string text;
  // The first part gets no separator, the last " or ", those between ", ": four rates read "125,
  // 250, 500 or 1000". Testing i == 0 first keeps a single part free of " or ".
  for (std::size_t i = 0; i < parts.size(); ++i)
    text += (i == 0 ? "" : i + 1 == parts.size() ? " or " : ", ") + parts[i];
  return text;
}

// The value `text` gives `field`: one of its choices' words, or a number it offers.
std::optional<std::int64_t> perfValueOf(const SettingsField& field, const SettingsLimits& limits,
                                        std::string_view text) {
  if (auto choice = device::choiceByWord(field, limits, text)) return choice->value;
  const auto number = field.offeredHigh >= 0 ? wholeNumber(text) : std::nullopt;
  // With a range of 1-100, "100" passes and "0" or "101" gives nothing. The number is parsed as 64
  // bits, so a long one is refused here and not cut down into the range.
  if (number && *number >= device::offeredLow(field, limits) && *number <= field.offeredHigh) return number;
  return std::nullopt;
}

// A perf set request, parsed: each field given with its text as typed. A field whose choices
// are the model's (the report rate) is read once the model is known.
struct PerfChange {
  // In the order typed, each field at most once, since parsePerf refuses a second one.
  std::vector<std::pair<const SettingsField*, std::string>> given;
  // The pointer leads into `given` and holds only until that list is changed; null means the
  // setting was not asked for.
  const std::string* textOf(std::string_view word) const {
    for (const auto& [field, text] : given)
      if (field->word == word) return &text;
    return nullptr;
  }
};

// For sleep=0 this reads: "sleep=0": sleep takes minutes 1-100 or never.
std::string perfRefusal(const SettingsField& field, const std::string& text, const SettingsLimits& limits) {
  return "\"" + std::string(field.word) + "=" + text + "\": " + std::string(field.word) + " takes " +
         allowedText(field, limits);
}

// Gives the parsed change, or the text of the first refusal. No assignments at all give an empty
// change, which later writes nothing.
std::variant<PerfChange, std::string> parsePerf(const std::vector<std::string>& assignments) {
  PerfChange change;
  for (const auto& a : assignments) {
    // Only the first '=' divides: "sleep=a=b" has the value "a=b". Without one the whole text is
    // the key and the value is empty.
    const auto eq = a.find('=');
    const std::string key = a.substr(0, eq), value = eq == std::string::npos ? "" : a.substr(eq + 1);
    // Looking in kPerfWords first keeps `perf set` to its four words, whatever else the
    // description may find by word.
    const auto* field = std::find(kPerfWords.begin(), kPerfWords.end(), key) != kPerfWords.end()
                            ? device::settingsFieldByWord(key)
                            : nullptr;
    if (!field) {
      std::string words;
      for (auto word : kPerfWords) words += (words.empty() ? "" : ", ") + std::string(word) + "=";
      return "\"" + a + "\" is not a setting (" + words + ")";
    }
    if (change.textOf(key)) return key + " is given twice";
    // The rates depend on the model, which is not known here, so their text waits for withPerf.
    // The other fields are judged with default limits, and a wrong value is refused before
    // connecting.
    if (field->range != device::SettingsRange::ReportRates && !perfValueOf(*field, {}, value))
      return perfRefusal(*field, value, {});
    change.given.emplace_back(field, value);
  }
  return change;
}

// `config` with the change's fields; throws WriteRefused for a text the model does not take.
MouseConfig withPerf(MouseConfig config, const PerfChange& change, const SettingsLimits& limits) {
  // `config` is a copy, so a refusal halfway through the list leaves the caller's record as it
  // was.
  for (const auto& [field, text] : change.given) {
    const auto value = perfValueOf(*field, limits, text);
    if (!value) throw device::WriteRefused(perfRefusal(*field, text, limits));
    config.*field->member = *value;
  }
  return config;
}

// After a write: held values the mouse cannot take went out as the model's defaults.
void tellRepairs(const context::DeviceContext& ctx) {
  const auto& repaired = ctx.lastRepairs();
  if (repaired.empty()) return;
  std::cout << "The mouse held values it cannot use (";
  for (std::size_t i = 0; i < repaired.size(); ++i) std::cout << (i ? ", " : "") << repaired[i];
  std::cout << "); the model's defaults were sent for them.\n";
}

// The commands below change or print the settings record; a mouse whose answer was not one
// has nothing they could start from.
bool settingsRead(const context::DeviceContext& ctx, const char* command) {
  // Callers dereference mouseConfigInfo right after this check, so it has to come first in each
  // command that uses the record.
  if (ctx.state().mouseConfigInfo) return true;
  std::cerr << "kt508wx " << command << ": the mouse's settings could not be read; nothing was changed\n";
  return false;
}

// A reading command: the settings as `toJson` gives them, printed as JSON or by `print`.
int printSettings(AppCore& core, const CliCommandOptions& options, const char* command,
                  Json (*toJson)(const context::DeviceContext&), void (*print)(const Json&)) {
  return runOnContext(core, command, options.lang, [&](views::DevicePage& page) -> asio::awaitable<int> {
    if (!settingsRead(page.ctx(), command)) co_return kExitFailure;
    const auto settings = toJson(page.ctx());
    if (options.json) std::cout << settings.dump(2) << "\n";
    else print(settings);
    co_return kExitOk;
  });
}

}  // namespace

namespace {

// The help's limits: the model of a name the catalogue does not know (the program's own mouse).
SettingsLimits helpLimits() {
  try {
    const auto& model = device::fallbackCatalogEntry();
    return modelLimits(device::modelDefaultsOf(device::loadModelFile(model), model));
  } catch (const std::exception&) {
    return {};  // the help then names no rates; the commands themselves say why the file failed
  }
}

// "1-100|never", "forward|reverse", "125|250|500|1000".
std::string helpValues(const SettingsField& field, const SettingsLimits& limits, bool quoted) {
  std::string text;
  if (field.offeredHigh >= 0)
    text = std::to_string(device::offeredLow(field, limits)) + "-" + std::to_string(field.offeredHigh);
  for (const auto& choice : device::choicesOf(field, limits)) {
    // Words are quoted as JSON strings and rates stay bare as numbers: sleep gives 1-100|"never",
    // the rate 125|250|500|1000.
    const bool word = quoted && field.range != device::SettingsRange::ReportRates;
    text += (text.empty() ? "" : "|") + (word ? "\"" + choice.word + "\"" : choice.word);
  }
  return text;
}

}  // namespace

// Ranges and words come from the same description that parsing uses, so a changed range shows here
// without an edit.
std::string perfSetHelp() {
  const auto limits = helpLimits();
  std::string text;
  for (auto word : kPerfWords)
    text += (text.empty() ? "" : " ") + std::string(word) + "=" + helpValues(perfField(word), limits, false);
  return text;
}

std::string perfJsonHelp() {
  const auto limits = helpLimits();
  std::string text;
  for (auto word : kPerfWords)
    text +=
        (text.empty() ? "" : ", ") + ("\"" + std::string(word) + "\": ") + helpValues(perfField(word), limits, true);
  return "Print JSON: {" + text +
         ", \"wired\": true|false} (a value the views do not name is given as the mouse's number)";
}

int runDpiCommand(AppCore& core, const CliCommandOptions& options) {
  return printSettings(core, options, "dpi", dpiJson, printDpi);
}

int runDpiSetCommand(AppCore& core, const std::string& text, std::optional<int> select, const std::string& lang) {
  std::vector<int> values;
  // The `<=` lets an empty part at the end be seen: "800," leaves `at` at 4, equal to the size,
  // and the empty part is refused, as is an empty text. "800,1600" sets `at` to 4, then 9, and
  // stops.
  for (std::size_t at = 0; at <= text.size();) {
    const auto comma = std::min(text.find(',', at), text.size());
    const auto part = std::string_view(text).substr(at, comma - at);
    const auto value = wholeNumber<int>(part);
    if (!value) {
      std::cerr << "kt508wx dpi set: \"" << part
                << "\" is not a whole number (example: kt508wx dpi set 800,1600,3200)\n";
      return kExitUsage;
    }
    values.push_back(*value);
    at = comma + 1;
  }
  // withStages writes one stage per value, so more than kDpiStages must not reach it.
  if (values.size() > static_cast<std::size_t>(device::kDpiStages)) {
    std::cerr << "kt508wx dpi set: the mouse has at most " << device::kDpiStages << " stages; " << values.size()
              << " values were given\n";
    return kExitUsage;
  }
  if (select && (*select < 1 || *select > static_cast<int>(values.size()))) {
    std::cerr << "kt508wx dpi set: --select " << *select << " names no stage of the " << values.size() << " given (1-"
              << values.size() << ")\n";
    return kExitUsage;
  }
  // `select` counts in the sorted list: "1600,800" with --select 1 chooses 800.
  std::sort(values.begin(), values.end());
  return runOnContext(
      core, "dpi set", lang,
      [&](views::DevicePage& page) -> asio::awaitable<int> {
        auto& ctx = page.ctx();
        if (!settingsRead(ctx, "dpi set")) co_return kExitFailure;
        if (!co_await awaitWritten(ctx.writeSettings(withStages(*ctx.state().mouseConfigInfo, values, select)),
                                   "dpi set"))
          co_return kExitFailure;
        tellRepairs(ctx);
        std::cout << "DPI set:\n";
        // Printed from the context after the write, not from the arguments.
        printDpi(dpiJson(ctx));
        co_return kExitOk;
      },
      [&](const MouseBeforeConnect& mouse) {
        // The mouse's record is not read yet, so the stages are tried on the model's defaults.
        context::DeviceContext::checkSettings(withStages(modelSettings(mouse.model), values, select), mouse.model);
      });
}

int runDpiSelectCommand(AppCore& core, int stage, const std::string& lang) {
  // This bound needs no mouse. The count in use is known only from the record, so stage 5 of a
  // mouse using three passes here and is refused below.
  if (stage < 1 || stage > device::kDpiStages) {
    std::cerr << "kt508wx dpi select: stages are numbered 1-" << device::kDpiStages << "\n";
    return kExitUsage;
  }
  return runOnContext(core, "dpi select", lang, [&](views::DevicePage& page) -> asio::awaitable<int> {
    auto& ctx = page.ctx();
    if (!settingsRead(ctx, "dpi select")) co_return kExitFailure;
    auto next = *ctx.state().mouseConfigInfo;
    if (stage > stageCount(next)) {
      std::cerr << "kt508wx dpi select: the mouse uses stages 1-" << stageCount(next) << "; there is no stage " << stage
                << "\n";
      co_return kExitUsage;
    }
    next.dpi_index = stage - 1;
    if (!co_await awaitWritten(ctx.writeSettings(next), "dpi select")) co_return kExitFailure;
    tellRepairs(ctx);
    std::cout << "DPI stage " << stage << " selected (" << fieldValue(next.dpiValue(stage - 1)) << ").\n";
    co_return kExitOk;
  });
}

int runPerfCommand(AppCore& core, const CliCommandOptions& options) {
  return printSettings(core, options, "perf", perfJson, printPerf);
}

int runPerfSetCommand(AppCore& core, const std::vector<std::string>& assignments, const std::string& lang) {
  auto parsed = parsePerf(assignments);
  if (auto* message = std::get_if<std::string>(&parsed)) {
    std::cerr << "kt508wx perf set: " << *message << "\n";
    return kExitUsage;
  }
  // A copy that can be changed: the session may drop the rate from it, after the check before
  // connecting has seen the rate.
  auto change = std::get<PerfChange>(parsed);
  return runOnContext(
      core, "perf set", lang,
      [&](views::DevicePage& page) -> asio::awaitable<int> {
        auto& ctx = page.ctx();
        if (!settingsRead(ctx, "perf set")) co_return kExitFailure;
        const auto& record = *ctx.state().mouseConfigInfo;
        // On its cable the report rate is not written.
        if (ctx.wired()) std::erase_if(change.given, [](const auto& g) { return g.first->word == "rate"; });
        const auto next = withPerf(record, change, ctx.settingsLimits());
        // A change that alters nothing sends nothing and still succeeds, for instance rate=1000
        // alone on the cable.
        if (next != record && !co_await awaitWritten(ctx.writeSettings(next), "perf set")) co_return kExitFailure;
        if (next != record) tellRepairs(ctx);
        std::cout << "Performance settings set:\n";
        printPerf(perfJson(ctx));
        co_return kExitOk;
      },
      [&](const MouseBeforeConnect& mouse) {
        // withPerf runs first, so a rate the model lacks is answered with the list of its rates.
        // On the cable, a known rate such as 500 then gets the cable's own message, and 1000
        // passes.
        const auto next = withPerf(modelSettings(mouse.model), change, modelLimits(mouse.model));
        if (const auto* rate = change.textOf("rate"); mouse.wired && rate && *rate != "1000")
          throw device::WriteRefused("rate: on its cable the mouse reports at 1000 Hz only");
        context::DeviceContext::checkSettings(next, mouse.model);
      });
}

int runFactoryResetCommand(AppCore& core, bool yes, const std::string& lang) {
  // Asked before connecting, so a refusal leaves the mouse untouched.
  if (!confirmDestructive("reset", "Reset the mouse to its factory settings and bindings?", yes)) return kExitUsage;
  return runOnContext(core, "reset", lang, [&](views::DevicePage& page) -> asio::awaitable<int> {
    try {
      // Success is printed only after this has finished; a link failure names the operation that
      // broke off.
      co_await page.view<views::OtherSettingsViewModel>().restoreFactorySettings();
    } catch (const device::LinkFailed& e) {
      std::cerr << "kt508wx reset: " << e.operation << ": " << linkFailureLine(e.error) << "\n";
      co_return kExitFailure;
    }
    std::cout << "The mouse has its factory settings and bindings again.\n";
    co_return kExitOk;
  });
}

}  // namespace kt::shell
