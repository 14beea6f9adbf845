/*
 * Turns the command line into one action and an exit code. All options and subcommands are
 * declared first, bound to local variables that the parser fills; after parsing, the choice is
 * made from which subcommand was parsed. Serving, the desktop, watch and battery are started
 * before any core exists here, while the remaining commands share one AppCore made for the call.
 * Usage mistakes, failures and success each end in their own exit code.
 */
#include "shell/cli.h"

#include <CLI/CLI.hpp>
#include <iostream>

#include "base/console.h"
#include "keys/key_layout.h"
#include "context/history_store.h"
#include "shell/app_core.h"
#include "i18n/language_code.h"
#include "model/device_catalog.h"
#include "shell/cli_bind_commands.h"
#include "shell/cli_commands.h"
#include "shell/cli_completion.h"
#include "shell/cli_device_commands.h"
#include "shell/cli_history_commands.h"
#include "shell/cli_macro_commands.h"
#include "shell/cli_profile_commands.h"
#include "shell/cli_run_command.h"
#include "shell/cli_watch_commands.h"
#include "shell/cli_settings_commands.h"
#include "shell/faces.h"

namespace kt::shell {

inline constexpr const char* kAppVersion = "1.3.1";

// The order inside matters: program data, declarations, parsing, then dispatch. The parser keeps
// references to the locals declared here, so they have to live until parsing is over, and their
// initial values are what an option not given means.
int runMain(int argc, char** argv, DesktopFace desktop) {
  // The data the program is made of (the model catalogue, the language list) is read first: a
  // malformed file stops the start with the message that names its member.
  try {
    (void)device::deviceCatalog();
    (void)i18n::languages();
  } catch (const std::exception& e) {
    std::cerr << "kt508wx: " << e.what() << "\n";
    return kExitFailure;
  }
  CLI::App app{"KT508WX configurator: remap buttons, macros, DPI stages and settings of the KT508WX mouse"};
  app.set_version_flag("--version", kAppVersion, "Print the application version");
  // Lets the program's own options stand after a subcommand too, as in "kt508wx devices
  // --simulate". Subcommands inherit the setting when they are added, so it has to come before the
  // first add_subcommand.
  app.fallthrough();

  CoreOptions core;
  bool verbose = false;
  // One flag serves the --json of every subcommand that has it, which works because at most one
  // top-level subcommand is accepted per call.
  bool json = false;
  app.add_flag("--simulate", core.simulate, "Add the simulated mouse to the connected devices");
  // The flag switches something off that is on by default, hence the callback instead of a bound
  // bool. It changes nothing without --simulate, because the core reads simGrant only when it adds
  // the simulated mouse.
  app.add_flag(
      "--sim-ungranted", [&core](std::int64_t) { core.simGrant = false; },
      "With --simulate: leave the simulated mouse to be granted through the device chooser");
  app.add_option("--sim-log", core.simLog, "Write every frame the simulated mouse receives to FILE")
      ->option_text("FILE");
  app.add_option("--data-dir", core.dataDir, "Folder of the store and the simulated mouse's memory")
      ->option_text("DIR");
  app.add_flag("--verbose", verbose, "Write the diagnostic console to stderr");
  // Empty means that no language was asked for; the commands receive it as it is.
  std::string lang;
  std::vector<std::string> languageCodes;
  for (const auto& language : i18n::languages()) languageCodes.push_back(language.code);
  std::string languageChoices;
  // Joins the codes for the help text: "en" and "de" would become "en|de". The separator is left
  // out before the first code.
  for (const auto& code : languageCodes) languageChoices += (languageChoices.empty() ? "" : "|") + code;
  app.add_option("--lang", lang,
                 "Language of the names and messages of the device commands (default: the stored choice, else " +
                     i18n::fallbackLanguage().code + "); English names of buttons and functions are always accepted")
      ->check(CLI::IsMember(languageCodes))
      ->option_text(languageChoices);
  std::string layout;
  // The check follows the parser's convention: an empty text accepts the value, any other text is
  // the error shown. A wrong layout name therefore stops the program before a core is opened.
  app.add_option("--layout", layout,
                 "Keyboard layout that names the keys in `keys` and `bind` (us, de, fr, ...; default: the "
                 "\"Key labels\" setting, else us)")
      ->check([](const std::string& name) { return keys::isLayoutName(name) ? std::string() : "not a layout name"; })
      ->option_text("NAME");
  bool serve = false;
  // Optional, so that a port not given can be told from any number the user types; both runServe
  // and the desktop receive it in that form.
  std::optional<unsigned short> port;
  app.add_flag("--serve", serve, "Run the core and the views without a window; print the URL to open");
  app.add_option("--port", port, "Port of the loopback server (default: a random free one)")->option_text("N");

  auto* devices = app.add_subcommand("devices", "List the connected mice that can be configured");
  devices->add_flag("--json", json, "Print JSON");

  // Kept as text here: the parser only makes sure that there is at least one, and runSendCommand
  // gets the words unconverted.
  std::vector<std::string> hexArgs;
  auto* send = app.add_subcommand("send", "Send one command to the first mouse and print its answer in hex");
  send->add_option("bytes", hexArgs, "The command's bytes in hex, report id first (at most 64)")->required();

  auto* info = app.add_subcommand(
      "info",
      "Connect to the first mouse as the device page does and print what it holds: connection, firmware, "
      "battery, named bindings, settings (the profile is stored as on connecting)");
  info->add_flag("--json", json, "Print JSON");

  // Filled by both "macro upload" and "macro add"; the two cannot meet, as macro takes exactly one
  // subcommand.
  std::string macroFile;
  auto* macro = app.add_subcommand("macro", "The macro library, and the mouse's macro memory");
  // A bare "macro" is a usage error, unlike "dpi", "perf" and "bind", which print something when
  // no subcommand follows.
  macro->require_subcommand(1);
  auto* macroUpload =
      macro->add_subcommand("upload", "Upload a macro library (a JSON array of macros) into the first mouse");
  macroUpload->add_option("file", macroFile, "The macro library file")->required()->option_text("FILE");
  auto* macroDump = macro->add_subcommand("dump", "Print the first mouse's macro memory in hex, 64 bytes a line");
  macroDump->add_flag("--json", json, "Print JSON: [\"HEX\", ...], the 64 lines of 64 bytes");
  auto* macroList =
      macro->add_subcommand("list", "Print the library's macros and the share of the macro memory they take");
  macroList->add_flag("--json", json,
                      "Print JSON: {\"macros\": [{\"name\": NAME, \"type\": MODE}, ...], "
                      "\"memory\": {\"used\": BYTES, \"total\": 4096}}");
  // Shared by "macro show" and "macro delete" in the same way as the file above.
  std::string macroName;
  auto* macroShow = macro->add_subcommand("show", "Print one macro's events");
  macroShow->add_option("name", macroName, "The macro's name")->required()->option_text("NAME");
  macroShow->add_flag("--json", json,
                      "Print the macro as the program stores it: {\"name\": NAME, \"type\": MODE, "
                      "\"actions\": [...]}");
  auto* macroAdd = macro->add_subcommand(
      "add",
      "Add a macro (a JSON object as the program stores one) to the library as the create dialog does, "
      "then upload the library");
  macroAdd->add_option("file", macroFile, "The macro file")->required()->option_text("FILE");
  auto* macroDelete =
      macro->add_subcommand("delete",
                            "Delete a macro as the library panel does (its bindings go back to their button's factory "
                            "function), then upload the library");
  macroDelete->add_option("name", macroName, "The macro's name")->required()->option_text("NAME");

  auto* dpi = app.add_subcommand("dpi", "Print the DPI stages in use, the selected stage and the model's DPI range");
  dpi->add_flag("--json", json,
                "Print JSON: {\"stages\": [DPI, ...], \"selected\": N (from 1), "
                "\"range\": {\"min\": DPI, \"max\": DPI}}");
  // Zero subcommands are allowed, so "dpi" alone prints the stages while "dpi set" and "dpi
  // select" change them.
  dpi->require_subcommand(0, 1);
  std::string dpiValues;
  // Left empty when --select is missing, which is how runDpiSetCommand can tell "keep the
  // selection" from a stage number.
  std::optional<int> dpiSelect;
  auto* dpiSet = dpi->add_subcommand(
      "set",
      "Make 1 to 6 values the stages in use (sorted ascending, as the DPI view sorts them) and their count; "
      "values outside the model's range are refused, nothing is sent");
  dpiSet->add_option("values", dpiValues, "Comma-separated DPI values (example: 800,1600,3200)")
      ->required()
      ->option_text("DPI,...");
  dpiSet->add_option("--select", dpiSelect, "Select stage N of the new stages (from 1); else the selection stays")
      ->option_text("N");
  int dpiStage = 0;
  auto* dpiSelectCommand = dpi->add_subcommand("select", "Select one of the stages in use");
  dpiSelectCommand->add_option("stage", dpiStage, "The stage, from 1")->required()->option_text("N");

  auto* perf = app.add_subcommand("perf", "Print sleep, wheel direction, wake-up and report rate");
  perf->add_flag("--json", json, perfJsonHelp());
  perf->require_subcommand(0, 1);
  // Each NAME=VALUE stays one piece of text, and runPerfSetCommand takes the list as typed.
  std::vector<std::string> perfAssignments;
  auto* perfSet = perf->add_subcommand(
      "set",
      "Change any of the performance settings; on its cable the mouse reports at 1000 Hz only, so another "
      "rate is refused there and 1000 writes nothing");
  perfSet->add_option("settings", perfAssignments, perfSetHelp())->required()->option_text("NAME=VALUE...");

  auto* keysCommand = app.add_subcommand("keys", "Print each key of the keyboard palette with its code and its label");
  keysCommand->add_flag("--json", json, "Print JSON: [{\"code\": \"KeyY\", \"label\": \"Z\"}, ...]");

  auto* bind = app.add_subcommand(
      "bind",
      "Print the mouse's buttons and their functions, or give BUTTON the function FUNCTION as the key view does");
  bind->add_flag(
      "--json", json,
      "Print JSON: [{\"button\": WORD, \"position\": N, \"function\": NAME, \"type\": N, \"code1\": N, \"code2\": N, "
      "\"code3\": N}, ...]; with --list-functions: [{\"palette\": ID, \"group\": NAME, "
      "\"name\": NAME, \"english\": NAME}, ...]");
  bool listFunctions = false;
  bind->add_flag("--list-functions", listFunctions, "Print what FUNCTION can be");
  // Neither is marked as required, because the number of words decides the action: none prints the
  // bindings, two set one. A button without a function is refused in the dispatch below, not by
  // the parser.
  std::string bindButton, bindFunction;
  bind->add_option("button", bindButton, buttonWordsText() + ", or the button's name in the views")
      ->option_text("BUTTON");
  bind->add_option("function", bindFunction,
                   "A system function, a key (\"F5\"), a command (\"Ctrl+C\") in the chosen language or English, "
                   "or macro:NAME")
      ->option_text("FUNCTION");
  bind->require_subcommand(0, 1);
  // Empty stands for every button, so "bind reset" without a name restores them all.
  std::optional<std::string> resetButton;
  auto* bindReset = bind->add_subcommand("reset", "Restore BUTTON's factory function, or every button's");
  bindReset
      ->add_option("button", resetButton, buttonWordsText() + ", or the button's name in the views; none: every button")
      ->option_text("BUTTON");

  auto* profile = app.add_subcommand("profile", "The stored profiles of the mouse, as the profile panel keeps them");
  profile->require_subcommand(1);
  // All profile subcommands write into this one object. Its fields change meaning with the
  // subcommand: "other" is the new name for rename but a file for export and import, and "name"
  // holds "on" or "off" for share. The action set in the dispatch tells runProfileCommand which
  // reading applies.
  ProfileCommand profileCommand;
  auto* profileList = profile->add_subcommand("list", "Print the profiles; the one in use is marked *");
  profileList->add_flag("--json", json,
                        "Print JSON: [{\"name\": NAME, \"displayName\": NAME, \"active\": BOOL, \"apps\": [APP, ...], "
                        "\"sharedWith\": NAME|null}, ...]");
  auto* profileSwitch = profile->add_subcommand("switch", "Make a profile the one in use and load it into the mouse");
  auto* profileCreate = profile->add_subcommand("create", "Create a profile (1 to 20 characters, at most 6 profiles)");
  auto* profileRename = profile->add_subcommand("rename", "Rename a profile");
  auto* profileDelete = profile->add_subcommand("delete", "Delete a profile that is not in use (asks first)");
  auto* profileExport = profile->add_subcommand("export", "Write a profile's file to FILE, or to standard output");
  auto* profileImport = profile->add_subcommand("import", "Add the profile in FILE (at most 1 MiB)");
  // Import is absent from this list, since it takes only a file; apps and share declare their own
  // first argument because their texts differ.
  for (auto* c : {profileSwitch, profileCreate, profileRename, profileDelete, profileExport})
    c->add_option("name", profileCommand.name, "The profile's name")->required()->option_text("NAME");
  profileRename->add_option("new", profileCommand.other, "The new name")->required()->option_text("NEW");
  // Not required, unlike the file of import: without it "other" stays empty and the profile goes
  // to standard output.
  profileExport->add_option("file", profileCommand.other, "The file to write")->option_text("FILE");
  profileImport->add_option("file", profileCommand.other, "The profile file")->required()->option_text("FILE");
  profileDelete->add_flag("--yes", profileCommand.yes, "Delete without asking");
  auto* profileApps = profile->add_subcommand(
      "apps", "Print, add or remove the applications a profile follows (while one of their windows is in front)");
  profileApps->add_option("name", profileCommand.name, "The profile's name")->required()->option_text("NAME");
  profileApps
      ->add_option(
          "--add", profileCommand.addApps,
          "Name an application (WM_CLASS, app id or program name), or process:NAME for while a process of that "
          "name runs")
      ->option_text("APP");
  profileApps->add_option("--remove", profileCommand.removeApps, "Stop following an application")->option_text("APP");

  RunCommand runCommand;
  auto* run = app.add_subcommand("run", "Run COMMAND with a profile in use on the mouse, and switch back when it ends");
  run->add_option("--profile", runCommand.profile, "The profile to use while COMMAND runs")
      ->required()
      ->option_text("NAME");
  // What follows "--" is taken as plain words, so in "run --profile Game -- tool --verbose" the
  // --verbose belongs to the tool and does not switch on this program's console.
  run->add_option("command", runCommand.command, "The command and its arguments, after --")
      ->required()
      ->option_text("-- COMMAND [ARGS]");

  auto* watchCommand = app.add_subcommand(
      "watch",
      "Print one line per event of the mice (connected, disconnected, battery, DPI stage, report rate, "
      "profile switched and why, settings changed): from the running program, else from the mouse; runs until "
      "stopped");
  watchCommand->add_flag(
      "--json", json,
      "Print JSON lines: {\"event\": \"connected\"|\"disconnected\"|\"battery\"|\"dpi\"|\"reportRate\"|"
      "\"profile\"|\"settings\", \"mouse\": NAME, \"address\": ADDR, ...}");
  auto* batteryCommand = app.add_subcommand("battery", "Print each mouse's battery level and whether it charges");
  batteryCommand->add_flag(
      "--json", json, "Print JSON lines: {\"mouse\": NAME, \"address\": ADDR, \"level\": 0-100, \"charging\": BOOL}");

  auto* profileShare = profile->add_subcommand(
      "share", "Share the profiles and macros with the model's other product name (cable or receiver), or stop");
  // Reuses the name field for the state; the check lets only "on" and "off" through.
  profileShare->add_option("state", profileCommand.name, "on: take the other name's and keep both in step; off: stop")
      ->required()
      ->check(CLI::IsMember({"on", "off"}))
      ->option_text("on|off");

  auto* reset = app.add_subcommand("reset", "Reset the mouse as the \"others\" view's factory reset does (asks first)");
  bool factory = false, resetYes = false;
  // Required, so a bare "reset" stops as a usage error before a mouse is touched.
  reset->add_flag("--factory", factory, "The factory settings and bindings of the mouse's model")->required();
  reset->add_flag("--yes", resetYes, "Reset without asking");

  auto* history = app.add_subcommand(
      "history", "List what was kept before each destructive change (newest first, numbered from 1)");
  history->add_flag("--json", json, "Print JSON");
  int restoreNumber = 0;
  bool restoreYes = false;
  auto* restore = app.add_subcommand("restore", "Put back what history entry N kept (asks first)");
  restore->add_option("number", restoreNumber, "The entry's number, as history prints it")
      ->required()
      ->check(CLI::Range(1, static_cast<int>(context::kHistoryLimit)))
      ->option_text("N");
  restore->add_flag("--yes", restoreYes, "Restore without asking");

  // Hidden (no group): the build writes the package's completion with it.
  app.add_flag_callback("--bash-completion",
                        [&app] {
                          std::cout << bashCompletion(app);
                          // Success is one of the parser's own exceptions, so it lands in the
                          // handler around parse, gives code 0 and ends the program with kExitOk
                          // before any core or window starts.
                          throw CLI::Success();
                        })
      ->group("");

  // Hidden: what the completion asks for at Tab (functions or profiles).
  std::string completeNames;
  // Hidden as well through the empty group. An empty completeNames means that completion did not
  // ask, which the dispatch tests twice.
  app.add_option("--complete-names", completeNames)->check(CLI::IsMember({"functions", "profiles"}))->group("");

  // No subcommand at all is valid: it opens the desktop, unless --serve or --complete-names says
  // otherwise.
  app.require_subcommand(0, 1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version arrive here as exceptions too: exit prints their text and returns 0. Real
    // mistakes return various other codes, which are folded into kExitUsage, and only those get
    // the suggestion of a nearest command.
    int code = app.exit(e);
    if (code != 0)
      if (auto nearest = nearestCommand(app, std::vector<std::string>(argv + 1, argv + argc)))
        std::cerr << "Did you mean \"" << *nearest << "\"?\n";
    return code == 0 ? kExitOk : kExitUsage;
  }
  // Has to wait for parsing, which sets the flag, and comes before any face or core starts, so
  // their messages already follow it.
  setConsoleVerbose(verbose);

  // Tested first, so --serve wins even when a subcommand is given as well.
  if (serve) return runServe(core, port);
  // The second condition is needed because --complete-names comes without a subcommand; without
  // it, pressing Tab would open the desktop.
  if (app.get_subcommands().empty() && completeNames.empty()) return desktop(core, port, argc, argv);
  // These ask the running program first, and make a core of their own only when none answers.
  if (watchCommand->parsed()) return runWatchCommand(core, json);
  if (batteryCommand->parsed()) return runBatteryCommand(core, json);

  try {
    // Made inside the try because opening the store can throw; the user then sees the message and
    // the program returns kExitFailure. The core is destroyed on every return below, after the
    // command's result is known.
    AppCore appCore(core);
    if (!completeNames.empty()) return runNamesCommand(appCore, {json, lang, layout}, completeNames);
    // The braces hold the JSON flag, the language and the layout, in that order. An empty pair
    // marks an option that is not passed on to this command: the device list gets neither language
    // nor layout.
    if (devices->parsed()) return runDevicesCommand(appCore, {json, {}, {}});
    if (info->parsed()) return runInfoCommand(appCore, {json, lang, {}});
    if (macroUpload->parsed()) return runMacroUploadCommand(appCore, macroFile);
    if (macroDump->parsed()) return runMacroDumpCommand(appCore, {json, lang, {}});
    if (macroList->parsed()) return runMacroListCommand(appCore, {json, lang, {}});
    if (macroShow->parsed()) return runMacroShowCommand(appCore, {json, lang, {}}, macroName);
    if (macroAdd->parsed()) return runMacroAddCommand(appCore, macroFile, lang);
    if (macroDelete->parsed()) return runMacroDeleteCommand(appCore, macroName, lang);
    // Subcommands are tested before their parent, because "dpi set" marks dpi as parsed too. With
    // the order turned round, "dpi set 800" would only print the stages. The same holds for perf
    // and bind below.
    if (dpiSet->parsed()) return runDpiSetCommand(appCore, dpiValues, dpiSelect, lang);
    if (dpiSelectCommand->parsed()) return runDpiSelectCommand(appCore, dpiStage, lang);
    if (dpi->parsed()) return runDpiCommand(appCore, {json, lang, {}});
    if (perfSet->parsed()) return runPerfSetCommand(appCore, perfAssignments, lang);
    if (perf->parsed()) return runPerfCommand(appCore, {json, lang, {}});
    if (profile->parsed()) {
      // Called without a filter, get_subcommands lists those that were parsed. The parser demanded
      // exactly one, so the loop runs once and the action becomes a word such as "rename".
      for (auto* c : profile->get_subcommands()) profileCommand.action = c->get_name();
      return runProfileCommand(appCore, {json, lang, {}}, profileCommand);
    }
    if (run->parsed()) return runRunCommand(appCore, lang, runCommand);
    if (reset->parsed()) return runFactoryResetCommand(appCore, resetYes, lang);
    if (keysCommand->parsed()) return runKeysCommand(appCore, {json, lang, layout});
    if (history->parsed()) return runHistoryCommand(appCore, {json, lang, layout});
    if (restore->parsed()) return runRestoreCommand(appCore, restoreNumber, restoreYes, lang);
    if (bindReset->parsed()) return runBindResetCommand(appCore, {json, lang, layout}, resetButton);
    if (bind->parsed()) {
      // Goes before the button checks, so --list-functions prints the list even when a button is
      // named.
      if (listFunctions) return runBindListFunctionsCommand(appCore, {json, lang, layout});
      if (bindButton.empty()) return runBindCommand(appCore, {json, lang, layout});
      // Only a button was given. This is reported as a usage error, and nothing is bound.
      if (bindFunction.empty()) {
        std::cerr << "kt508wx bind: give the button's new function (kt508wx bind --list-functions prints them)\n";
        return kExitUsage;
      }
      return runBindSetCommand(appCore, {json, lang, layout}, bindButton, bindFunction);
    }
    // Every other subcommand has returned by now, so only send is left. A new subcommand needs its
    // own branch above, or it would end up here with no bytes.
    return runSendCommand(appCore, hexArgs);
  } catch (const std::exception& e) {
    // Whatever a command or the core's start throws as a standard exception becomes one line on
    // stderr, which keeps standard output free for JSON.
    std::cerr << "kt508wx: " << e.what() << "\n";
    return kExitFailure;
  }
}

}  // namespace kt::shell
