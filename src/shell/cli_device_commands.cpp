#include "shell/cli_device_commands.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>

#include "base/json_input.h"
#include "base/paths.h"
#include "context/device_context.h"
#include "protocol/macro_image.h"
#include "model/macro_upload.h"
#include "model/mouse_device.h"
#include "shell/cli_bind_commands.h"
#include "shell/cli_connect.h"
#include "shell/cli_history_commands.h"
#include "records/record_fields.h"
#include "views/keys/macro_edit_rules.h"

namespace kt::shell {

namespace asio = boost::asio;
using Json = nlohmann::ordered_json;

namespace {

constexpr std::size_t kMaxMacros = device::kMacroTableEntries;
constexpr std::size_t kDumpLineBytes = 64;
// Library files are small; anything this large is not one.
constexpr std::uintmax_t kMaxLibraryFileSize = 16 * 1024 * 1024;

// The first configurable mouse, or nothing (with the message on stderr).
asio::awaitable<std::shared_ptr<device::MouseDevice>> connectFirstMouse(AppCore& core, const char* command) {
  auto entries = co_await listAndGrant(core);
  if (entries.empty()) {
    std::cerr << "kt508wx " << command << ": no supported mouse is connected\n";
    co_return nullptr;
  }
  co_return std::make_shared<device::MouseDevice>(device::CommandChannel(*core.link, entries.front().address));
}

// The device context as the command prints it, bindings named in the translator's language.
Json infoJson(const context::DeviceContext& ctx, const i18n::Translator& translator) {
  const auto& s = ctx.state();
  Json out = Json::object();
  out["deviceName"] = s.deviceName;
  out["deviceId"] = s.deviceId;
  out["connectMode"] = s.connectMode;
  out["deviceVersion"] = s.deviceVersion;
  out["battery"] = s.battery;
  out["chargeFlag"] = s.chargeFlag;
  out["hasMacroType4"] = s.hasMacroType4;
  out["profileIndex"] = s.profileIndex;
  out["storedProfileFound"] = ctx.profile().lastLoadOutcome() == context::LoadOutcome::Stored;
  out["mouseKeys"] = Json::array();
  for (const auto& k : s.mouseKeys) {
    Json key = k;
    key["keyName"] = shownBindingName(k, translator);
    out["mouseKeys"].push_back(std::move(key));
  }
  out["mouseConfigInfo"] = s.mouseConfigInfo ? Json(*s.mouseConfigInfo) : Json();
  return out;
}

void printInfoText(const Json& info) {
  std::cout << "Device:      " << info["deviceName"].get<std::string>() << "\n";
  std::cout << "Connection:  " << info["connectMode"].get<std::string>() << "\n";
  std::cout << "Firmware:    " << info["deviceVersion"].get<std::string>()
            << (info["hasMacroType4"].get<bool>() ? "" : " (no play mode 4)") << "\n";
  std::cout << "Battery:     " << info["battery"] << (info["chargeFlag"].get<int>() ? " (charging)" : "") << "\n";
  std::cout << "Profile:     " << info["profileIndex"]
            << (info["storedProfileFound"].get<bool>() ? " (stored)" : " (new)") << "\n";
  std::cout << "Bindings:\n";
  for (const auto& k : info["mouseKeys"])
    std::cout << "  " << k["index"] << "  " << k["keyName"].get<std::string>() << "  (" << k["type"] << " " << k["code1"]
              << " " << k["code2"] << " " << k["code3"] << ")\n";
  if (info["mouseConfigInfo"].is_null()) {
    std::cout << "Settings:    no answer\n";
  } else {
    std::cout << "Settings:\n";
    for (const auto& [name, value] : info["mouseConfigInfo"].items()) std::cout << "  " << name << " = " << value << "\n";
  }
}

// The library in the file, or a message for the user.
std::variant<std::vector<device::Macro>, std::string> readLibrary(const std::string& file) {
  auto text = readUserFile(file, kMaxLibraryFileSize, "a macro library");
  if (!text.problem.empty()) return text.problem;
  return macroLibraryFromText(text.text, file);
}

std::string addressList(const std::vector<device::MacroPiece>& pieces) {
  std::string out;
  for (const auto& piece : pieces) out += (out.empty() ? "" : " ") + std::to_string(piece.address);
  return out;
}

// Where the parser is in a library: the macro and the event it last began, so that a number
// the parser cannot hold is named by its place.
struct LibraryPlace {
  int macro = -1;
  int event = -1;
  std::string name;
  bool nameNext = false;

  std::string text() const {
    if (macro < 0) return "";
    std::string out = "macro " + std::to_string(macro + 1) + (name.empty() ? "" : " (\"" + name + "\")");
    if (event >= 0) out += ", event " + std::to_string(event + 1);
    return out;
  }
};

// The delays of a delay event must fit the 16 bits of milliseconds the macro memory holds; the
// editor keeps them within 1 to 65535, and a file's delay outside that is refused, not clamped:
// the mouse would play something else than the file says.
std::optional<std::string> delayProblem(const Json& library) {
  for (std::size_t m = 0; m < library.size(); ++m) {
    const auto& macro = library[m];
    const auto& actions = macro.value("actions", Json::array());
    for (std::size_t e = 0; e < actions.size(); ++e) {
      const auto& action = actions[e];
      if (!action.is_object() || device::readIntField(action, "type") != static_cast<int>(device::MacroActionType::Delay) ||
          !action.contains("delay"))
        continue;
      const auto& delay = action["delay"];
      const auto ms = device::readIntField(action, "delay");
      if (delay.is_number() && ms && *ms >= views::kMinDelayMs && *ms <= views::kMaxDelayMs &&
          static_cast<double>(*ms) == delay.get<double>())
        continue;
      LibraryPlace place{static_cast<int>(m), static_cast<int>(e), macro.value("name", std::string{}), false};
      return place.text() + ": the delay " + delay.dump() + " is not a whole number of milliseconds from " +
             std::to_string(views::kMinDelayMs) + " to " + std::to_string(views::kMaxDelayMs) +
             " (what the macro memory holds)";
    }
  }
  return std::nullopt;
}

}  // namespace

UserFile readUserFile(const std::string& file, std::uintmax_t maxSize, const std::string& what) {
  const auto path = pathFromUtf8(file);
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return {"", "cannot read \"" + file + "\": " + ec.message()};
  if (size > maxSize) return {"", "\"" + file + "\" is too large for " + what};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {"", "cannot read \"" + file + "\""};
  std::stringstream text;
  text << in.rdbuf();
  return {text.str(), ""};
}

// Also what the library fuzz target reads: everything after the file's bytes are in.
std::variant<std::vector<device::Macro>, std::string> macroLibraryFromText(std::string_view content,
                                                                           const std::string& file) {
  switch (jsonTextProblem(content)) {
    case JsonTextProblem::Nul:
      return "\"" + file + "\" is not JSON: it holds a NUL byte";
    case JsonTextProblem::TooDeep:
      return "\"" + file + "\" is not a macro library: it nests deeper than " + std::to_string(kMaxJsonNesting) +
             " levels";
    case JsonTextProblem::None:
      break;
  }
  Json json;
  LibraryPlace place;
  // Depth 1: a macro; 2: its members; 3: an event of its actions.
  auto follow = [&place](int depth, Json::parse_event_t event, Json& parsed) {
    using E = Json::parse_event_t;
    if (event == E::object_start && depth == 1) place = LibraryPlace{place.macro + 1, -1, "", false};
    else if (event == E::object_start && depth == 3) ++place.event;
    else if (event == E::key && depth == 2) place.nameNext = parsed == "name";
    else if (event == E::value && depth == 2 && place.nameNext && parsed.is_string()) place.name = parsed.get<std::string>();
    return true;
  };
  try {
    json = Json::parse(content, follow);
  } catch (const Json::out_of_range& e) {
    // A number too large for a double (1e400).
    const auto where = place.text();
    return "\"" + file + "\" is not a macro library: " + (where.empty() ? "" : where + ": ") +
           "a number is too large (" + e.what() + ")";
  } catch (const Json::exception& e) {
    return "\"" + file + "\" is not JSON: " + e.what();
  }
  std::vector<device::Macro> library;
  try {
    library = device::macroLibraryFromJson(json);
    if (auto problem = delayProblem(json)) return "\"" + file + "\": " + *problem;
  } catch (const device::RecordFormatError& e) {
    return "\"" + file + "\" is not a macro library (a JSON array of macros): " + e.what();
  }
  if (library.size() > kMaxMacros)
    return "the macro library holds at most " + std::to_string(kMaxMacros) + " macros; \"" + file + "\" has " +
           std::to_string(library.size());
  try {
    device::checkMacroImageFits(device::buildMacroImage(library).size(), 0);
  } catch (const device::MacroImageTooLarge& e) {
    return e.what();
  }
  return library;
}

int runInfoCommand(AppCore& core, const CliCommandOptions& options) {
  i18n::Translator translator(commandLanguage(core, options.lang));
  auto ctx = context::DeviceContext::create(*core.link, *core.store, translator);
  return runOnCore(core, [&]() -> asio::awaitable<int> {
    // A frame that could not be written means nothing was read: printing the model's
    // defaults would pass them off as the mouse's.
    if (const auto connected = co_await connectContext(core, *ctx, "info"); !connected.connected)
      co_return connected.exitCode;
    auto info = infoJson(*ctx, translator);
    const auto replaced = profileReplacedLine(*ctx, translator);
    if (replaced) info["profileReplaced"] = *profileReplacedJson(*ctx, translator);
    if (options.json)
      std::cout << info.dump(2) << "\n";
    else
      printInfoText(info);
    if (replaced && !options.json) std::cout << *replaced << "\n";
    if (const auto reads = unansweredReads(*ctx); !reads.empty()) {
      std::cerr << "kt508wx info: the mouse did not answer " << reads
                << "; what is shown for those is the model's default or the last value\n";
      co_return kExitFailure;
    }
    co_return kExitOk;
  }());
}

int runMacroUploadCommand(AppCore& core, const std::string& file) {
  auto library = readLibrary(file);
  if (auto* message = std::get_if<std::string>(&library)) {
    std::cerr << "kt508wx macro upload: " << *message << "\n";
    return kExitUsage;
  }
  auto macros = std::get<std::vector<device::Macro>>(std::move(library));
  return runOnCore(core, [&]() -> asio::awaitable<int> {
    auto mouse = co_await connectFirstMouse(core, "macro upload");
    if (!mouse) co_return kExitFailure;
    const auto count = macros.size();
    const auto result = co_await device::uploadMacroLibrary(mouse, std::move(macros));
    const auto& upload = result.write;
    switch (result.status) {
      case device::CheckedMacroUpload::Status::NotWritten: {
        const auto* cause = result.writeFailure();
        if (cause && cause->kind != device::LinkFailure::Timeout) {
          std::cerr << "kt508wx macro upload: " << linkFailureLine(*cause) << "\n";
          co_return kExitFailure;
        }
        std::vector<device::MacroPiece> pieces;
        for (const auto& [piece, error] : upload.failedPieces) pieces.push_back(piece);
        std::cerr << "kt508wx macro upload: the mouse did not answer " << pieces.size() << " of " << upload.pieceCount
                  << " pieces" << (pieces.empty() ? "" : " (addresses " + addressList(pieces) + ")")
                  << (upload.commitFailure ? (pieces.empty() ? " but did not answer the commit" : " nor the commit") : "")
                  << "\n";
        co_return kExitFailure;
      }
      case device::CheckedMacroUpload::Status::NotReadBack:
        std::cerr << "kt508wx macro upload: the upload could not be verified: " << result.unread.size()
                  << " reads got no answer (addresses " << addressList(result.unread) << ")\n";
        co_return kExitFailure;
      case device::CheckedMacroUpload::Status::Differs:
        std::cerr << "kt508wx macro upload: verification failed: at address " << result.address << " the mouse holds "
                  << toHex(Bytes{result.held}) << " where " << toHex(Bytes{result.written}) << " was written\n";
        co_return kExitFailure;
      case device::CheckedMacroUpload::Status::Verified:
        break;
    }
    std::cout << "Uploaded " << count << (count == 1 ? " macro" : " macros") << " (" << upload.imageSize
              << " bytes of macro memory in " << upload.pieceCount << " pieces), read back and verified.\n";
    co_return kExitOk;
  }());
}

int runMacroDumpCommand(AppCore& core, const CliCommandOptions& options) {
  return runOnCore(core, [&]() -> asio::awaitable<int> {
    auto mouse = co_await connectFirstMouse(core, "macro dump");
    if (!mouse) co_return kExitFailure;
    const auto read = co_await mouse->getMacroData();
    if (!read.complete()) {
      std::cerr << "kt508wx macro dump: " << read.missing.size() << " of " << device::macroReadPieces().size()
                << " reads got no answer (addresses";
      for (const auto& piece : read.missing) std::cerr << " " << piece.address;
      std::cerr << "); the dump would be incomplete, so nothing is printed\n";
      co_return kExitFailure;
    }
    Json lines = Json::array();
    for (std::size_t at = 0; at < read.data.size(); at += kDumpLineBytes)
      lines.push_back(toHex(std::span<const std::uint8_t>(read.data.data() + at, kDumpLineBytes)));
    if (options.json) {
      std::cout << lines.dump(2) << "\n";
    } else {
      for (const auto& line : lines) std::cout << line.get<std::string>() << "\n";
    }
    co_return kExitOk;
  }());
}

}  // namespace kt::shell
