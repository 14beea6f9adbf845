// What an area's RPC methods need to reach their page and read their params. Methods check
// every param before changing anything: a bad request gets an error answer and no change.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "server/rpc_router.h"
#include "server/session.h"
#include "views/device_page.h"

namespace kt::server {

// The session's device page, whatever its mouse; throws RpcError (NoDevicePage) when the
// page has not opened it with "frame.open". Only the frame's own methods use it.
inline views::DevicePage& openedDevicePage(Session& session) {
  auto* page = session.devicePage();
  if (!page)
    throw RpcError(RpcErrorCode::NoDevicePage, "no device page is open in this session (call \"frame.open\" first)");
  return *page;
}

// The session's device page for the views' requests. While this user may not open its mouse
// every request is refused (RpcError NotConnected): nothing was read from the mouse, so
// nothing is shown or changed as if it had been.
inline views::DevicePage& devicePage(Session& session) {
  auto& page = openedDevicePage(session);
  if (const auto& node = page.ctx().accessDenied())
    throw RpcError(RpcErrorCode::NotConnected, "this user may not open the mouse's device node " + *node +
                                                   ": nothing can be read from it or written to it");
  return page;
}

// The page's connected device object; throws RpcError (NotConnected) without one.
inline std::shared_ptr<device::MouseDevice> connectedMouse(Session& session) {
  auto mouse = devicePage(session).ctx().connectedMouse();
  if (!mouse) throw RpcError(RpcErrorCode::NotConnected, "no mouse is connected");
  return mouse;
}

[[noreturn]] inline void badParams(const std::string& message) { throw RpcError(RpcErrorCode::InvalidParams, message); }

// The params as an object (they may also arrive as an array, which no method here takes).
inline const nlohmann::json& paramsObject(const nlohmann::json& params) {
  if (!params.is_object()) badParams("params must be an object");
  return params;
}

inline const nlohmann::json& requiredParam(const nlohmann::json& params, std::string_view name) {
  const auto& object = paramsObject(params);
  auto found = object.find(name);
  if (found == object.end()) badParams("missing param \"" + std::string(name) + "\"");
  return *found;
}

inline std::string stringParam(const nlohmann::json& params, std::string_view name) {
  const auto& value = requiredParam(params, name);
  if (!value.is_string()) badParams("\"" + std::string(name) + "\" must be text");
  return value.get<std::string>();
}

inline bool boolParam(const nlohmann::json& params, std::string_view name) {
  const auto& value = requiredParam(params, name);
  if (!value.is_boolean()) badParams("\"" + std::string(name) + "\" must be true or false");
  return value.get<bool>();
}

// A whole number within [min, max]; 3.0 counts as 3, 3.5 does not.
inline std::int64_t intParam(const nlohmann::json& params, std::string_view name,
                             std::int64_t min = std::numeric_limits<std::int32_t>::min(),
                             std::int64_t max = std::numeric_limits<std::int32_t>::max()) {
  const auto& value = requiredParam(params, name);
  std::int64_t number = 0;
  if (value.is_number_integer()) {
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) number = max + 1;
    else number = value.get<std::int64_t>();
  } else if (value.is_number_float()) {
    double d = value.get<double>();
    if (!(d >= static_cast<double>(min) && d <= static_cast<double>(max)) ||
        d != static_cast<double>(static_cast<std::int64_t>(d)))
      badParams("\"" + std::string(name) + "\" must be a whole number from " + std::to_string(min) + " to " +
                std::to_string(max));
    number = static_cast<std::int64_t>(d);
  } else {
    badParams("\"" + std::string(name) + "\" must be a number");
  }
  if (number < min || number > max)
    badParams("\"" + std::string(name) + "\" must be a whole number from " + std::to_string(min) + " to " +
              std::to_string(max));
  return number;
}

inline std::vector<std::string> stringListParam(const nlohmann::json& params, std::string_view name) {
  const auto& value = requiredParam(params, name);
  if (!value.is_array()) badParams("\"" + std::string(name) + "\" must be a list of texts");
  std::vector<std::string> out;
  for (const auto& item : value) {
    if (!item.is_string()) badParams("\"" + std::string(name) + "\" must be a list of texts");
    out.push_back(item.get<std::string>());
  }
  return out;
}

// Methods that take nothing still refuse params they would silently ignore.
inline void noParams(const nlohmann::json& params) {
  if (!(params.is_object() || params.is_array()) || !params.empty()) badParams("this method takes no params");
}

// The "<area>.state" method of a view of the device page: its whole described state.
template <class View>
boost::asio::awaitable<nlohmann::json> viewState(Session& session, nlohmann::json params) {
  noParams(params);
  co_return nlohmann::json(devicePage(session).view<View>().snapshot());
}

}  // namespace kt::server
