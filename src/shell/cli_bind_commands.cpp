/*
 * Lists, sets and resets what the mouse buttons do, and lists the functions a button can take.
 * Button and function words are matched first against the device catalogue and the assignment
 * view's palettes, so a bad word ends with the usage exit code before runOnContext is called.
 * Inside the runOnContext callback the position is checked again against the connected model, then
 * the change is written or handed to a view model. The listing is then built again from the
 * context's state. The commands share the palette rows as JSON, and rowNames decides how a row is
 * shown for both matching and printing.
 */
#include "shell/cli_bind_commands.h"

#include <algorithm>
#include <iostream>
#include <nlohmann/json.hpp>

#include "model/device_catalog.h"
#include "shell/cli_connect.h"
#include "views/keys/binding_rules.h"
#include "views/keys/button_assignment_view_model.h"
#include "views/keys/macro_library_view_model.h"

namespace kt::shell {

namespace asio = boost::asio;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kMacroPrefix = "macro:";
constexpr const char* kEnglish = "en_US";

// Names compared without spaces and without ASCII case: "ctrl+c" is "Ctrl + C".
std::string folded(std::string_view name) {
  // Works byte by byte and changes only A to Z, so the bytes of a multi-byte UTF-8 character pass
  // through untouched.
  std::string out;
  for (char c : name) {
    if (c == ' ') continue;
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// A button a command names: its position, and whether its function can change.
struct NamedButton {
  int position;
  bool fixed;
};

// BUTTON among `buttons`: its word, its position, or one of its names in the views (the
// command's language or English).
std::optional<NamedButton> namedButton(const std::string& name, const std::vector<device::ModelButton>& buttons,
                                       const i18n::Translator& lang, const i18n::Translator& english) {
  const auto wanted = folded(name);
  for (std::size_t p = 0; p < buttons.size(); ++p) {
    const auto& b = buttons[p];
    // `b.name` is compared unfolded, so a button word matches here only if it is lower case
    // without spaces. Positions count from zero: "0" is the first button.
    bool named = wanted == b.name || wanted == std::to_string(p);
    for (const auto& label : b.labels())
      named = named || wanted == folded(lang.t(label)) || wanted == folded(english.t(label));
    if (named) return NamedButton{static_cast<int>(p), b.keepsFunction};
  }
  return std::nullopt;
}

// BUTTON before a mouse is connected: a button of any model in the catalogue (the connected
// model is checked once it is known).
std::optional<NamedButton> catalogueButton(const std::string& name, const i18n::Translator& lang,
                                           const i18n::Translator& english) {
  // The first catalogue entry with a match wins, and the position is the button's place in that
  // entry's list.
  for (const auto& entry : device::deviceCatalog())
    if (auto named = namedButton(name, entry.buttons, lang, english)) return named;
  return std::nullopt;
}

std::string notAButton(const std::string& name) {
  return "\"" + name + "\" is not a button (" + buttonWordsText() + ")";
}

// The connected model has no button at `position` (a model with fewer buttons).
std::optional<std::string> missingOnModel(const context::DeviceContext& ctx, const std::string& name, int position) {
  // The cast to an unsigned type relies on `position` not being negative, which holds for
  // positions that come from namedButton.
  if (static_cast<std::size_t>(position) < ctx.buttons().size()) return std::nullopt;
  return "\"" + name + "\" is not a button of the " + device::findCatalogEntry(ctx.state().deviceName).displayName;
}

std::string buttonWord(const context::DeviceContext& ctx, int position) {
  const auto& buttons = ctx.buttons();
  // A key without an index arrives from bindingsJson as -1 and gets "?", as does a position past
  // the model's last button.
  return position >= 0 && static_cast<std::size_t>(position) < buttons.size()
             ? buttons[static_cast<std::size_t>(position)].name
             : "?";
}

// The assignment view's palettes (what its rows show and store), made by its own model.
Json assignmentPalettes(AppCore& core, const i18n::Translator& translator,
                        const std::shared_ptr<const keys::KeyLayout>& layout) {
  CommandSink sink;
  // The page and its sink live only for this call; the palettes are returned by value, so callers
  // hold nothing that points into them. The layout is set before toJson because the row labels
  // depend on it.
  views::DevicePage page(core.io, *core.link, *core.store, translator, sink);
  page.setKeyLayout(layout);
  return page.view<views::ButtonAssignmentViewModel>().toJson({"palettes"})["palettes"];
}

// One palette row's names: as the row shows it in the command's language and in English.
struct RowNames {
  std::string shown, english;
};

// A full-width sign (U+FF01 to U+FF5E, the keyboard palette's "，") in its ASCII form, for English.
std::string asciiForm(const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // 0xEF leads a three-byte UTF-8 sequence, and the bound on `i + 2` keeps a cut-off one from
    // being read past the end.
    if (c == 0xEF && i + 2 < name.size()) {
      const unsigned point = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(name[i + 1]) & 0x3Fu) << 6) |
                             (static_cast<unsigned char>(name[i + 2]) & 0x3Fu);
      if (point >= 0xFF01 && point <= 0xFF5E) {
        // "，" is EF BC 8C, which decodes to U+FF0C; less 0xFEE0 that is 0x2C, the ASCII comma. The
        // two extra steps of `i` skip the rest of the sequence.
        out += static_cast<char>(point - 0xFEE0);
        i += 2;
        continue;
      }
    }
    out += name[i];
  }
  return out;
}

RowNames rowNames(const Json& palette, const Json& row, const i18n::Translator& lang, const i18n::Translator& english) {
  const auto name = row["name"].get<std::string>();
  const auto label = row["label"].get<std::string>();
  // There are three cases. A row with a label shows that label, with its ASCII-form name as the
  // English one. A palette that does not translate names shows the name as it is, in ASCII form
  // when the command's language is English. In the remaining case both names come from the
  // translators.
  if (!label.empty()) return {label, asciiForm(name)};
  if (!palette["translateNames"].get<bool>())
    return {lang.lang() == english.lang() ? asciiForm(name) : name, asciiForm(name)};
  return {lang.t(name), english.t(name)};
}

// A palette row given a button: the binding the view stores for it.
struct Function {
  std::string keyName;
  int type = 0, code1 = 0, code2 = 0, code3 = 0;
  std::string shown;
};

std::optional<Function> paletteFunction(const Json& palettes, const std::string& name, const i18n::Translator& lang,
                                        const i18n::Translator& english) {
  // The palettes are walked twice, first comparing only labels and then only names. A row labelled
  // "Z" therefore wins over a row merely named "Z", even if the latter comes earlier. Within one
  // pass the first match in palette order is taken.
  const auto wanted = folded(name);
  // A key's label under the layout comes first: under "de", "Z" is the key that types it.
  for (const bool byLabel : {true, false})
    for (const auto& palette : palettes)
      for (const auto& group : palette["groups"])
        for (const auto& row : group["rows"]) {
          const auto names = rowNames(palette, row, lang, english);
          const auto raw = row["name"].get<std::string>();
          const auto label = row["label"].get<std::string>();
          // Rows without a label are skipped in the first pass. The second accepts the shown,
          // English or untranslated name, so an English word works under another language too.
          if (byLabel ? (label.empty() || wanted != folded(label))
                      : (wanted != folded(names.shown) && wanted != folded(names.english) && wanted != folded(raw)))
            continue;
          // `storeTranslated` decides whether the binding keeps the name in the command's language
          // or the palette's own; the type and codes are copied as they stand.
          return Function{palette["storeTranslated"].get<bool>() ? lang.t(raw) : raw,
                          row["type"].get<int>(),
                          row["code1"].get<int>(),
                          row["code2"].get<int>(),
                          row["code3"].get<int>(),
                          names.shown};
        }
  return std::nullopt;
}

Json bindingsJson(const context::DeviceContext& ctx, const i18n::Translator& translator,
                  const keys::KeyLayout& layout) {
  Json out = Json::array();
  for (const auto& key : ctx.state().mouseKeys) {
    const int position = static_cast<int>(key.index.value_or(-1));
    out.push_back({{"button", buttonWord(ctx, position)},
                   {"position", position},
                   {"function", views::keyboardLabel(layout, static_cast<int>(key.type.value_or(0)),
                                                     static_cast<int>(key.code1.value_or(0)),
                                                     static_cast<int>(key.code2.value_or(0)))
                                    .value_or(shownBindingName(key, translator))},
                   {"type", key.type.value_or(0)},
                   {"code1", key.code1.value_or(0)},
                   {"code2", key.code2.value_or(0)},
                   {"code3", key.code3.value_or(0)}});
  }
  return out;
}

void printBindings(const Json& bindings) {
  for (const auto& b : bindings)
    std::cout << b["position"] << "  " << b["button"].get<std::string>() << "  " << b["function"].get<std::string>()
              << "\n";
}

// The arguments as the command takes them, or exit code 2 with its line.
struct BindTarget {
  // When parseBind succeeds, either `function` is set or `macroName` is not empty, never both.
  // runBindSetCommand tests `function` first and relies on this.
  int position = -1;
  std::optional<Function> function;  // a palette row
  std::string macroName;             // else a macro of the library
};

std::variant<BindTarget, std::string> parseBind(AppCore& core, const i18n::Translator& lang,
                                                const std::shared_ptr<const keys::KeyLayout>& layout,
                                                const std::string& button, const std::string& function) {
  const i18n::Translator english(kEnglish);
  BindTarget target;
  const auto named = catalogueButton(button, lang, english);
  if (!named) return notAButton(button);
  if (named->fixed) return lang.t("leftBtnNoChange");
  target.position = named->position;
  // Searching back from offset 0 can only match at the start, so this is a prefix test. It is
  // case-sensitive, and the rest is kept unfolded: "macro:My Fire" gives "My Fire". Whether the
  // library has that macro is checked only in the runOnContext callback.
  if (function.rfind(kMacroPrefix, 0) == 0) {
    target.macroName = function.substr(std::string(kMacroPrefix).size());
    if (target.macroName.empty()) return "give the macro's name after \"macro:\"";
    return target;
  }
  target.function = paletteFunction(assignmentPalettes(core, lang, layout), function, lang, english);
  if (!target.function)
    return "\"" + function + "\" is not a function (kt508wx bind --list-functions prints them; macros are macro:NAME)";
  return target;
}

}  // namespace

std::string buttonWordsText() {
  std::vector<std::string> words;
  std::size_t count = 0;
  for (const auto& entry : device::deviceCatalog()) {
    // `count` follows the model with the most buttons, while the words are gathered from all
    // models, each once and in order of first appearance, leaving out buttons that keep their
    // function.
    count = std::max(count, entry.buttons.size());
    for (const auto& b : entry.buttons)
      if (!b.keepsFunction && std::find(words.begin(), words.end(), b.name) == words.end()) words.push_back(b.name);
  }
  std::string text;
  for (const auto& w : words) text += w + ", ";
  // Positions count from zero, so a largest model of 6 buttons ends the text with "1-5".
  return text + "1-" + std::to_string(count - 1);
}

std::string shownBindingName(const device::MouseKey& key, const i18n::Translator& translator) {
  // A macro binding carries the macro's own name; every other name is a text key or a
  // composed name, which translation leaves as it is when the pack has no such key.
  auto name = key.keyName.value_or("");
  return key.type == views::BindingType::Macro ? name : translator.t(name);
}

int runBindCommand(AppCore& core, const CliCommandOptions& options) {
  // The callback captures `layout` and `options` by reference, so both must stay in scope until
  // runOnContext returns; the other commands here depend on the same.
  const auto layout = commandKeyLayout(core, options);
  return runOnContext(core, "bind", options.lang, [&](views::DevicePage& page) -> asio::awaitable<int> {
    const auto bindings = bindingsJson(page.ctx(), page.translator(), *layout);
    if (options.json) std::cout << bindings.dump(2) << "\n";
    else printBindings(bindings);
    co_return kExitOk;
  });
}

int runBindSetCommand(AppCore& core, const CliCommandOptions& options, const std::string& button,
                      const std::string& function) {
  const i18n::Translator lang(commandLanguage(core, options.lang));
  const auto layout = commandKeyLayout(core, options);
  auto parsed = parseBind(core, lang, layout, button, function);
  // Leaving here means a mistyped button or function never reaches runOnContext.
  if (auto* message = std::get_if<std::string>(&parsed)) {
    std::cerr << "kt508wx bind: " << *message << "\n";
    return kExitUsage;
  }
  const auto target = std::get<BindTarget>(parsed);
  return runOnContext(core, "bind", options.lang, [&](views::DevicePage& page) -> asio::awaitable<int> {
    auto& ctx = page.ctx();
    // The catalogue match may come from another model, so the position must be checked against
    // this one before anything is written.
    if (auto missing = missingOnModel(ctx, button, target.position)) {
      std::cerr << "kt508wx bind: " << *missing << "\n";
      co_return kExitUsage;
    }
    if (target.function) {
      const auto& f = *target.function;
      // The new list is made from the context's current bindings with the target position changed,
      // and writeBindings takes the list as a whole. Passing only the changed key would drop the
      // other buttons from it.
      auto keys =
          views::withBinding(ctx.state().mouseKeys, target.position, f.keyName, f.type, f.code1, f.code2, f.code3);
      if (!co_await awaitWritten(ctx.writeBindings(std::move(keys)), "bind")) co_return kExitFailure;
    } else {
      const auto at = ctx.macro().positionOf(target.macroName);
      if (!at) {
        std::cerr << "kt508wx bind: the macro library has no macro named \"" << target.macroName << "\"\n";
        co_return kExitUsage;
      }
      // As the macro library's own assignment: the selected button takes the macro.
      ctx.setSelKeyIndex(target.position);
      try {
        co_await page.view<views::MacroLibraryViewModel>().assign(*at);
      } catch (const device::LinkFailed& e) {
        // A failed link arrives here as an exception, whereas the palette branch above gets a
        // false result from awaitWritten. Both end with the failure exit code.
        std::cerr << "kt508wx bind: " << e.operation << ": " << linkFailureLine(e.error) << "\n";
        co_return kExitFailure;
      }
    }
    std::cout << "Bound:\n";
    printBindings(bindingsJson(ctx, page.translator(), *layout));
    co_return kExitOk;
  });
}

int runBindResetCommand(AppCore& core, const CliCommandOptions& options, const std::optional<std::string>& button) {
  const i18n::Translator lang(commandLanguage(core, options.lang));
  const auto layout = commandKeyLayout(core, options);
  std::optional<int> position;
  if (button) {
    const auto named = catalogueButton(*button, lang, i18n::Translator(kEnglish));
    // An unknown button and one that keeps its function get the same message, whose word list
    // leaves out the fixed ones.
    if (!named || named->fixed) {
      std::cerr << "kt508wx bind reset: " << notAButton(*button) << "\n";
      return kExitUsage;
    }
    position = named->position;
  }
  return runOnContext(core, "bind reset", options.lang, [&](views::DevicePage& page) -> asio::awaitable<int> {
    // `position` is set only when `button` was given, so testing it also guards the dereference of
    // `button`.
    if (auto missing = position ? missingOnModel(page.ctx(), *button, *position) : std::nullopt) {
      std::cerr << "kt508wx bind reset: " << *missing << "\n";
      co_return kExitUsage;
    }
    auto& keys = page.view<views::ButtonAssignmentViewModel>();
    try {
      // Without a button the command restores all of them.
      if (position) co_await keys.restoreDefault(*position);
      else co_await keys.restoreAll();
    } catch (const device::LinkFailed& e) {
      std::cerr << "kt508wx bind reset: " << e.operation << ": " << linkFailureLine(e.error) << "\n";
      co_return kExitFailure;
    }
    std::cout << "Restored:\n";
    printBindings(bindingsJson(page.ctx(), page.translator(), *layout));
    co_return kExitOk;
  });
}

std::vector<std::string> functionNames(AppCore& core, const CliCommandOptions& options) {
  const i18n::Translator lang(commandLanguage(core, options.lang));
  const i18n::Translator english(kEnglish);
  std::vector<std::string> names;
  // assignmentPalettes returns by value, so the range-for keeps the palettes alive for the whole
  // loop.
  for (const auto& palette : assignmentPalettes(core, lang, commandKeyLayout(core, options)))
    for (const auto& group : palette["groups"])
      for (const auto& row : group["rows"]) {
        auto name = rowNames(palette, row, lang, english).shown;
        // A name that occurs in several rows is kept once, at its first place;
        // runBindListFunctionsCommand prints a line for each row instead.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
      }
  return names;
}

int runBindListFunctionsCommand(AppCore& core, const CliCommandOptions& options) {
  const i18n::Translator lang(commandLanguage(core, options.lang));
  const i18n::Translator english(kEnglish);
  // The rows are gathered as JSON first, and the text form below is printed from the same array,
  // so the two outputs cannot differ in content.
  Json out = Json::array();
  for (const auto& palette : assignmentPalettes(core, lang, commandKeyLayout(core, options)))
    for (const auto& group : palette["groups"])
      for (const auto& row : group["rows"]) {
        const auto names = rowNames(palette, row, lang, english);
        out.push_back({{"palette", palette["id"]},
                       {"group", lang.t(group["name"].get<std::string>())},
                       {"name", names.shown},
                       {"english", names.english}});
      }
  if (options.json) {
    std::cout << out.dump(2) << "\n";
    return kExitOk;
  }
  std::string heading;
  for (const auto& f : out) {
    const auto here = f["palette"].get<std::string>() + " / " + f["group"].get<std::string>();
    // Operands of << are evaluated left to right since C++17, so `heading.empty()` is read before
    // `heading = here` changes it. That gives a blank line before each heading except the first.
    if (here != heading) std::cout << (heading.empty() ? "" : "\n") << (heading = here) << ":\n";
    std::cout << "  " << f["name"].get<std::string>();
    // The English name is added only where it differs from the shown one, so an English listing
    // does not repeat equal names.
    if (f["english"] != f["name"]) std::cout << "  (" << f["english"].get<std::string>() << ")";
    std::cout << "\n";
  }
  std::cout << "\nand macro:NAME for a macro of the library\n";
  return kExitOk;
}

}  // namespace kt::shell
