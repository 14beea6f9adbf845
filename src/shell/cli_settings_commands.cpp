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

// The performance view's choices, as the command line names them: index on the mouse, name.
constexpr std::array<const char*, 2> kScrollNames{"forward", "reverse"};
constexpr std::array<const char*, 2> kWakeNames{"click", "move"};
constexpr std::array<int, 4> kReportRates{125, 250, 500, 1000};
// The performance view's sleep slider's end.
constexpr int kMaxSleepMinutes = views::PerformanceViewModel::kMaxSleepMinutes;

std::optional<int> wholeNumber(std::string_view text) {
  int value = 0;
  const auto* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || at != end) return std::nullopt;
  return value;
}

int fieldValue(const device::IntField& field) { return static_cast<int>(field.value_or(0)); }

int stageCount(const MouseConfig& config) { return std::clamp(fieldValue(config.dpi_count), 1, device::kDpiStages); }

Json dpiJson(const context::DeviceContext& ctx) {
  const auto config = ctx.currentSettings();
  const auto range = device::dpiRangeOf(ctx.state().mouseDPIInfo);
  Json stages = Json::array();
  for (int i = 0; i < stageCount(config); ++i) stages.push_back(fieldValue(config.dpiValue(i)));
  return {{"stages", stages},
          {"selected", fieldValue(config.dpi_index) + 1},
          {"range", {{"min", range.min}, {"max", range.max}}}};
}

void printDpi(const Json& dpi) {
  std::cout << "Stages:    ";
  for (const auto& v : dpi["stages"]) std::cout << " " << v;
  std::cout << "\nSelected:   " << dpi["selected"] << "\nRange:      " << dpi["range"]["min"] << "-"
            << dpi["range"]["max"] << "\n";
}

// The record with `values` (already sorted) as its stages in use.
MouseConfig withStages(MouseConfig config, const std::vector<int>& values, std::optional<int> select) {
  const int count = static_cast<int>(values.size());
  for (int i = 0; i < count; ++i) config.dpiValue(i) = values[static_cast<std::size_t>(i)];
  config.dpi_count = count;
  config.dpi_index = select ? *select - 1 : std::min(fieldValue(config.dpi_index), count - 1);
  return config;
}

// What the gate falls back on before the mouse has been read: the model's defaults.
MouseConfig modelSettings(const device::ModelDefaults& model) {
  return device::overlaid(device::builtinMouseConfig(), model.config);
}

void gateAgainstModel(const MouseConfig& wanted, const device::ModelDefaults& model) {
  const auto settings = modelSettings(model);
  device::gateSettings(wanted, settings, settings, device::dpiRangeOf(model.dpiConfig), device::OutOfRange::Refuse);
}

template <std::size_t N>
std::optional<int> indexOf(const std::array<const char*, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (name == names[i]) return static_cast<int>(i);
  return std::nullopt;
}

Json perfJson(const context::DeviceContext& ctx) {
  const auto config = ctx.currentSettings();
  const int sleep = fieldValue(config.sleep_light);
  const int rate = fieldValue(config.report_rate);
  // A value outside the choices (a raw write's) is no setting the mouse has: null, printed
  // as what it is, never as a rate or a name.
  auto nameOf = [](int index, const auto& names) -> Json {
    if (index >= 0 && static_cast<std::size_t>(index) < names.size()) return names[static_cast<std::size_t>(index)];
    return nullptr;
  };
  return {{"sleep", sleep == 0 ? Json("never") : Json(sleep)},
          {"scroll", nameOf(fieldValue(config.scroll_flag), kScrollNames)},
          {"wake", nameOf(fieldValue(config.wakeup_flag), kWakeNames)},
          {"rate", nameOf(rate, kReportRates)},
          {"wired", ctx.wired()}};
}

void printPerf(const Json& perf) {
  auto text = [](const Json& v) {
    return v.is_null() ? std::string("not a value the mouse can use") : v.is_string() ? v.get<std::string>() : v.dump();
  };
  std::cout << "Sleep:       " << text(perf["sleep"]) << (perf["sleep"].is_number() ? " minutes" : "") << "\n"
            << "Scroll:      " << text(perf["scroll"]) << "\n"
            << "Wake-up:     " << text(perf["wake"]) << "\n"
            << "Report rate: " << text(perf["rate"]) << (perf["rate"].is_number() ? " Hz" : "")
            << (perf["wired"].get<bool>() ? " (on its cable)" : "") << "\n";
}

// A perf set request, parsed: the record's fields it changes.
struct PerfChange {
  std::optional<int> sleep, scroll, wake, rate;
};

std::variant<PerfChange, std::string> parsePerf(const std::vector<std::string>& assignments) {
  PerfChange change;
  for (const auto& a : assignments) {
    const auto eq = a.find('=');
    const std::string key = a.substr(0, eq), value = eq == std::string::npos ? "" : a.substr(eq + 1);
    auto bad = [&](const std::string& allowed) { return "\"" + a + "\": " + key + " takes " + allowed; };
    std::optional<int>* slot = nullptr;
    std::optional<int> parsed;
    if (key == "sleep") {
      slot = &change.sleep;
      // 0 is how the record says "never", but the command takes the word: sleep=0 is refused
      // like any other number outside 1-100.
      const auto minutes = value == "never" ? std::optional<int>(0) : wholeNumber(value);
      if (!minutes || (value != "never" && *minutes < 1) || *minutes > kMaxSleepMinutes)
        return bad("minutes 1-" + std::to_string(kMaxSleepMinutes) + " or never");
      parsed = minutes;
    } else if (key == "scroll") {
      slot = &change.scroll;
      if (!(parsed = indexOf(kScrollNames, value))) return bad("forward or reverse");
    } else if (key == "wake") {
      slot = &change.wake;
      if (!(parsed = indexOf(kWakeNames, value))) return bad("click or move");
    } else if (key == "rate") {
      slot = &change.rate;
      const auto hz = wholeNumber(value);
      const auto* at = hz ? std::find(kReportRates.begin(), kReportRates.end(), *hz) : kReportRates.end();
      if (at == kReportRates.end()) return bad("125, 250, 500 or 1000");
      parsed = static_cast<int>(at - kReportRates.begin());
    } else {
      return "\"" + a + "\" is not a setting (sleep=, scroll=, wake=, rate=)";
    }
    if (*slot) return key + " is given twice";
    *slot = parsed;
  }
  return change;
}

MouseConfig withPerf(MouseConfig config, const PerfChange& change) {
  if (change.sleep) config.sleep_light = *change.sleep;
  if (change.scroll) config.scroll_flag = *change.scroll;
  if (change.wake) config.wakeup_flag = *change.wake;
  if (change.rate) config.report_rate = *change.rate;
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

int runDpiCommand(AppCore& core, const CliCommandOptions& options) {
  return printSettings(core, options, "dpi", dpiJson, printDpi);
}

int runDpiSetCommand(AppCore& core, const std::string& text, std::optional<int> select, const std::string& lang) {
  std::vector<int> values;
  for (std::size_t at = 0; at <= text.size();) {
    const auto comma = std::min(text.find(',', at), text.size());
    const auto part = std::string_view(text).substr(at, comma - at);
    const auto value = wholeNumber(part);
    if (!value) {
      std::cerr << "kt508wx dpi set: \"" << part
                << "\" is not a whole number (example: kt508wx dpi set 800,1600,3200)\n";
      return kExitUsage;
    }
    values.push_back(*value);
    at = comma + 1;
  }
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
        printDpi(dpiJson(ctx));
        co_return kExitOk;
      },
      [&](const MouseBeforeConnect& mouse) {
        gateAgainstModel(withStages(modelSettings(mouse.model), values, select), mouse.model);
      });
}

int runDpiSelectCommand(AppCore& core, int stage, const std::string& lang) {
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
  auto change = std::get<PerfChange>(parsed);
  return runOnContext(
      core, "perf set", lang,
      [&](views::DevicePage& page) -> asio::awaitable<int> {
        auto& ctx = page.ctx();
        if (!settingsRead(ctx, "perf set")) co_return kExitFailure;
        const auto& record = *ctx.state().mouseConfigInfo;
        if (ctx.wired()) change.rate.reset();
        const auto next = withPerf(record, change);
        if (next != record && !co_await awaitWritten(ctx.writeSettings(next), "perf set")) co_return kExitFailure;
        if (next != record) tellRepairs(ctx);
        std::cout << "Performance settings set:\n";
        printPerf(perfJson(ctx));
        co_return kExitOk;
      },
      [&](const MouseBeforeConnect& mouse) {
        if (mouse.wired && change.rate && kReportRates[static_cast<std::size_t>(*change.rate)] != 1000)
          throw device::WriteRefused("rate: on its cable the mouse reports at 1000 Hz only");
        gateAgainstModel(withPerf(modelSettings(mouse.model), change), mouse.model);
      });
}

int runFactoryResetCommand(AppCore& core, bool yes, const std::string& lang) {
  if (!confirmDestructive("reset", "Reset the mouse to its factory settings and bindings?", yes)) return kExitUsage;
  return runOnContext(core, "reset", lang, [&](views::DevicePage& page) -> asio::awaitable<int> {
    try {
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
