#include "base/console.h"
#include "server/rpc_methods.h"

namespace kt::server {

namespace {

// The shell's arguments, read and checked outside the coroutine.
nlohmann::json trayLanguageArgs(const nlohmann::json& params) {
  if (!params.is_object() || !params.contains("lang") || !params["lang"].is_string()) {
    throw RpcError(RpcErrorCode::InvalidParams, "update_tray_language needs \"lang\" as text");
  }
  return {{"lang", params["lang"]}};
}

// Once the argument is read the command never fails: whatever the shell's handler runs into
// is dropped, and without a shell (--serve) there is simply nothing to update.
boost::asio::awaitable<nlohmann::json> updateTrayLanguage(Session& session, nlohmann::json params) {
  nlohmann::json args = trayLanguageArgs(params);
  if (auto handler = session.server().shellCommandHandler()) {
    try {
      handler("update_tray_language", args);
    } catch (const std::exception& e) {
      logWarn(std::string("update_tray_language: ") + e.what());
    }
  }
  co_return nlohmann::json();
}

}  // namespace

void addShellMethods(RpcRouter& router) { router.add("shell.update_tray_language", updateTrayLanguage); }

}  // namespace kt::server
