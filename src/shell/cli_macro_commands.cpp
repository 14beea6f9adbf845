#include "shell/cli_macro_commands.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "base/json_input.h"
#include "context/macro_library_file.h"
#include "context/profile_file.h"
#include "async/pending_operation.h"
#include "shell/cli_connect.h"
#include "shell/cli_device_commands.h"
#include "views/keys/macro_editor_view_model.h"
#include "views/keys/macro_library_view_model.h"

namespace kt::shell {

namespace asio = boost::asio;
using Json = nlohmann::ordered_json;

namespace {

// A macro file is one macro of a library: far smaller than a library file may be.
constexpr std::uintmax_t kMaxMacroFileSize = 1024 * 1024;

// Waits until the library's upload (started by a save or a delete) has ended. Exit code 0,
// or 1 with the panel's error notice or the commands that got no answer (the rewritten
// bindings included) on stderr.
asio::awaitable<int> uploadEnded(views::DevicePage& page, views::MacroLibraryViewModel& library,
                                 std::shared_ptr<device::PendingOperation> ended, const CommandSink& sink,
                                 const std::string& command) {
  if (library.uploading()) co_await ended->wait();
  library.setOnChanged(nullptr);
  for (const auto& notice : sink.notices)
    if (notice.status == "error") {
      std::cerr << "kt508wx " << command << ": " << notice.title << "\n";
      co_return kExitFailure;
    }
  if (const auto failed = unansweredReads(page.ctx()); !failed.empty()) {
    std::cerr << "kt508wx " << command << ": the mouse did not answer " << failed << "\n";
    co_return kExitFailure;
  }
  co_return kExitOk;
}

// Follows the library's announcements until its upload has ended.
std::shared_ptr<device::PendingOperation> watchUpload(views::MacroLibraryViewModel& library) {
  auto ended = std::make_shared<device::PendingOperation>();
  library.setOnChanged([&library, ended](const std::set<std::string>& names) {
    if (names.count("upload") && !library.uploading()) ended->finish(nullptr);
  });
  return ended;
}

const CommandSink& sinkOf(views::DevicePage& page) { return static_cast<const CommandSink&>(page.sink()); }

void printEvents(const device::Macro& macro) {
  std::cout << "Macro:  " << context::escapedName(macro.name) << "\nMode:   " << macro.type.value_or(0) << "\n";
  for (std::size_t i = 0; i < macro.actions.size(); ++i) {
    const Json a = macro.actions[i];
    std::cout << "  " << i + 1 << "  ";
    if (a.value("type", 0) == 2) std::cout << "delay " << a.value("delay", Json()).dump() << " ms";
    else
      std::cout << a.value("action", std::string{}) << " "
                << (a.contains("webCode") ? a["webCode"].dump() : a.value("code", Json()).dump());
    std::cout << "\n";
  }
}

// The macro in the file, or why it cannot be added (exit code 2).
std::variant<device::Macro, std::string> readMacro(const std::string& file) {
  auto text = readUserFile(file, kMaxMacroFileSize, "a macro");
  if (!text.problem.empty()) return text.problem;
  const auto wrapped = "[" + text.text + "]";
  // Parsed only once its nesting is known to be bounded; without exceptions, so that the
  // library's checks below name what is wrong with a text that is not JSON.
  Json library = jsonTextProblem(text.text) == JsonTextProblem::None ? Json::parse(wrapped, nullptr, false) : Json();
  if (library.is_array() && (library.size() != 1 || !library[0].is_object()))
    return "\"" + file + "\" is not one macro (a JSON object with name, type and actions)";
  // The library's checks (JSON, records, delays, memory) on a library of this one macro.
  auto checked = context::macroLibraryFromText(wrapped, file);
  if (auto* message = std::get_if<std::string>(&checked)) return *message;
  return std::get<std::vector<device::Macro>>(std::move(checked)).front();
}

}  // namespace

int runMacroListCommand(AppCore& core, const CliCommandOptions& options) {
  return runOnContext(core, "macro list", options.lang, [&](views::DevicePage& page) -> asio::awaitable<int> {
    const auto state = page.view<views::MacroLibraryViewModel>().toJson({"macros", "memory"});
    if (options.json) {
      std::cout << state.dump(2) << "\n";
      co_return kExitOk;
    }
    // A stored name may hold what a terminal would act on (escapes, new lines): shown escaped.
    for (const auto& m : state["macros"])
      std::cout << context::escapedName(m["name"].get<std::string>()) << "  (mode " << m["type"] << ")"
                << (m["mend"].is_string() ? "  needs mending: " + context::escapedName(m["mend"].get<std::string>())
                                          : "")
                << "\n";
    std::cout << "Memory: " << state["memory"]["used"].dump() << " of " << state["memory"]["total"] << " bytes\n";
    co_return kExitOk;
  });
}

int runMacroShowCommand(AppCore& core, const CliCommandOptions& options, const std::string& name) {
  return runOnContext(core, "macro show", options.lang, [&](views::DevicePage& page) -> asio::awaitable<int> {
    const auto at = page.ctx().macro().positionOf(name);
    if (!at) {
      std::cerr << "kt508wx macro show: the macro library has no macro named \"" << name << "\"\n";
      co_return kExitUsage;
    }
    const auto& macro = page.ctx().macro().macroList()[*at];
    if (options.json) std::cout << Json(macro).dump(2) << "\n";
    else printEvents(macro);
    co_return kExitOk;
  });
}

int runMacroAddCommand(AppCore& core, const std::string& file, const std::string& lang) {
  auto read = readMacro(file);
  if (auto* message = std::get_if<std::string>(&read)) {
    std::cerr << "kt508wx macro add: " << *message << "\n";
    return kExitUsage;
  }
  auto macro = std::get<device::Macro>(std::move(read));
  return runOnContext(core, "macro add", lang, [&](views::DevicePage& page) -> asio::awaitable<int> {
    auto& library = page.view<views::MacroLibraryViewModel>();
    const auto name = macro.name;
    const auto mode = static_cast<int>(macro.type.value_or(-1));
    // The create dialog's steps: name, play mode, the events, save.
    try {
      library.openCreate();
      if (name.empty()) throw std::invalid_argument("a macro needs a name");
      library.nameMacro(name);
      if (library.checkName(name))
        throw std::invalid_argument("the library has a macro named \"" + name + "\" already");
      library.chooseMode(mode);
    } catch (const std::exception& e) {
      std::cerr << "kt508wx macro add: " << e.what() << "\n";
      co_return kExitUsage;
    }
    page.view<views::MacroEditorViewModel>().open(macro);
    auto ended = watchUpload(library);
    if (!library.save()) {
      // Refused before anything was stored or sent (the library would not fit the memory).
      const auto& notices = sinkOf(page).notices;
      std::cerr << "kt508wx macro add: " << (notices.empty() ? "the macro could not be saved" : notices.back().title)
                << "\n";
      co_return kExitUsage;
    }
    if (const int code = co_await uploadEnded(page, library, ended, sinkOf(page), "macro add"); code != kExitOk)
      co_return code;
    std::cout << "Added macro \"" << name << "\"; the library was uploaded and verified.\n";
    co_return kExitOk;
  });
}

int runMacroDeleteCommand(AppCore& core, const std::string& name, const std::string& lang) {
  return runOnContext(core, "macro delete", lang, [&](views::DevicePage& page) -> asio::awaitable<int> {
    const auto at = page.ctx().macro().positionOf(name);
    if (!at) {
      std::cerr << "kt508wx macro delete: the macro library has no macro named \"" << name << "\"\n";
      co_return kExitUsage;
    }
    auto& library = page.view<views::MacroLibraryViewModel>();
    auto ended = watchUpload(library);
    co_await library.deleteMacro(*at);
    if (const int code = co_await uploadEnded(page, library, ended, sinkOf(page), "macro delete"); code != kExitOk)
      co_return code;
    std::cout << "Deleted macro \"" << name << "\"; the library was uploaded and verified.\n";
    co_return kExitOk;
  });
}

}  // namespace kt::shell
