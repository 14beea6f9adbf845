// The button assignment view (area "keys"): the callouts of the mouse picture, the three
// function palettes, and what a palette click, a drop on a callout and the restores store,
// send and refuse. The page draws the state and forwards the user's actions.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "views/binding_rules.h"
#include "views/device_page.h"
#include "views/view_model.h"

namespace kt::views {

// The notices of the assignment view: blue, closable, 3000 ms at the top.
Notice assignmentNotice(std::string text);

class ButtonAssignmentViewModel : public ViewModel {
 public:
  explicit ButtonAssignmentViewModel(DevicePage& page);
  ~ButtonAssignmentViewModel() override;

  // "palettes": the three function tables with what their rows show and store; "callouts":
  // one per layout position with its label, factory state and whether it has a box;
  // "allAtDefault": every button has its factory function (restore-all is disabled);
  // "variant": "H8" for the second form of the view, else "".
  std::set<std::string> fields() const override;
  Json toJson(const std::set<std::string>& names) const override;

  // The device context announced these changed fields.
  void ctxChanged(const std::set<std::string>& names);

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
  Json calloutsJson() const;

  DevicePage& page_;
  int ctxWatch_ = 0;
};

}  // namespace kt::views
