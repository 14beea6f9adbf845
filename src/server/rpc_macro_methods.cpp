// The macro editor's and the macro library's methods: the working macro of an open dialog
// (hand editing, recording), the list (assigning, deleting) and the dialogs' steps.
#include <stdexcept>

#include "keys/key_layout.h"
#include "server/rpc_methods.h"
#include "server/rpc_page.h"
#include "views/keys/macro_editor_view_model.h"
#include "views/keys/macro_library_view_model.h"

namespace kt::server {

namespace {

using views::MacroEditorViewModel;
using views::MacroLibraryViewModel;
using Awaitable = boost::asio::awaitable<nlohmann::json>;
using Handler = Awaitable (*)(Session&, nlohmann::json);

// Longer texts than any field of these views can hold are refused before they reach a rule.
constexpr std::size_t kMaxTextBytes = 256;

MacroEditorViewModel& editor(Session& session) { return devicePage(session).view<MacroEditorViewModel>(); }
MacroLibraryViewModel& library(Session& session) { return devicePage(session).view<MacroLibraryViewModel>(); }

std::string textParam(const nlohmann::json& params, std::string_view name) {
  auto text = stringParam(params, name);
  if (text.size() > kMaxTextBytes) badParams("\"" + std::string(name) + "\" is too long");
  return text;
}

double timeParam(const nlohmann::json& params) {
  const auto& value = requiredParam(params, "time");
  if (!value.is_number()) badParams("\"time\" must be a number of milliseconds");
  return value.get<double>();
}

std::size_t positionParam(const nlohmann::json& params) {
  return static_cast<std::size_t>(intParam(params, "position", 0, std::numeric_limits<std::int32_t>::max()));
}

// A model refuses an operation that does not fit its state (no dialog open, recording, a step
// already passed) with std::logic_error: for the page that is a request out of place, answered
// as such rather than as a failure of the core. Values out of place stay bad params.
template <Handler handler>
Awaitable guarded(Session& session, nlohmann::json params) {
  try {
    co_return co_await handler(session, std::move(params));
  } catch (const std::invalid_argument&) { throw; } catch (const std::out_of_range&) {
    throw;
  } catch (const std::logic_error& e) { throw RpcError(RpcErrorCode::InvalidRequest, e.what()); }
}

// ---- the editor

Awaitable setType(Session& session, nlohmann::json params) {
  editor(session).setType(static_cast<int>(intParam(params, "mode", -1, 255)));
  co_return nullptr;
}

Awaitable setStandardDelay(Session& session, nlohmann::json params) {
  editor(session).setStandardDelay(textParam(params, "text"));
  co_return nullptr;
}

Awaitable setStandardDelayOn(Session& session, nlohmann::json params) {
  editor(session).setStandardDelayOn(boolParam(params, "on"));
  co_return nullptr;
}

Awaitable toggleDirection(Session& session, nlohmann::json params) {
  editor(session).toggleDirection(textParam(params, "id"));
  co_return nullptr;
}

// {id, webCode, modifiers?: [webCode]}: the modifiers held with the key.
Awaitable setKey(Session& session, nlohmann::json params) {
  auto id = textParam(params, "id");
  std::vector<std::string> modifiers;
  if (params.is_object() && params.contains("modifiers")) {
    const auto& held = params["modifiers"];
    if (!held.is_array() || held.size() > 8) badParams("\"modifiers\" must be a list of at most 8 key codes");
    for (const auto& m : held) {
      if (!m.is_string()) badParams("\"modifiers\" must be key codes");
      modifiers.push_back(m.get<std::string>());
    }
  }
  editor(session).setKey(id, textParam(params, "webCode"), modifiers);
  co_return nullptr;
}

// {id, text}: the key events that type the text under the user's layout, after event `id`
// ("" for the start): {"inserted": count}, or {"untypeable": character} for the first character
// the layout cannot type, with nothing inserted.
Awaitable insertText(Session& session, nlohmann::json params) {
  auto id = textParam(params, "id");
  auto text = textParam(params, "text");
  nlohmann::json result;
  try {
    result = {{"inserted", editor(session).insertText(id, text)}};
  } catch (const keys::UntypeableCharacter& e) {
    result = {{"untypeable", e.character}};
  } catch (const keys::KeyLayoutError& e) { badParams(e.what()); }
  co_return result;
}

Awaitable setMouseButton(Session& session, nlohmann::json params) {
  auto id = textParam(params, "id");
  editor(session).setMouseButton(id, static_cast<int>(intParam(params, "button", 0, 4)));
  co_return nullptr;
}

Awaitable setDelay(Session& session, nlohmann::json params) {
  auto id = textParam(params, "id");
  editor(session).setDelay(id, textParam(params, "text"));
  co_return nullptr;
}

Awaitable insert(Session& session, nlohmann::json params) {
  auto id = textParam(params, "id");
  auto where = textParam(params, "where");
  auto kind = textParam(params, "kind");
  co_return nlohmann::json{{"id", editor(session).insert(id, where, kind)}};
}

Awaitable remove(Session& session, nlohmann::json params) {
  editor(session).remove(textParam(params, "id"));
  co_return nullptr;
}

Awaitable move(Session& session, nlohmann::json params) {
  auto id = textParam(params, "id");
  editor(session).move(id, textParam(params, "targetId"));
  co_return nullptr;
}

Awaitable startRecording(Session& session, nlohmann::json params) {
  editor(session).startRecording(timeParam(params));
  co_return nullptr;
}

Awaitable stopRecording(Session& session, nlohmann::json params) {
  noParams(params);
  editor(session).stopRecording();
  co_return nullptr;
}

// Key and mouse button events the page captured, oldest first: {inputs: [{kind "key", down,
// repeat, code, key, time} or {kind "mouse", down, button, time}, ...]}. The page sends what
// one burst of input gave in one call, so that the editor's list goes out once per burst
// rather than once per event. A call whose inputs cannot all be read records none of them.
// Answers how many were recorded (repeats are not).
constexpr std::size_t kMaxInputsPerCall = 4096;

views::RecordedInput recordedInput(const nlohmann::json& params) {
  if (!params.is_object()) badParams("each input must be an object");
  views::RecordedInput input;
  auto kind = textParam(params, "kind");
  if (kind != "key" && kind != "mouse") badParams("\"kind\" must be \"key\" or \"mouse\"");
  input.mouse = kind == "mouse";
  input.down = boolParam(params, "down");
  input.time = timeParam(params);
  if (input.mouse) {
    input.button = static_cast<int>(intParam(params, "button", 0, 4));
  } else {
    input.repeat = boolParam(params, "repeat");
    input.code = textParam(params, "code");
    input.key = textParam(params, "key");
  }
  return input;
}

Awaitable record(Session& session, nlohmann::json params) {
  const auto& list = requiredParam(params, "inputs");
  if (!list.is_array() || list.empty() || list.size() > kMaxInputsPerCall)
    badParams("\"inputs\" must be a list of 1 to " + std::to_string(kMaxInputsPerCall) + " inputs");
  std::vector<views::RecordedInput> inputs;
  inputs.reserve(list.size());
  for (const auto& item : list) inputs.push_back(recordedInput(item));
  const auto recorded = editor(session).record(inputs);
  co_return nlohmann::json{{"recorded", recorded}};
}

// ---- the library

Awaitable assign(Session& session, nlohmann::json params) {
  // A named local: g++ 12 cannot build a braced list around a co_await.
  const bool assigned = co_await library(session).assign(positionParam(params));
  co_return nlohmann::json{{"assigned", assigned}};
}

Awaitable deleteMacro(Session& session, nlohmann::json params) {
  co_await library(session).deleteMacro(positionParam(params));
  co_return nullptr;
}

Awaitable openCreate(Session& session, nlohmann::json params) {
  noParams(params);
  library(session).openCreate();
  co_return nullptr;
}

Awaitable openEdit(Session& session, nlohmann::json params) {
  library(session).openEdit(positionParam(params));
  co_return nullptr;
}

Awaitable nameMacro(Session& session, nlohmann::json params) {
  library(session).nameMacro(textParam(params, "name"));
  co_return nullptr;
}

Awaitable chooseMode(Session& session, nlohmann::json params) {
  library(session).chooseMode(static_cast<int>(intParam(params, "mode", -1, 255)));
  co_return nullptr;
}

Awaitable checkName(Session& session, nlohmann::json params) {
  co_return nlohmann::json{{"taken", library(session).checkName(textParam(params, "name"))}};
}

Awaitable rename(Session& session, nlohmann::json params) {
  library(session).rename(textParam(params, "name"));
  co_return nullptr;
}

Awaitable save(Session& session, nlohmann::json params) {
  noParams(params);
  co_return nlohmann::json{{"saved", library(session).save()}};
}

Awaitable resetEvents(Session& session, nlohmann::json params) {
  noParams(params);
  library(session).resetEvents();
  co_return nullptr;
}

template <void (MacroLibraryViewModel::*operation)()>
Awaitable dialogAction(Session& session, nlohmann::json params) {
  noParams(params);
  (library(session).*operation)();
  co_return nullptr;
}

}  // namespace

void addMacroMethods(RpcRouter& router) {
  router.add("macroEditor.state", viewState<views::MacroEditorViewModel>);
  router.add("macroEditor.setType", guarded<setType>);
  router.add("macroEditor.setStandardDelay", guarded<setStandardDelay>);
  router.add("macroEditor.setStandardDelayOn", guarded<setStandardDelayOn>);
  router.add("macroEditor.toggleDirection", guarded<toggleDirection>);
  router.add("macroEditor.setKey", guarded<setKey>);
  router.add("macroEditor.insertText", guarded<insertText>);
  router.add("macroEditor.setMouseButton", guarded<setMouseButton>);
  router.add("macroEditor.setDelay", guarded<setDelay>);
  router.add("macroEditor.insert", guarded<insert>);
  router.add("macroEditor.remove", guarded<remove>);
  router.add("macroEditor.move", guarded<move>);
  router.add("macroEditor.startRecording", guarded<startRecording>);
  router.add("macroEditor.stopRecording", guarded<stopRecording>);
  router.add("macroEditor.record", guarded<record>);
  router.addEvent("macroEditor.changed");

  router.add("macroLibrary.state", viewState<views::MacroLibraryViewModel>);
  router.add("macroLibrary.assign", guarded<assign>);
  router.add("macroLibrary.deleteMacro", guarded<deleteMacro>);
  router.add("macroLibrary.openCreate", guarded<openCreate>);
  router.add("macroLibrary.openEdit", guarded<openEdit>);
  router.add("macroLibrary.nameMacro", guarded<nameMacro>);
  router.add("macroLibrary.chooseMode", guarded<chooseMode>);
  router.add("macroLibrary.checkName", guarded<checkName>);
  router.add("macroLibrary.rename", guarded<rename>);
  router.add("macroLibrary.save", guarded<save>);
  router.add("macroLibrary.resetEvents", guarded<resetEvents>);
  router.add("macroLibrary.exit", guarded<dialogAction<&MacroLibraryViewModel::exit>>);
  router.add("macroLibrary.saveExit", guarded<dialogAction<&MacroLibraryViewModel::saveExit>>);
  router.add("macroLibrary.directExit", guarded<dialogAction<&MacroLibraryViewModel::directExit>>);
  router.add("macroLibrary.cancelExit", guarded<dialogAction<&MacroLibraryViewModel::cancelExit>>);
  router.addEvent("macroLibrary.changed");
}

}  // namespace kt::server
