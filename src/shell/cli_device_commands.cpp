/*
 * Carries out `info`, `macro upload` and `macro dump`. `info` connects a full device context and
 * gathers what it holds into one JSON object, from which both output forms are printed. The macro
 * commands skip the context and its connect sequence and talk to the first listed mouse directly.
 * An upload reads its file before looking for a mouse, saves the stored data to the history, and
 * reports success only once the memory has been read back and matches.
 */
#include "shell/cli_device_commands.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <variant>

#include "context/macro_library_file.h"
#include "base/paths.h"
#include "context/device_context.h"
#include "context/history_store.h"
#include "protocol/macro_image.h"
#include "protocol/mouse_frames.h"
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

// One printed line of the dump covers this many bytes of macro memory.
constexpr std::size_t kDumpLineBytes = 64;
// Library files are small; anything this large is not one.
constexpr std::uintmax_t kMaxLibraryFileSize = 16 * 1024 * 1024;

// The first configurable mouse, or nothing (with the message on stderr).
asio::awaitable<std::shared_ptr<device::MouseDevice>> connectFirstMouse(AppCore& core, const char* command) {
  // A null result means the message is already printed, so callers only return the failure code.
  auto entries = co_await listAndGrant(core);
  if (entries.empty()) {
    std::cerr << "kt508wx " << command << ": no supported mouse is connected\n";
    co_return nullptr;
  }
  co_return std::make_shared<device::MouseDevice>(device::CommandChannel(*core.link, entries.front().address));
}

// The device context as the command prints it, bindings named in the translator's language.
Json infoJson(const context::DeviceContext& ctx, const i18n::Translator& translator) {
  // The object keeps insertion order, so the order of these assignments is the order a reader of
  // the JSON sees.
  const auto& s = ctx.state();
  Json out = Json::object();
  out["deviceName"] = s.deviceName;
  out["deviceId"] = s.deviceId;
  // Kept untranslated for scripts, whose comparisons then do not depend on the chosen language; a
  // mode that is neither of the two known ones appears unchanged under "connection" as well.
  out["connectMode"] = s.connectMode;
  // The stored value is the mouse's own Chinese word; beside it, the same in the chosen language.
  out["connection"] = s.connectMode == device::kConnectModeWired      ? translator.t("wiredConnect")
                      : s.connectMode == device::kConnectModeReceiver ? translator.t("2.4GConnect")
                                                                      : s.connectMode;
  out["deviceVersion"] = s.deviceVersion;
  out["battery"] = s.battery;
  out["chargeFlag"] = s.chargeFlag;
  out["hasMacroType4"] = s.hasMacroType4;
  out["profileIndex"] = s.profileIndex;
  // False means that no stored profile was loaded, which the text form shows as "(new)".
  out["storedProfileFound"] = ctx.profile().lastLoadOutcome() == context::LoadOutcome::Stored;
  out["mouseKeys"] = Json::array();
  for (const auto& k : s.mouseKeys) {
    // The record's own fields are converted first, then keyName is replaced by the shown name; the
    // type and code values stay as they are.
    Json key = k;
    key["keyName"] = shownBindingName(k, translator);
    out["mouseKeys"].push_back(std::move(key));
  }
  // Null stands for settings the context does not have, and printInfoText tests for exactly that.
  out["mouseConfigInfo"] = s.mouseConfigInfo ? Json(*s.mouseConfigInfo) : Json();
  return out;
}

// Each name read here must be set by infoJson, because indexing a const JSON object does not
// create a missing member. Strings go through get, since a JSON string streamed directly would be
// printed with its quotes.
void printInfoText(const Json& info) {
  std::cout << "Device:      " << info["deviceName"].get<std::string>() << "\n";
  std::cout << "Connection:  " << info["connection"].get<std::string>() << "\n";
  std::cout << "Firmware:    " << info["deviceVersion"].get<std::string>()
            << (info["hasMacroType4"].get<bool>() ? "" : " (no play mode 4)") << "\n";
  // A chargeFlag other than 0 counts as charging.
  std::cout << "Battery:     " << info["battery"] << (info["chargeFlag"].get<int>() ? " (charging)" : "") << "\n";
  std::cout << "Profile:     " << info["profileIndex"]
            << (info["storedProfileFound"].get<bool>() ? " (stored)" : " (new)") << "\n";
  std::cout << "Bindings:\n";
  for (const auto& k : info["mouseKeys"])
    std::cout << "  " << k["index"] << "  " << k["keyName"].get<std::string>() << "  (" << k["type"] << " "
              << k["code1"] << " " << k["code2"] << " " << k["code3"] << ")\n";
  if (info["mouseConfigInfo"].is_null()) {
    std::cout << "Settings:    no answer\n";
  } else {
    std::cout << "Settings:\n";
    // Lists whatever fields the settings record converts to, so a new field shows up without a
    // change here.
    for (const auto& [name, value] : info["mouseConfigInfo"].items())
      std::cout << "  " << name << " = " << value << "\n";
  }
}

// The library in the file, or a message for the user.
std::variant<std::vector<device::Macro>, std::string> readLibrary(const std::string& file) {
  // A file that cannot be read and one that cannot be parsed both come back as the string
  // alternative, which gives the caller a single error branch.
  auto text = readUserFile(file, kMaxLibraryFileSize, "a macro library");
  if (!text.problem.empty()) return text.problem;
  return context::macroLibraryFromText(text.text, file);
}

// The raw upload replaces the mouse's macro memory, so what the store holds for this mouse
// (the profile list, the macro library) goes into its history first, as before the program's
// own destructive changes. Nothing of the mouse is read here: the entry holds no bindings or
// settings, and restoring it leaves the mouse's as they are.
void keepUploadHistory(context::KvStore& store, const std::string& productName, const std::string& file) {
  context::HistoryEntry entry;
  // Milliseconds since the system clock's epoch.
  entry.time =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  entry.what = context::kHistoryMacroLibraryUpload;
  // Only the file's name is recorded, without its folder: "/tmp/set/a.json" becomes "a.json".
  entry.detail = utf8(pathFromUtf8(file).filename());
  // Both stores are keyed by product name, so the same name must be used here as when the entry is
  // looked up.
  entry.profiles = store.get(context::ProfileStore::keyFor(productName));
  entry.macros = store.get(context::MacroStore::keyFor(productName));
  context::HistoryStore(store).keep(productName, std::move(entry));
}

std::string addressList(const std::vector<device::MacroPiece>& pieces) {
  std::string out;
  // Pieces at 0 and 56 give "0 56"; an empty list gives an empty string.
  for (const auto& piece : pieces) out += (out.empty() ? "" : " ") + std::to_string(piece.address);
  return out;
}

}  // namespace

// Exactly one thing tells success: an empty `problem`. An empty file succeeds with empty text, so
// callers must not test the text instead.
UserFile readUserFile(const std::string& file, std::uintmax_t maxSize, const std::string& what) {
  const auto path = pathFromUtf8(file);
  std::error_code ec;
  // The error_code form turns a missing file into a message instead of an exception. The size is
  // known before anything is loaded, and a file of exactly maxSize bytes is still accepted.
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return {"", "cannot read \"" + file + "\": " + ec.message()};
  if (size > maxSize) return {"", "\"" + file + "\" is too large for " + what};
  // Binary mode keeps the bytes as they are on disk; Windows would otherwise convert line ends.
  std::ifstream in(path, std::ios::binary);
  // A file whose size can be read may still refuse to open, for example for lack of permission.
  if (!in) return {"", "cannot read \"" + file + "\""};
  std::stringstream text;
  text << in.rdbuf();
  return {text.str(), ""};
}

int runInfoCommand(AppCore& core, const CliCommandOptions& options) {
  i18n::Translator translator(commandLanguage(core, options.lang));
  // The context is created with the translator, which is declared first and so outlives it.
  auto ctx = context::DeviceContext::create(*core.link, *core.store, translator);
  return runOnCore(core, [&]() -> asio::awaitable<int> {
    // A frame that could not be written means nothing was read: printing the model's
    // defaults would pass them off as the mouse's.
    if (const auto connected = co_await connectContext(core, *ctx, "info"); !connected.connected)
      co_return connected.exitCode;
    auto info = infoJson(*ctx, translator);
    const auto replaced = profileReplacedLine(*ctx, translator);
    // JSON readers get the replacement as a member of the object. printInfoText does not look at
    // it, so the text form prints its line separately below.
    if (replaced) info["profileReplaced"] = *profileReplacedJson(*ctx, translator);
    if (options.json) std::cout << info.dump(2) << "\n";
    else printInfoText(info);
    if (replaced && !options.json) std::cout << *replaced << "\n";
    // The output has already been printed at this point, so exit code 1 is what tells a script
    // that part of it did not come from the mouse.
    if (const auto reads = unansweredReads(*ctx); !reads.empty()) {
      std::cerr << "kt508wx info: the mouse did not answer " << reads
                << "; what is shown for those is the model's default or the last value\n";
      co_return kExitFailure;
    }
    co_return kExitOk;
  }());
}

int runMacroUploadCommand(AppCore& core, const std::string& file) {
  // Read before the loop starts: a bad file ends with exit code 2 and no mouse is touched.
  auto library = readLibrary(file);
  if (auto* message = std::get_if<std::string>(&library)) {
    std::cerr << "kt508wx macro upload: " << *message << "\n";
    return kExitUsage;
  }
  auto macros = std::get<std::vector<device::Macro>>(std::move(library));
  return runOnCore(core, [&]() -> asio::awaitable<int> {
    auto mouse = co_await connectFirstMouse(core, "macro upload");
    if (!mouse) co_return kExitFailure;
    // Has to come after the connection, which supplies the product name for the store keys, and
    // before the upload.
    keepUploadHistory(*core.store, mouse->productName, file);
    // Taken now because the macros are moved into the upload below.
    const auto count = macros.size();
    const auto result = co_await device::uploadMacroLibrary(mouse, std::move(macros));
    const auto& upload = result.write;
    // Every status but Verified returns a failure from its own case; Verified leaves the switch
    // for the success line.
    switch (result.status) {
      case device::CheckedMacroUpload::Status::NotWritten: {
        const auto* cause = result.writeFailure();
        // A cause other than a timeout is a fault of the link itself, so it gets the link's
        // explanation and not a list of pieces.
        if (cause && cause->kind != device::LinkFailure::Timeout) {
          std::cerr << "kt508wx macro upload: " << linkFailureLine(*cause) << "\n";
          co_return kExitFailure;
        }
        std::vector<device::MacroPiece> pieces;
        for (const auto& [piece, error] : upload.failedPieces) pieces.push_back(piece);
        // With 2 of 40 pieces unanswered at 0 and 56 and the commit too, this reads "2 of 40
        // pieces (addresses 0 56) nor the commit". With only the commit unanswered it reads "0 of
        // 40 pieces but did not answer the commit".
        std::cerr << "kt508wx macro upload: the mouse did not answer " << pieces.size() << " of " << upload.pieceCount
                  << " pieces" << (pieces.empty() ? "" : " (addresses " + addressList(pieces) + ")")
                  << (upload.commitFailure ? (pieces.empty() ? " but did not answer the commit" : " nor the commit")
                                           : "")
                  << "\n";
        co_return kExitFailure;
      }
      // Here the writing went through but some reads stayed silent, so the memory is neither
      // confirmed nor known to be wrong.
      case device::CheckedMacroUpload::Status::NotReadBack:
        std::cerr << "kt508wx macro upload: the upload could not be verified: " << result.unread.size()
                  << " reads got no answer (addresses " << addressList(result.unread) << ")\n";
        co_return kExitFailure;
      // The read-back did arrive and disagrees with what was sent; the address and both values are
      // printed for comparison.
      case device::CheckedMacroUpload::Status::Differs:
        std::cerr << "kt508wx macro upload: verification failed: at address " << result.address << " the mouse holds "
                  << toHex(Bytes{result.held}) << " where " << toHex(Bytes{result.written}) << " was written\n";
        co_return kExitFailure;
      case device::CheckedMacroUpload::Status::Verified: break;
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
    // A gap would look like real memory contents in the hex lines, so one missing read is enough
    // to print no dump at all.
    if (!read.complete()) {
      std::cerr << "kt508wx macro dump: " << read.missing.size() << " of " << device::macroReadPieces().size()
                << " reads got no answer (addresses";
      for (const auto& piece : read.missing) std::cerr << " " << piece.address;
      std::cerr << "); the dump would be incomplete, so nothing is printed\n";
      co_return kExitFailure;
    }
    Json lines = Json::array();
    // Line n, counted from 0, starts at address n * 64: the third line begins at byte 128.
    for (std::size_t at = 0; at < read.data.size(); at += kDumpLineBytes)
      lines.push_back(toHex(std::span<const std::uint8_t>(read.data.data() + at, kDumpLineBytes)));
    // Both forms print the same strings, as a JSON array or as one bare line each.
    if (options.json) {
      std::cout << lines.dump(2) << "\n";
    } else {
      for (const auto& line : lines) std::cout << line.get<std::string>() << "\n";
    }
    co_return kExitOk;
  }());
}

}  // namespace kt::shell
