/*
 * Runs the profile subcommands on a connected page, and the profile switch of the run command.
 * What needs no mouse comes first: the import file is read and a delete is confirmed before
 * runOnContext is called. Inside the coroutine, share, list, create and import are handled before
 * the name lookup, and the remaining actions work on the position it finds. Both entry points
 * start a switch through the profile view model, wait for it in switchEnded and then ask
 * unansweredReads whether the mouse answered.
 */
#include "shell/cli_profile_commands.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "base/paths.h"
#include "i18n/language_code.h"
#include "async/pending_operation.h"
#include "shell/cli_connect.h"
#include "shell/cli_device_commands.h"
#include "shell/cli_history_commands.h"
#include "context/profile_file.h"
#include "views/settings/app_rules_view_model.h"
#include "views/settings/profile_view_model.h"

namespace kt::shell {

namespace asio = boost::asio;
using Json = nlohmann::ordered_json;

namespace {

// The profile a command names: by its name as stored or as the panel shows it.
std::optional<std::size_t> positionOf(const Json& rows, const std::string& name) {
  // Stored names are tried over the whole list before shown names. If row 0 is shown as "Work" and
  // row 1 is stored as "Work", the name "Work" gives 1. Among equal names the first row wins.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i]["name"] == name) return i;
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i]["displayName"] == name) return i;
  return std::nullopt;
}

void printProfiles(const Json& rows) {
  for (const auto& r : rows)
    std::cout << (r["active"].get<bool>() ? "* " : "  ") << r["displayName"].get<std::string>() << "\n";
}

// The panel's last notice, when it was an error: what the panel would show the user.
std::optional<std::string> errorNotice(const CommandSink& sink) {
  // Goes back from the newest notice to the latest error, so a later notice of another status does
  // not hide it. Title "A" with description "B" gives "A: B".
  for (auto it = sink.notices.rbegin(); it != sink.notices.rend(); ++it)
    if (it->status == "error") return it->title + (it->description.empty() ? "" : ": " + it->description);
  return std::nullopt;
}

// Waits until the panel's switch has ended (the mouse has the profile, or did not answer).
asio::awaitable<void> switchEnded(views::ProfileViewModel& profiles) {
  // A switch that has already ended may announce nothing more, so waiting for it could last
  // forever.
  if (!profiles.switching()) co_return;
  auto ended = std::make_shared<device::PendingOperation>();
  // The callback shares ownership of the operation but holds the view model by reference. It is
  // taken off again after the wait, so later changes do not finish the operation a second time.
  profiles.setOnChanged([&profiles, ended](const std::set<std::string>&) {
    if (!profiles.switching()) ended->finish(nullptr);
  });
  co_await ended->wait();
  profiles.setOnChanged(nullptr);
}

// Replaces an existing file and writes the text byte for byte. The stream is closed before it is
// tested, so an error that shows only on the final flush also gives false, as does a file that
// cannot be opened.
bool writeFile(const std::string& file, const std::string& text) {
  std::ofstream out(pathFromUtf8(file), std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int runProfileCommand(AppCore& core, const CliCommandOptions& options, const ProfileCommand& command) {
  const auto name = "profile " + command.action;
  std::string importText;
  if (command.action == "import") {
    auto file = readUserFile(command.other, context::kMaxProfileFileBytes, "a profile file (at most 1 MiB)");
    if (!file.problem.empty()) {
      std::cerr << "kt508wx " << name << ": " << file.problem << "\n";
      return kExitUsage;
    }
    importText = std::move(file.text);
  }
  if (command.action == "delete" &&
      !confirmDestructive(name, "Delete the profile \"" + command.name + "\"?", command.yes))
    return kExitUsage;

  return runOnContext(core, name, options.lang, [&](views::DevicePage& page) -> asio::awaitable<int> {
    auto& profiles = page.view<views::ProfileViewModel>();
    const auto& sink = static_cast<const CommandSink&>(page.sink());
    // Asks the view model anew on each call, so a list printed after a change shows that change.
    auto rows = [&] { return profiles.toJson({"profiles"})["profiles"]; };
    // The panel's fixed Chinese text for a name with special characters, in the command's English.
    const bool english = page.translator().lang() != i18n::fallbackLanguage().code;
    auto refuse = [&](const std::string& why) {
      std::cerr << "kt508wx " << name << ": "
                << (english && why == context::kSpecialCharsText
                        ? "a profile's name cannot hold < > : \" / \\ | ? * or control characters"
                        : why)
                << "\n";
      return kExitUsage;
    };
    const auto& action = command.action;
    auto& apps = page.view<views::AppRulesViewModel>();
    // For share, command.name holds the on/off word and not a profile's name; a word other than
    // "on" counts as off.
    if (action == "share") co_return runShareAction(page, command.name == "on");
    if (action == "list") {
      if (options.json) {
        auto listed = rows();
        const auto rules = apps.rules();
        // Rules and profiles are matched by index. A profile past the end of the rules gets an
        // empty list, so each row has the "apps" key.
        for (std::size_t i = 0; i < listed.size(); ++i)
          listed[i]["apps"] = i < rules.size() ? rules[i] : std::vector<std::string>{};
        std::cout << withSharing(page, std::move(listed)).dump(2) << "\n";
      } else {
        printProfiles(rows());
      }
      co_return kExitOk;
    }
    if (action == "create") {
      if (auto problem = profiles.createProfile(command.name)) co_return refuse(*problem);
      printProfiles(rows());
      co_return kExitOk;
    }
    if (action == "import") {
      // Success is judged by the profile count: if it is the same after importText, the import was
      // refused and the reason is taken from the error notices. The message below names the last
      // row, so it relies on the import adding its profile at the end.
      const auto before = profiles.profileCount();
      profiles.importText(importText);
      if (profiles.profileCount() == before) co_return refuse(errorNotice(sink).value_or("the file holds no profile"));
      std::cout << "Imported as \"" << rows().back()["displayName"].get<std::string>() << "\".\n";
      co_return kExitOk;
    }
    // The position is valid only while the list keeps its order, so nothing may add or remove
    // profiles between this lookup and its use.
    const auto at = positionOf(rows(), command.name);
    if (!at) co_return refuse("there is no profile named \"" + command.name + "\"");
    if (action == "apps") {
      // Removals run before additions, so an app named in both is taken out and then added again.
      // A refused addition ends the command there, with the steps before it already made.
      for (const auto& app : command.removeApps) apps.remove(*at, app);
      for (const auto& app : command.addApps)
        if (auto problem = apps.add(*at, app)) co_return refuse("\"" + app + "\": " + *problem);
      const auto rules = apps.rules();
      for (const auto& app : rules.at(*at)) std::cout << app << "\n";
      co_return kExitOk;
    }
    if (action == "rename") {
      if (auto problem = profiles.renameProfile(*at, command.other)) co_return refuse(*problem);
      printProfiles(rows());
      co_return kExitOk;
    }
    if (action == "export") {
      const auto exported = profiles.exportProfile(*at);
      if (command.other.empty()) {
        std::cout << exported.text << "\n";
      } else if (!writeFile(command.other, exported.text)) {
        std::cerr << "kt508wx " << name << ": cannot write \"" << command.other << "\"\n";
        co_return kExitFailure;
      } else {
        // The file is already written here, so a path that cannot be made absolute is no failure:
        // the message then shows it as the user gave it.
        std::error_code error;
        const auto written = std::filesystem::absolute(pathFromUtf8(command.other), error);
        std::cout << "Wrote \"" << rows()[*at]["displayName"].get<std::string>() << "\" to "
                  << utf8(error ? pathFromUtf8(command.other) : written) << "\n";
      }
      co_return kExitOk;
    }
    if (action == "delete") {
      try {
        // The request can be refused in two ways, by false with a notice or by invalid_argument.
        // Both end in refuse, so delProfile runs only after the request was accepted.
        if (!profiles.requestDelete(*at)) co_return refuse(errorNotice(sink).value_or("the profile cannot be deleted"));
      } catch (const std::invalid_argument& e) { co_return refuse(e.what()); }
      profiles.delProfile(*at);
      printProfiles(rows());
      co_return kExitOk;
    }
    // switch
    profiles.switchProfile(*at, {"commandLine", {}});
    co_await switchEnded(profiles);
    if (const auto failed = unansweredReads(page.ctx()); !failed.empty()) {
      std::cerr << "kt508wx " << name << ": the mouse did not answer " << failed
                << "; the profile is chosen, but the mouse may not hold it\n";
      co_return kExitFailure;
    }
    printProfiles(rows());
    co_return kExitOk;
  });
}

// Prints nothing on success. If previous is given, it receives the stored name of the profile
// active before the switch, which positionOf tries first when that name is passed back later. It
// stays untouched when the named profile does not exist or no row is active.
int switchProfileQuietly(AppCore& core, const std::string& lang, const std::string& name, std::string* previous,
                         context::SwitchReason why) {
  return runOnContext(core, "run", lang, [&](views::DevicePage& page) -> asio::awaitable<int> {
    auto& profiles = page.view<views::ProfileViewModel>();
    const auto rows = profiles.toJson({"profiles"})["profiles"];
    const auto at = positionOf(rows, name);
    if (!at) {
      std::cerr << "kt508wx run: there is no profile named \"" << name << "\"\n";
      co_return kExitUsage;
    }
    // Filled before the switch starts, so the caller has the earlier name even when the mouse does
    // not answer and the result is kExitFailure.
    if (previous)
      for (const auto& r : rows)
        if (r["active"].get<bool>()) *previous = r["name"].get<std::string>();
    profiles.switchProfile(*at, why);
    co_await switchEnded(profiles);
    if (const auto failed = unansweredReads(page.ctx()); !failed.empty()) {
      std::cerr << "kt508wx run: the mouse did not answer " << failed << "\n";
      co_return kExitFailure;
    }
    co_return kExitOk;
  });
}

}  // namespace kt::shell
