#include "base/console.h"
#include "server/rpc_methods.h"
#include "server/rpc_page.h"

namespace kt::server {

// Once the arguments are read a shell command never fails: whatever the shell's handler runs
// into is dropped, and without a shell (--serve) there is simply nothing to update.
void runShellCommand(ServerContext& server, const std::string& name, const nlohmann::json& args) {
  auto handler = server.shellCommandHandler();
  if (!handler) return;
  try {
    handler(name, args);
  } catch (const std::exception& e) { logWarn(name + ": " + e.what()); }
}

namespace {

boost::asio::awaitable<nlohmann::json> updateTrayLanguage(Session& session, nlohmann::json params) {
  if (!params.is_object() || !params.contains("lang") || !params["lang"].is_string()) {
    throw RpcError(RpcErrorCode::InvalidParams, "update_tray_language needs \"lang\" as text");
  }
  nlohmann::json args = {{"lang", params["lang"]}};
  runShellCommand(session.server(), "update_tray_language", args);
  co_return nlohmann::json();
}

}  // namespace

void addShellMethods(RpcRouter& router) { router.add("shell.update_tray_language", updateTrayLanguage); }

}  // namespace kt::server
