// The button assignment view's methods: its state, selecting a callout, assigning a palette
// row or a dropped function, and the two restores.
#include "server/rpc_methods.h"
#include "server/rpc_page.h"
#include "views/keys/button_assignment_view_model.h"

namespace kt::server {

namespace {

using views::ButtonAssignmentViewModel;
using Awaitable = boost::asio::awaitable<nlohmann::json>;

// What a drag carries is a few fields; anything much longer is not a payload, and is not
// worth parsing.
constexpr std::size_t kMaxDropDataBytes = 4096;
// Key codes of keyboard events are short names ("NumpadEnter").
constexpr std::size_t kMaxWebCodeBytes = 64;

ButtonAssignmentViewModel& keys(Session& session) { return devicePage(session).view<ButtonAssignmentViewModel>(); }

// A position that has a button now; bindings are matched by their index.
int buttonParam(Session& session, const nlohmann::json& params) {
  auto position = static_cast<int>(intParam(params, "position", 0, 255));
  for (const auto& key : devicePage(session).ctx().state().mouseKeys)
    if (key.index == position) return position;
  badParams("there is no button at position " + std::to_string(position));
}

// -1 clears the selection.
Awaitable setSelKeyIndex(Session& session, nlohmann::json params) {
  auto position = static_cast<int>(intParam(params, "position", -1, 255));
  keys(session).setSelKeyIndex(position);
  co_return nullptr;
}

// True when the row was assigned, false when refused (the left button; its notice is out).
Awaitable assignRow(Session& session, nlohmann::json params) {
  auto palette = stringParam(params, "palette");
  auto group = static_cast<std::size_t>(intParam(params, "group", 0));
  auto row = static_cast<std::size_t>(intParam(params, "row", 0));
  co_return keys(session).assignRow(palette, group, row);
}

// The keyboard palette's row of a pressed key, by the keyboard event's code: {group, row}, or
// null when the palette has none for it.
Awaitable keyboardRowOf(Session& session, nlohmann::json params) {
  auto webCode = stringParam(params, "webCode");
  if (webCode.size() > kMaxWebCodeBytes) badParams("not a key code");
  auto at = keys(session).keyboardRowOf(webCode);
  if (!at) co_return nullptr;
  co_return nlohmann::json{{"group", at->first}, {"row", at->second}};
}

// {webCode, modifiers}: the key pressed with the modifier bits held, for the selected button.
// True when assigned, false when refused, null when the key has no key code.
Awaitable assignKey(Session& session, nlohmann::json params) {
  auto webCode = stringParam(params, "webCode");
  if (webCode.size() > kMaxWebCodeBytes) badParams("not a key code");
  const auto modifiers = static_cast<int>(intParam(params, "modifiers", 0, 255));
  auto assigned = keys(session).assignKey(webCode, modifiers);
  if (!assigned) co_return nullptr;
  co_return *assigned;
}

// {labels: {webCode: text}}: the page's keyboard map, where its engine has one. A map is a
// hundred-odd short entries; anything past that is not one.
Awaitable setPageLabels(Session& session, nlohmann::json params) {
  constexpr std::size_t kMaxEntries = 256;
  constexpr std::size_t kMaxLabelBytes = 16;
  const auto& labels = requiredParam(params, "labels");
  if (!labels.is_object() || labels.size() > kMaxEntries) badParams("\"labels\" must be an object of at most 256 keys");
  std::map<std::string, std::string> map;
  for (const auto& [code, text] : labels.items()) {
    if (code.size() > kMaxWebCodeBytes || !text.is_string() ||
        text.get_ref<const std::string&>().size() > kMaxLabelBytes)
      badParams("a label is a short text under a key code");
    map.emplace(code, text.get<std::string>());
  }
  session.setPageLabels(std::move(map));
  co_return nullptr;
}

// `data` is the drag's text under the format "keyCode", whatever another program put there:
// data that is not a function payload is no error, it just changes nothing (false).
Awaitable dropOnCallout(Session& session, nlohmann::json params) {
  auto position = buttonParam(session, params);
  auto data = stringParam(params, "data");
  if (data.size() > kMaxDropDataBytes) co_return false;
  co_return keys(session).dropOnCallout(position, nlohmann::json(std::move(data)));
}

// Both restores need the mouse (its model file holds the defaults): false without one.
Awaitable resetSingleKey(Session& session, nlohmann::json params) {
  auto position = buttonParam(session, params);
  co_return co_await keys(session).restoreDefault(position);
}

Awaitable resetAllMouseKeys(Session& session, nlohmann::json params) {
  noParams(params);
  co_return co_await keys(session).restoreAll();
}

}  // namespace

void addKeysMethods(RpcRouter& router) {
  router.add("keys.state", viewState<ButtonAssignmentViewModel>);
  router.add("keys.setSelKeyIndex", setSelKeyIndex);
  router.add("keys.assignRow", assignRow);
  router.add("keys.keyboardRowOf", keyboardRowOf);
  router.add("keys.setPageLabels", setPageLabels);
  router.add("keys.assignKey", assignKey);
  router.add("keys.dropOnCallout", dropOnCallout);
  router.add("keys.resetSingleKey", resetSingleKey);
  router.add("keys.resetAllMouseKeys", resetAllMouseKeys);
  router.addEvent("keys.changed");
}

}  // namespace kt::server
