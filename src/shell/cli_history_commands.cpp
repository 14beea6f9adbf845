/*
 * Runs the history and restore commands and the sharing step of the profile command, and builds
 * the texts that tell of a replaced profile. The two commands each hand a coroutine to
 * runOnContext and read the same "entries" snapshot, so restore N relies on entry N being the Nth
 * row that the listing shows. The sharing functions work on a page that is already connected, and
 * the replaced-profile helpers only read the context. Results go to stdout and refusals to stderr,
 * and the exit code tells a refused request from a failed one.
 */
#include "shell/cli_history_commands.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "shell/cli_connect.h"
#include "views/settings/history_view_model.h"
#include "views/settings/profile_overwrite_view_model.h"

namespace kt::shell {

namespace asio = boost::asio;
using Json = nlohmann::ordered_json;

namespace {

// Keeps the library's order, so a name's index is its macro's position in macroList().
std::vector<std::string> macroNames(const context::DeviceContext& ctx) {
  std::vector<std::string> names;
  for (const auto& m : ctx.macro().macroList()) names.push_back(m.name);
  return names;
}

}  // namespace

std::optional<std::string> profileReplacedLine(const context::DeviceContext& ctx, const i18n::Translator& translator) {
  if (!ctx.profileOverwritten) return std::nullopt;
  return views::overwriteLine(translator, *ctx.profileOverwritten, macroNames(ctx), ctx.buttons());
}

std::optional<Json> profileReplacedJson(const context::DeviceContext& ctx, const i18n::Translator& translator) {
  if (!ctx.profileOverwritten) return std::nullopt;
  const auto& o = *ctx.profileOverwritten;
  // The line can be dereferenced unchecked: profileReplacedLine is empty only without
  // profileOverwritten, which was tested above.
  return Json{{"profile", o.stored.nameText()},
              {"differences", views::overwriteItems(translator, o, macroNames(ctx), ctx.buttons())},
              {"text", *profileReplacedLine(ctx, translator)}};
}

int runShareAction(views::DevicePage& page, bool on) {
  auto& ctx = page.ctx();
  if (!on) {
    // Read before stopSharing, because the message below still has to name the former partner.
    const auto partner = ctx.sharingWith();
    ctx.stopSharing();
    std::cout << (partner ? "The profiles and macros are no longer kept in step with \"" + *partner +
                                "\"; both copies stay."
                          : "The profiles and macros were not shared.")
              << "\n";
    return kExitOk;
  }
  const auto& name = ctx.profile().productName();
  auto partner = ctx.sharing().sameModel(name);
  if (!partner) {
    std::cerr << "kt508wx profile share: no other product name of this model (cable or receiver) has connected here "
                 "yet\n";
    return kExitUsage;
  }
  // Skipped when this partner is already the shared one, so repeating the command only prints the
  // message again.
  if (ctx.sharingWith() != partner) ctx.shareWith(*partner);
  std::cout << "The profiles and macros of \"" << *partner << "\" are used by \"" << name
            << "\" too and kept in step.\n";
  return kExitOk;
}

Json withSharing(views::DevicePage& page, Json rows) {
  const auto partner = page.ctx().sharingWith();
  for (auto& r : rows) r["sharedWith"] = partner ? Json(*partner) : Json();
  return rows;
}

int runHistoryCommand(AppCore& core, const CliCommandOptions& options) {
  return runOnContext(core, "history", options.lang, [&](views::DevicePage& page) -> asio::awaitable<int> {
    const auto rows = page.view<views::HistoryViewModel>().snapshot()["entries"];
    if (options.json) {
      std::cout << rows.dump(2) << "\n";
      co_return kExitOk;
    }
    if (rows.empty()) std::cout << page.translator().t("historyEmpty") << "\n";
    for (const auto& r : rows)
      std::cout << r["number"].get<int>() << "  " << r["when"].get<std::string>() << "  "
                << r["text"].get<std::string>() << "\n";
    co_return kExitOk;
  });
}

int runRestoreCommand(AppCore& core, int number, bool yes, const std::string& lang) {
  const std::string question =
      "Put the mouse's bindings, settings and macros and the stored profiles and macros back "
      "as history entry " +
      std::to_string(number) + " kept them?";
  if (!confirmDestructive("restore", question, yes)) return kExitUsage;
  return runOnContext(core, "restore", lang, [&](views::DevicePage& page) -> asio::awaitable<int> {
    auto& history = page.view<views::HistoryViewModel>();
    const auto rows = history.snapshot()["entries"];
    // The test for less than 1 comes first, so a negative number never reaches the cast, where it
    // would turn into a huge index. With an empty history every number is refused.
    if (number < 1 || static_cast<std::size_t>(number) > rows.size()) {
      std::cerr << "kt508wx restore: the history has no entry " << number << "; it holds " << rows.size()
                << " (kt508wx history lists them)\n";
      co_return kExitUsage;
    }
    // Entry 1 is rows[0]. The rows are a copy taken before the restore, so the closing message
    // still describes the chosen entry if the history changes meanwhile.
    const auto& row = rows[static_cast<std::size_t>(number - 1)];
    try {
      // A failed link is reported with the operation it stopped, other runtime errors with their
      // own text; both end in kExitFailure.
      co_await history.restore(number);
    } catch (const device::LinkFailed& e) {
      std::cerr << "kt508wx restore: " << e.operation << ": " << linkFailureLine(e.error) << "\n";
      co_return kExitFailure;
    } catch (const std::runtime_error& e) {
      std::cerr << "kt508wx restore: " << e.what() << "\n";
      co_return kExitFailure;
    }
    std::cout << "Restored the state of " << row["when"].get<std::string>()
              << ", kept before: " << row["text"].get<std::string>() << "\n";
    co_return kExitOk;
  });
}

}  // namespace kt::shell
