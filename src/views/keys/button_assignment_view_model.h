// The button assignment view (area "keys"): the callouts of the mouse picture, the three
// function palettes, and what a palette click, a drop on a callout and the restores store,
// send and refuse. The page draws the state and forwards the user's actions.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "views/keys/binding_rules.h"
#include "views/device_page.h"
#include "views/state_description.h"

namespace kt::views {

// The notices of the assignment view: blue, closable, 3000 ms at the top.
Notice assignmentNotice(std::string text);

// A row of a function palette, what it shows and stores.
struct PaletteRowShown {
  std::string name;
  int type = 0;
  int code1 = 0, code2 = 0, code3 = 0;
  std::optional<std::string> desc;
  std::string label;

  static constexpr const char* tsName = "PaletteRow";
  static constexpr auto members() {
    using R = PaletteRowShown;
    return std::tuple{
        kt::member("name", &R::name, "A translation key or a literal name, as the palette says."),
        kt::member("type", &R::type),
        kt::member("code1", &R::code1),
        kt::member("code2", &R::code2),
        kt::member("code3", &R::code3),
        kt::member("desc", &R::desc, "Command palette only: a translation key, empty when the row has no description."),
        kt::member("label", &R::label,
                   "What the row shows under the user's layout; empty: its name, as the palette says.")};
  }
};

struct PaletteGroupShown {
  std::string name;
  std::vector<PaletteRowShown> rows;

  static constexpr const char* tsName = "PaletteGroup";
  static constexpr auto members() {
    return std::tuple{kt::member("name", &PaletteGroupShown::name,
                                 "Translation key of the heading (a key without a translation shows as written)."),
                      kt::member("rows", &PaletteGroupShown::rows)};
  }
};

struct PaletteShown {
  std::string id;
  std::string tip;
  bool translateNames = false;
  bool storeTranslated = false;
  bool showDesc = false;
  std::vector<PaletteGroupShown> groups;

  static constexpr const char* tsName = "Palette";
  static constexpr auto members() {
    using P = PaletteShown;
    return std::tuple{
        kt::member("id", &P::id, nullptr, "PaletteId"),
        kt::member("tip", &P::tip, "Translation key of the tip line above the list."),
        kt::member("translateNames", &P::translateNames, "Whether a row shows the translation of its name."),
        kt::member("storeTranslated", &P::storeTranslated,
                   "Whether a drag stores the translated name (else the name as written)."),
        kt::member("showDesc", &P::showDesc),
        kt::member("groups", &P::groups)};
  }
};

// The three palettes as the page draws them, the keyboard keys labelled by `layout`.
std::vector<PaletteShown> palettesShown(const keys::KeyLayout& layout);

// A button's callout on the picture.
struct Callout {
  int position = 0;
  std::string button;  // the text key of the button's name, from the catalogue
  device::KeyLayout layout;
  std::string label;
  bool translateLabel = true;
  bool atDefault = true;
  bool showBox = true;

  static constexpr const char* tsName = "Callout";
  static constexpr auto members() {
    return std::tuple{
        kt::member("position", &Callout::position),
        kt::member("button", &Callout::button,
                   "The text key naming the button (\"rightButton\"); empty where the model has none."),
        kt::member("layout", &Callout::layout),
        kt::member("label", &Callout::label),
        kt::member("translateLabel", &Callout::translateLabel, "False for a macro's name, which is shown as stored."),
        kt::member("atDefault", &Callout::atDefault),
        kt::member("showBox", &Callout::showBox, "The H8 form draws only the lines and the dot of some positions.")};
  }
};

class ButtonAssignmentViewModel : public DescribedViewModel<ButtonAssignmentViewModel> {
 public:
  explicit ButtonAssignmentViewModel(DevicePage& page);
  ~ButtonAssignmentViewModel() override;

  // "palettes": the three function tables with what their rows show and store; "callouts":
  // one per layout position with its label, factory state and whether it has a box;
  // "allAtDefault": every button has its factory function (restore-all is disabled);
  // "variant": "H8" for the second form of the view, else "".
  static const StateDescription<ButtonAssignmentViewModel>& description();

  // The device context announced these changed fields.
  void ctxChanged(const std::set<std::string>& names);
  void keyLayoutChanged() override;

  // Selects a callout (-1: none). Throws std::invalid_argument for a position the layout
  // does not have.
  void setSelKeyIndex(int position);

  // A click on a palette row ("systemKey", "keyboardKey" or "order", group, row) gives the
  // selected button that function. False when refused (the left button; notice shown).
  // Throws std::invalid_argument for a row that does not exist or when nothing is selected.
  bool assignRow(std::string_view palette, std::size_t group, std::size_t row);

  // The keyboard palette's row (group, row) of the key a keyboard event names by its code
  // ("KeyA"), or none when the palette has no row for it.
  std::optional<std::pair<std::size_t, std::size_t>> keyboardRowOf(std::string_view webCode) const;

  // A key pressed with the modifiers held (`modifiers`: the bits of a keyboard binding, left
  // Ctrl 1 ... right Windows key 128) for the selected button: a key alone takes its palette
  // row, a shortcut the binding of both, named as bindings read from the mouse are (a shortcut
  // that is a command of the palette takes the command's name). False when refused (the left
  // button; notice shown); nothing when the key has no key code. Throws std::invalid_argument
  // when nothing is selected or `modifiers` is not a byte.
  std::optional<bool> assignKey(std::string_view webCode, int modifiers);

  // A drop of drag data on the callout of `position`; the selection stays. False when the data
  // is not a function payload (nothing happens) or the target is the left button (notice).
  bool dropOnCallout(int position, const Json& data);

  // The restore menu of one callout, and restore-all after its dialog: both clear the
  // selection and need the mouse (they change nothing without it, not even the selection;
  // false then). They complete when the mouse has the bindings; device::LinkFailed when it
  // did not answer (the context and the profile hold the factory bindings all the same).
  boost::asio::awaitable<bool> restoreDefault(int position);
  boost::asio::awaitable<bool> restoreAll();

 private:
  bool hasButton(int position) const;
  bool variantH8() const;
  bool assign(int position, const std::string& keyName, int type, int code1, int code2, int code3,
              const std::string& noticeName);
  std::vector<Callout> callouts() const;
  bool allAtDefault() const;

  DevicePage& page_;
  int ctxWatch_ = 0;
};

}  // namespace kt::views
