/*
 * Turns the user's clicks, key presses and drops into button bindings and derives what the
 * assignment page draws. Rows come from a fixed table of palettes; assignRow, assignKey and
 * dropOnCallout check their input and meet in assign, which hands a changed copy of the whole
 * binding list to the device context. The model keeps no copy of bindings or selection: both live
 * in the context, so a button must be selected there before assignRow or assignKey, while drops
 * and restores name their position. Changes come back through the context watch, which announces
 * the state fields to be computed again.
 */
#include "views/keys/button_assignment_view_model.h"

#include <array>
#include <stdexcept>

#include "base/console.h"
#include "keys/binding_name.h"
#include "keys/key_codes.h"
#include "keys/key_tables.h"
#include "model/device_catalog.h"
#include "views/write_notice.h"

namespace kt::views {

namespace {

// The left button keeps its function: without it the user could not click any more.
constexpr const char* kFullWidthColon = "\xEF\xBC\x9A";  // U+FF1A

// One function palette: where its rows come from and how their names are shown and stored.
struct Palette {
  const char* id;
  const char* tip;
  // A function rather than a reference, so the key tables are looked up when a palette is used and
  // not when the table below is built.
  const std::vector<keys::KeyGroup>& (*groups)();
  bool translateNames;   // the row shows the translation of its name
  bool storeTranslated;  // the binding keeps the translated name (else the name as written)
  bool showDesc;         // the row shows the translation of its description
};

const std::vector<keys::KeyGroup>& systemGroups() { return keys::newKeyInfos().systemKey; }
const std::vector<keys::KeyGroup>& keyboardGroups() { return keys::newKeyInfos().keyboard; }
const std::vector<keys::KeyGroup>& otherGroups() { return keys::newKeyInfos().other; }

// The order here is the order the page receives. Each row's flags decide on their own what is
// shown and what is stored: "order" shows translated names but stores them as written, "systemKey"
// stores the translation too.
const std::array<Palette, 3>& palettes() {
  static const std::array<Palette, 3> all = {{
      {"systemKey", "systemAssignTip", systemGroups, true, true, false},
      {"keyboardKey", "keyAssignTip", keyboardGroups, false, false, false},
      {"order", "orderAssignTip", otherGroups, true, false, true},
  }};
  return all;
}

// Searches by the record's own `index`, not by its place in the list; a record without an index
// matches no position, and the first match wins. The pointer goes into `keys` and is good only
// while that list is unchanged.
const MouseKey* keyAt(const std::vector<MouseKey>& keys, int position) {
  for (const auto& k : keys)
    if (k.index == position) return &k;
  return nullptr;
}

}  // namespace

Notice assignmentNotice(std::string text) {
  Notice n;
  n.status = "info";
  n.title = std::move(text);
  n.durationMs = 3000;
  n.position = "top";
  n.closable = true;
  return n;
}

ButtonAssignmentViewModel::ButtonAssignmentViewModel(DevicePage& page)
    : DescribedViewModel(page.io(), "keys"), page_(page) {
  // The callback holds `this`, so the watch has to end with the object; the destructor does that
  // through page_, which must therefore outlive this model.
  ctxWatch_ = page_.watchCtx([this](const std::set<std::string>& names) { ctxChanged(names); });
}

ButtonAssignmentViewModel::~ButtonAssignmentViewModel() { page_.unwatchCtx(ctxWatch_); }

const StateDescription<ButtonAssignmentViewModel>& ButtonAssignmentViewModel::description() {
  static const auto description =
      StateDescription<ButtonAssignmentViewModel>("KeysState")
          .field("palettes", [](const ButtonAssignmentViewModel& v) { return palettesShown(v.page_.keyLayout()); })
          .field("callouts", &ButtonAssignmentViewModel::callouts,
                 "Empty while the page has no bindings: the view draws nothing then.")
          .field("allAtDefault", &ButtonAssignmentViewModel::allAtDefault)
          .field(
              "variant", [](const ButtonAssignmentViewModel& v) { return std::string(v.variantH8() ? "H8" : ""); },
              nullptr, "\"H8\" | \"\"")
          .field(
              "picture",
              [](const ButtonAssignmentViewModel& v) {
                return device::findCatalogEntry(v.page_.ctx().state().deviceName).picture;
              },
              "The mouse picture drawn for the model file (\"mouse_n6\", an SVG under products/).");
  return description;
}

// Only palettes that show names as written get a layout label; an empty label tells the page to
// show the name instead. `desc` stays absent, rather than empty, in palettes that show no
// descriptions.
std::vector<PaletteShown> palettesShown(const keys::KeyLayout& layout) {
  std::vector<PaletteShown> out;
  for (const auto& p : palettes()) {
    PaletteShown shown{p.id, p.tip, p.translateNames, p.storeTranslated, p.showDesc, {}};
    for (const auto& g : p.groups()) {
      PaletteGroupShown group{g.name, {}};
      for (const auto& r : g.keycodes)
        group.rows.push_back({r.name, r.type, r.code1, r.code2, r.code3,
                              p.showDesc ? std::optional<std::string>(r.desc) : std::nullopt,
                              p.translateNames ? "" : keyboardLabel(layout, r.type, r.code1, r.code2).value_or("")});
      shown.groups.push_back(std::move(group));
    }
    out.push_back(std::move(shown));
  }
  return out;
}

// Walks the layout positions, not the bindings, so a position without a binding record still gets
// a callout: with an empty label, and counted as being at its default.
std::vector<Callout> ButtonAssignmentViewModel::callouts() const {
  const auto& state = page_.ctx().state();
  std::vector<Callout> out;
  // A view without bindings draws nothing.
  if (state.mouseKeys.empty()) return out;
  const bool h8 = variantH8();
  for (std::size_t p = 0; p < state.mouseLayout.size(); ++p) {
    const int position = static_cast<int>(p);
    const MouseKey* key = keyAt(state.mouseKeys, position);
    Callout callout;
    callout.position = position;
    const auto& buttons = page_.ctx().buttons();
    // The catalogue may name fewer buttons than the layout has positions; the rest keep an empty
    // name.
    if (p < buttons.size()) callout.button = buttons[p].label;
    callout.layout = state.mouseLayout[p];
    const auto relabelled =
        key ? keyboardLabel(page_.keyLayout(), static_cast<int>(key->type.value_or(0)),
                            static_cast<int>(key->code1.value_or(0)), static_cast<int>(key->code2.value_or(0)))
            : std::nullopt;
    // The layout's label comes first, then the stored name, then nothing.
    callout.label = relabelled ? *relabelled : key ? key->keyName.value_or("") : "";
    // A macro's name and a key's label are shown as they are; every other name passes through
    // the translation.
    callout.translateLabel = !relabelled && !(key && key->type == BindingType::Macro);
    callout.atDefault = key ? isDefaultBinding(position, *key, h8, page_.ctx().factoryBindings()) : true;
    callout.showBox = !(h8 && (position == 6 || position == 7));
    out.push_back(std::move(callout));
  }
  return out;
}

// Walks the bindings, unlike callouts(). A record without an index is judged by its place in the
// list, so the third such record is compared with the factory function of position 2. An empty
// list gives true.
bool ButtonAssignmentViewModel::allAtDefault() const {
  const auto& keys = page_.ctx().state().mouseKeys;
  bool all = true;
  for (std::size_t i = 0; i < keys.size(); ++i)
    all = all && isDefaultBinding(static_cast<int>(keys[i].index.value_or(static_cast<std::int64_t>(i))), keys[i],
                                  variantH8(), page_.ctx().factoryBindings());
  return all;
}

// The device name matters for the callouts as well, because the H8 form decides on factory
// functions and boxes. A field that starts to depend on other context data needs its name added
// here, or the page keeps the old value.
void ButtonAssignmentViewModel::ctxChanged(const std::set<std::string>& names) {
  if (names.count("mouseKeys") || names.count("mouseLayout") || names.count("deviceName")) {
    changed("callouts");
    changed("allAtDefault");
  }
  if (names.count("deviceName")) {
    changed("variant");
    changed("picture");
  }
}

// Labels depend on the layout, but the factory comparison uses only types and codes, so
// "allAtDefault" is left out.
void ButtonAssignmentViewModel::keyLayoutChanged() {
  changed("palettes");
  changed("callouts");
}

bool ButtonAssignmentViewModel::variantH8() const { return isVariantH8(page_.ctx().state().deviceName); }

// Asks for a binding record, not for a callout: a position can be in the layout and still have no
// button here.
bool ButtonAssignmentViewModel::hasButton(int position) const {
  return keyAt(page_.ctx().state().mouseKeys, position) != nullptr;
}

// The range comes from the layout: with 6 callouts, -1 to 5 are accepted. A position without a
// binding can thus be selected; assignRow and assignKey check for that themselves.
void ButtonAssignmentViewModel::setSelKeyIndex(int position) {
  const auto& layout = page_.ctx().state().mouseLayout;
  const int count = static_cast<int>(layout.size());
  if (position < -1 || position >= count)
    throw std::invalid_argument("there is no callout at position " + std::to_string(position));
  page_.ctx().setSelKeyIndex(position);
}

// The common end of all three ways to assign. True means the write was handed to the context, not
// that the mouse has it; the outcome reaches the user as a notice. `keyName` is what the binding
// stores, `noticeName` only what the notices say.
bool ButtonAssignmentViewModel::assign(int position, const std::string& keyName, int type, int code1, int code2,
                                       int code3, const std::string& noticeName) {
  const auto& translator = page_.translator();
  if (position == page_.ctx().buttonRule().fixed) {
    page_.sink().notice(assignmentNotice(translator.t("leftBtnNoChange")));
    return false;
  }
  // Works on a copy, so the context's list is not touched here and changes only through
  // writeBindings.
  auto keys = withBinding(page_.ctx().state().mouseKeys, position, keyName, type, code1, code2, code3);
  // "Set" only once the mouse has it.
  noticeIfNotApplied(page_, page_.ctx().writeBindings(std::move(keys)),
                     translator.t("writeWhatBinding", {{"name", noticeName}}),
                     assignmentNotice(translator.t("haveSet") + kFullWidthColon + noticeName));
  return true;
}

bool ButtonAssignmentViewModel::assignRow(std::string_view paletteId, std::size_t group, std::size_t row) {
  const Palette* palette = nullptr;
  for (const auto& p : palettes())
    if (paletteId == p.id) palette = &p;
  if (!palette) throw std::invalid_argument("there is no palette named " + std::string(paletteId));
  // The group is checked before its rows are counted, so a group out of range is never indexed.
  const auto& groups = palette->groups();
  if (group >= groups.size() || row >= groups[group].keycodes.size())
    throw std::invalid_argument("the palette has no such row");
  const int target = page_.ctx().state().selKeyIndex;
  if (target < 0) throw std::invalid_argument("no button is selected");
  if (!hasButton(target)) throw std::invalid_argument("the selected position has no button");
  const auto& r = groups[group].keycodes[row];
  const auto& translator = page_.translator();
  // The stored name follows the palette's rule, while the notice below names the row as the user
  // sees it, by layout label or translation.
  const std::string keyName = palette->storeTranslated ? translator.t(r.name) : r.name;
  const auto shown = keyboardLabel(page_.keyLayout(), r.type, r.code1, r.code2);
  return assign(target, keyName, r.type, r.code1, r.code2, r.code3, shown ? *shown : translator.t(r.name));
}

// Matches only rows without modifiers (code1 is 0), so a shortcut row that uses the same key is
// passed over.
std::optional<std::pair<std::size_t, std::size_t>> ButtonAssignmentViewModel::keyboardRowOf(
    std::string_view webCode) const {
  const auto code = keys::keyCodeOfWebCode(webCode);
  if (!code) return std::nullopt;
  const auto& groups = keyboardGroups();
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (std::size_t r = 0; r < groups[g].keycodes.size(); ++r) {
      const auto& row = groups[g].keycodes[r];
      if (row.type == BindingType::Keyboard && row.code1 == 0 && row.code2 == *code) return std::pair{g, r};
    }
  return std::nullopt;
}

std::optional<bool> ButtonAssignmentViewModel::assignKey(std::string_view webCode, int modifiers) {
  if (modifiers < 0 || modifiers > 255) throw std::invalid_argument("modifiers are the bits of one byte");
  auto code = keys::keyCodeOfWebCode(webCode);
  if (!code) return std::nullopt;
  // A key alone goes through its palette row, so it stores exactly what a click on that row would.
  // A key that has a code but no row gives nothing, and no button changes.
  if (modifiers == 0) {
    const auto at = keyboardRowOf(webCode);
    if (!at) return std::nullopt;
    return assignRow("keyboardKey", at->first, at->second);
  }
  // A modifier pressed with others is one more modifier bit: the binding is modifiers alone.
  if (*code >= 224 && *code <= 231) {
    // Codes 224 to 231 map to bits 0 to 7: code 225 pressed with modifiers 1 adds 1 << 1 = 2 and
    // gives 3. The key code then becomes 0, since the key is already held in the modifier bits.
    modifiers |= 1 << (*code - 224);
    code = 0;
  }
  const int target = page_.ctx().state().selKeyIndex;
  if (target < 0) throw std::invalid_argument("no button is selected");
  if (!hasButton(target)) throw std::invalid_argument("the selected position has no button");
  const auto& translator = page_.translator();
  const keys::Translate translate = [&translator](std::string_view key) { return translator.t(key); };
  // The function list is built in the current language, so a shortcut that is also a palette
  // command is stored under that command's translated name.
  const std::string keyName =
      keys::bindingName(keys::systemFunctionList(translate), BindingType::Keyboard, modifiers, *code, 0, translate);
  const auto shown = keyboardLabel(page_.keyLayout(), BindingType::Keyboard, modifiers, *code);
  return assign(target, keyName, BindingType::Keyboard, modifiers, *code, 0, shown ? *shown : translator.t(keyName));
}

bool ButtonAssignmentViewModel::dropOnCallout(int position, const Json& data) {
  auto payload = parseKeyDragPayload(data);
  if (!payload || !hasButton(position)) return false;
  // For a macro, code1 is its position in the library: with 3 macros, 2 passes and 3 is refused.
  // The parser admits only 0 to 255, so the cast cannot turn a negative number into a huge one.
  if (payload->type == BindingType::Macro &&
      static_cast<std::size_t>(payload->code1) >= page_.ctx().macro().macroList().size())
    return false;  // names a macro the library does not have (any more)
  // A macro's name is the user's own text and must not pass through the translation.
  const std::string noticeName =
      payload->type == BindingType::Macro ? payload->keyName : page_.translator().t(payload->keyName);
  return assign(position, payload->keyName, payload->type, payload->code1, payload->code2, payload->code3, noticeName);
}

// As a coroutine it runs only once awaited, so the exception for a missing button reaches the
// awaiter, not the plain call.
boost::asio::awaitable<bool> ButtonAssignmentViewModel::restoreDefault(int position) {
  if (!hasButton(position)) throw std::invalid_argument("there is no button at position " + std::to_string(position));
  auto& ctx = page_.ctx();
  if (!ctx.connectedMouse()) co_return false;  // the defaults come from the mouse's model file
  // Comes after the connection check, so a refused restore leaves the selection as it was.
  ctx.setSelKeyIndex(-1);
  auto written = ctx.resetBinding(position);
  // Set up before the wait, because the wait can end in an exception and the lines after it would
  // not run. No success notice is passed.
  noticeIfNotApplied(page_, written, page_.translator().t("writeWhatResetKey"));
  co_await written->wait();
  co_return true;
}

// Same order of steps as restoreDefault, with no position to check.
boost::asio::awaitable<bool> ButtonAssignmentViewModel::restoreAll() {
  auto& ctx = page_.ctx();
  if (!ctx.connectedMouse()) co_return false;
  ctx.setSelKeyIndex(-1);
  auto written = ctx.resetAllBindings();
  noticeIfNotApplied(page_, written, page_.translator().t("writeWhatResetAll"));
  co_await written->wait();
  co_return true;
}

}  // namespace kt::views
