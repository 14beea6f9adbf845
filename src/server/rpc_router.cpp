#include "server/rpc_router.h"

#include "base/console.h"
#include "base/json_input.h"

namespace kt::server {

namespace {

struct ParsedRequest {
  nlohmann::json id;
  const RpcMethod* method = nullptr;
  nlohmann::json params;
  std::string error;  // set when the message cannot be run
  int errorCode = 0;
};

// Keeps the members of the top-level object whose values are plain (no object or array).
bool topLevelOnly(int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
  using Event = nlohmann::json::parse_event_t;
  if (event == Event::object_start || event == Event::array_start) return depth == 0;
  return depth <= 1;
}

// Everything that can be said about a message before running it, outside the coroutine so
// that no braced list ends up inside a co_await.
ParsedRequest parseRequest(const std::string& text, const std::map<std::string, RpcMethod, std::less<>>& methods) {
  ParsedRequest request;
  const auto problem = jsonTextProblem(text);
  if (problem == JsonTextProblem::Nul) {
    request.errorCode = RpcErrorCode::ParseError;
    request.error = "the message is not valid JSON";
    return request;
  }
  // A message that nests too deep is read only for its id and method, which are on its top
  // level: nothing below is built (a megabyte of brackets would cost the loop a tree of half a
  // million arrays). Its params never reach a method (the conversions there recurse per level).
  auto message = problem == JsonTextProblem::TooDeep ? nlohmann::json::parse(text, topLevelOnly, false)
                                                     : nlohmann::json::parse(text, nullptr, false);
  if (message.is_discarded()) {
    request.errorCode = RpcErrorCode::ParseError;
    request.error = "the message is not valid JSON";
    return request;
  }
  if (!message.is_object()) {
    request.errorCode = RpcErrorCode::InvalidRequest;
    request.error = "a request is a JSON object with \"id\", \"method\" and \"params\"";
    return request;
  }
  if (auto id = message.find("id"); id != message.end() && (id->is_number() || id->is_string())) request.id = *id;
  auto method = message.find("method");
  if (request.id.is_null() || method == message.end() || !method->is_string()) {
    request.errorCode = RpcErrorCode::InvalidRequest;
    request.error = "a request needs an \"id\" (number or text) and a \"method\" (text)";
    return request;
  }
  auto found = methods.find(method->get<std::string>());
  if (found == methods.end()) {
    request.errorCode = RpcErrorCode::MethodNotFound;
    request.error = "unknown method \"" + method->get<std::string>() + "\"";
    return request;
  }
  if (problem == JsonTextProblem::TooDeep) {
    request.errorCode = RpcErrorCode::InvalidParams;
    request.error = "a message may nest at most " + std::to_string(kMaxJsonNesting) + " levels";
    return request;
  }
  auto params = message.find("params");
  if (params == message.end() || params->is_null()) {
    request.params = nlohmann::json::object();
  } else if (params->is_object() || params->is_array()) {
    request.params = std::move(*params);
  } else {
    request.errorCode = RpcErrorCode::InvalidParams;
    request.error = "\"params\" must be an object or an array";
    return request;
  }
  request.method = &found->second;
  return request;
}

std::string resultAnswer(const nlohmann::json& id, nlohmann::json result) {
  nlohmann::json answer = {{"id", id}, {"result", std::move(result)}};
  return toWire(answer);
}

}  // namespace

void RpcRouter::add(std::string name, RpcMethod method) { methods_[std::move(name)] = std::move(method); }

bool RpcRouter::has(std::string_view name) const { return methods_.find(name) != methods_.end(); }

void RpcRouter::addEvent(std::string name) { events_.insert(std::move(name)); }

std::vector<std::string> RpcRouter::methodNames() const {
  std::vector<std::string> names;
  for (const auto& [name, method] : methods_) names.push_back(name);
  return names;
}

std::vector<std::string> RpcRouter::eventNames() const { return {events_.begin(), events_.end()}; }

std::string RpcRouter::errorAnswer(const nlohmann::json& id, int code, std::string_view message) {
  nlohmann::json answer = {{"id", id}, {"error", {{"code", code}, {"message", message}}}};
  return toWire(answer);
}

boost::asio::awaitable<std::string> RpcRouter::dispatch(Session& session, std::string text) const {
  ParsedRequest request = parseRequest(text, methods_);
  if (!request.method) co_return errorAnswer(request.id, request.errorCode, request.error);

  int code = 0;
  std::string error;
  try {
    nlohmann::json result = co_await (*request.method)(session, std::move(request.params));
    co_return resultAnswer(request.id, std::move(result));
  } catch (const RpcError& e) {
    code = e.code;
    error = e.what();
  } catch (const std::invalid_argument& e) {
    // What the core's own rules refuse about a request's values.
    code = RpcErrorCode::InvalidParams;
    error = e.what();
  } catch (const nlohmann::json::exception& e) {
    // Methods read their params with the JSON library's checked accessors.
    code = RpcErrorCode::InvalidParams;
    error = std::string("invalid params: ") + e.what();
  } catch (const std::exception& e) {
    code = RpcErrorCode::InternalError;
    error = e.what();
    logError("RPC method failed: " + error);
  }
  co_return errorAnswer(request.id, code, error);
}

}  // namespace kt::server
