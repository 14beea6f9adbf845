// The connected device object's operations for code outside the views (`window.API` of the
// device page): "api.<operation>" on the page's current device object.
#include "server/rpc_methods.h"
#include "server/rpc_page.h"

namespace kt::server {

namespace {

using device::MouseDevice;
using OJson = nlohmann::ordered_json;
using Method = boost::asio::awaitable<nlohmann::json>;

// Bounds the list setMacroData takes; its refusal message spells the number out, so the two must
// change together.
constexpr std::size_t kMacroMemoryBytes = 4096;

// The records' own parsers decide what a record is; their refusals are the caller's fault.
template <class Parse>
auto parseRecord(const char* what, Parse parse) {
  try {
    // The return type is deduced from this return alone. The handlers return nothing and rely on
    // badParams throwing; `what` leads the message, so a refused binding list reads "keys: ...".
    return parse();
  } catch (const device::RecordFormatError& e) {
    badParams(std::string(what) + ": " + e.what());
  } catch (const nlohmann::json::exception& e) { badParams(std::string(what) + ": " + e.what()); }
}

// An absent value passes, since only a present one has a range to keep: 0 and 255 pass, -1 and 256
// are refused.
void checkByte(const device::IntField& value, const char* field) {
  if (value && (*value < 0 || *value > 255)) badParams(std::string("\"") + field + "\" must be from 0 to 255");
}

// A write the mouse did not answer is a failure of the request, never a success: the answer
// names the command and why.
void requireAnswered(const char* operation, const device::CommandResult& result) {
  if (!result)
    throw RpcError(RpcErrorCode::InternalError,
                   std::string(operation) + ": " + device::describeLinkError(result.error()));
}

// A macro upload is many pieces and a commit, so one missing answer fails the whole request. With
// 2 of 10 pieces and the commit unanswered, the text reads "setMacro: 2 of 10 pieces and the
// commit got no answer (...)".
void requireAnswered(const char* operation, const device::MacroUploadResult& result) {
  if (result.allAnswered()) return;
  // The commit's error is preferred. Without one, front() needs at least one failed piece, so a
  // result that is not allAnswered() must hold one or the other.
  const auto& error = result.commitFailure ? *result.commitFailure : result.failedPieces.front().second;
  throw RpcError(RpcErrorCode::InternalError,
                 std::string(operation) + ": " + std::to_string(result.failedPieces.size()) + " of " +
                     std::to_string(result.pieceCount) + " pieces" + (result.commitFailure ? " and the commit" : "") +
                     " got no answer (" + device::describeLinkError(error) + ")");
}

// Reads the bindings in two steps: the parser settles their shape, then checkByte settles the
// range of each byte field.
std::vector<device::MouseKey> keysParam(const nlohmann::json& params) {
  const auto& value = requiredParam(params, "keys");
  auto keys = parseRecord("keys", [&] { return device::mouseKeysFromJson(OJson(value)); });
  for (const auto& key : keys) {
    // The table pairs each field's member pointer with its name, so a field added to kBindingBytes
    // is range-checked here with no further change.
    for (const auto& byte : device::kBindingBytes) checkByte(key.*byte.field, byte.name);
  }
  return keys;
}

Method getConnectMode(Session& session, nlohmann::json params) {
  noParams(params);
  // Nothing is awaited: the mode is what the device object returns at once.
  co_return connectedMouse(session)->getConnectMode();
}

Method getVersionInfo(Session& session, nlohmann::json params) {
  noParams(params);
  auto mouse = connectedMouse(session);
  auto info = co_await mouse->getVersionInfo();
  nlohmann::json out = {{"version", info.version}};
  co_return out;
}

Method getBatteryInfo(Session& session, nlohmann::json params) {
  noParams(params);
  auto mouse = connectedMouse(session);
  auto info = co_await mouse->getBatteryInfo();
  // Null tells the page there is no battery reading, which is an answer and not an error.
  if (!info) co_return nlohmann::json();
  nlohmann::json out = {{"battery_value", info->battery_value}, {"charge_flag", info->charge_flag}};
  co_return out;
}

Method getMouseKeys(Session& session, nlohmann::json params) {
  noParams(params);
  auto mouse = connectedMouse(session);
  auto keys = co_await mouse->getMouseKeys();
  if (!keys) co_return nlohmann::json();
  co_return nlohmann::json(OJson(*keys));
}

// A page's writes take the one road of every write (the device context: the gate, the state,
// the profile, then the mouse) and answer once the mouse has answered, or an error naming
// what got no answer.
boost::asio::awaitable<void> awaitAnswered(context::DeviceContext::Written written) {
  // Only LinkFailed is translated; any other exception from the wait goes on to the caller as it
  // is. `written` is taken by value so that the coroutine holds it while suspended.
  try {
    co_await written->wait();
  } catch (const device::LinkFailed& e) {
    throw RpcError(RpcErrorCode::InternalError, e.operation + ": " + device::describeLinkError(e.error));
  }
}

Method setMouseKeys(Session& session, nlohmann::json params) {
  auto keys = keysParam(params);
  // One binding per button of the model (the catalogue's).
  const auto buttons = devicePage(session).ctx().buttons().size();
  // Only too few bindings are refused. For a model with 6 buttons, 5 are refused while 6 or 8 go
  // on to the write.
  if (keys.size() < buttons)
    badParams("\"keys\" must hold a binding for each of the " + std::to_string(buttons) + " buttons");
  // The returned mouse is not used, because the write goes through the device context; the call
  // stands here for its check, ahead of that write.
  connectedMouse(session);
  co_await awaitAnswered(devicePage(session).ctx().writeBindings(std::move(keys)));
  co_return nlohmann::json();
}

Method resetAllMouseKeys(Session& session, nlohmann::json params) {
  noParams(params);
  auto mouse = connectedMouse(session);
  // This command is awaited on the mouse itself and gives a CommandResult, so requireAnswered
  // makes the error here rather than awaitAnswered.
  requireAnswered("resetAllMouseKeys", co_await mouse->resetAllMouseKeys());
  co_return nlohmann::json();
}

Method setLightMode(Session& session, nlohmann::json params) {
  // The bounds are applied before the cast, so narrowing to int loses nothing.
  auto mode = static_cast<int>(intParam(params, "mode", 0, 255));
  auto mouse = connectedMouse(session);
  requireAnswered("setLightMode", co_await mouse->setLightMode(mode));
  co_return nlohmann::json();
}

Method getMouseConfigInfo(Session& session, nlohmann::json params) {
  noParams(params);
  auto mouse = connectedMouse(session);
  auto config = co_await mouse->getMouseConfigInfo();
  if (!config) co_return nlohmann::json();
  co_return nlohmann::json(OJson(*config));
}

Method setMouseConfigData(Session& session, nlohmann::json params) {
  const auto& value = requiredParam(params, "config");
  // Checked ahead of the parser so that a list or a plain value gets this plain message instead of
  // a conversion error.
  if (!value.is_object()) badParams("\"config\" must be a settings record");
  auto config = parseRecord("config", [&] { return OJson(value).get<device::MouseConfig>(); });
  connectedMouse(session);
  co_await awaitAnswered(devicePage(session).ctx().writeSettings(std::move(config)));
  co_return nlohmann::json();
}

Method loadDefaultConfig(Session& session, nlohmann::json params) {
  noParams(params);
  auto defaults = connectedMouse(session)->loadDefaultConfig();
  // Must come before the record is built, which dereferences `defaults` for every member.
  if (!defaults) co_return nlohmann::json();
  OJson out = {{"keysLayout", kt::recordJson(defaults->keysLayout)},
               {"keys", OJson(defaults->keys)},
               {"config", OJson(defaults->config)},
               {"dpi", kt::recordJson(defaults->dpi)},
               {"dpiConfig", kt::recordJson(defaults->dpiConfig)}};
  co_return nlohmann::json(out);
}

Method setMacro(Session& session, nlohmann::json params) {
  const auto& value = requiredParam(params, "macros");
  auto macros = parseRecord("macros", [&] { return device::macroLibraryFromJson(OJson(value)); });
  // `slot` may be left out and is then 0; when given it must be 0 or 1.
  int slot = paramsObject(params).contains("slot") ? static_cast<int>(intParam(params, "slot", 0, 1)) : 0;
  auto mouse = connectedMouse(session);
  // The two refusals caught below concern the macros themselves and become bad params. The
  // RpcError of an unanswered upload is not caught here and stays an internal error.
  try {
    requireAnswered("setMacro", co_await mouse->uploadMacros(std::move(macros), slot));
  } catch (const device::MacroImageTooLarge& e) { badParams(e.what()); } catch (const device::MacroDelayRefused& e) {
    badParams(e.what());  // before any frame: a pause is never sent wrapped
  }
  co_return nlohmann::json();
}

Method getMacroData(Session& session, nlohmann::json params) {
  noParams(params);
  auto mouse = connectedMouse(session);
  auto read = co_await mouse->getMacroData();
  auto missing = nlohmann::json::array();
  // A partial read still succeeds: the pieces that could not be read are listed by address and
  // length beside the data. With none missing the list is an empty array, not null.
  for (const auto& piece : read.missing) missing.push_back({{"address", piece.address}, {"length", piece.length}});
  nlohmann::json out = {{"data", read.data}, {"missing", std::move(missing)}};
  co_return out;
}

Method setMacroData(Session& session, nlohmann::json params) {
  const auto& value = requiredParam(params, "bytes");
  // The size is checked before any element is read. An empty list passes, 4096 entries pass and
  // 4097 are refused.
  if (!value.is_array() || value.size() > kMacroMemoryBytes)
    badParams("\"bytes\" must be a list of at most 4096 bytes");
  Bytes bytes;
  for (const auto& b : value) {
    // The type test comes first because get() throws on a string, and it also refuses 1.5. The
    // range is tested in 64 bits, before narrowing: 256 is refused here, where the cast to a byte
    // below would turn it into 0.
    if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255)
      badParams("\"bytes\" must hold numbers from 0 to 255");
    bytes.push_back(static_cast<std::uint8_t>(b.get<int>()));
  }
  auto mouse = connectedMouse(session);
  // Null is answered only after this check, so the page can take it to mean that the mouse
  // answered the write.
  requireAnswered("setMacroData", co_await mouse->setMacroData(std::move(bytes)));
  co_return nlohmann::json();
}

Method resetMacroData(Session& session, nlohmann::json params) {
  noParams(params);
  auto mouse = connectedMouse(session);
  requireAnswered("resetMacroData", co_await mouse->resetMacroData());
  co_return nlohmann::json();
}

}  // namespace

// `window.API.<operation>` maps onto "api.<operation>" one to one.
void addApiMethods(RpcRouter& router) {
  // The handlers have internal linkage, so these names are the way to reach them; renaming one
  // breaks the pages that call it. No events are registered here: each operation reports through
  // its own answer.
  router.add("api.getConnectMode", getConnectMode);
  router.add("api.getVersionInfo", getVersionInfo);
  router.add("api.getBatteryInfo", getBatteryInfo);
  router.add("api.getMouseKeys", getMouseKeys);
  router.add("api.setMouseKeys", setMouseKeys);
  router.add("api.resetAllMouseKeys", resetAllMouseKeys);
  router.add("api.setLightMode", setLightMode);
  router.add("api.getMouseConfigInfo", getMouseConfigInfo);
  router.add("api.setMouseConfigData", setMouseConfigData);
  router.add("api.loadDefaultConfig", loadDefaultConfig);
  router.add("api.setMacro", setMacro);
  router.add("api.getMacroData", getMacroData);
  router.add("api.setMacroData", setMacroData);
  router.add("api.resetMacroData", resetMacroData);
}

}  // namespace kt::server
