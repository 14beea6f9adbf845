// Fills the method table. Each area of the core brings one register function that adds its
// methods ("<area>.<operation>") and declares its events ("<area>.changed" ...); the server
// calls them all at start.
#pragma once

#include "server/rpc_router.h"

namespace kt::server {

void addRegistryMethods(RpcRouter& router);
void addShellMethods(RpcRouter& router);
void addHomeMethods(RpcRouter& router);
void addChooserMethods(RpcRouter& router);
void addFrameMethods(RpcRouter& router);
void addCtxMethods(RpcRouter& router);
void addSettingsMethods(RpcRouter& router);
void addHistoryMethods(RpcRouter& router);
void addOverwriteMethods(RpcRouter& router);
void addShareMethods(RpcRouter& router);
void addI18nMethods(RpcRouter& router);
void addApiMethods(RpcRouter& router);
void addDpiMethods(RpcRouter& router);
void addPerfMethods(RpcRouter& router);
void addProfileMethods(RpcRouter& router);
void addAppsMethods(RpcRouter& router);
void addKeysMethods(RpcRouter& router);
void addMacroMethods(RpcRouter& router);

// Runs a command of the native shell; never fails (nothing happens without a shell).
void runShellCommand(ServerContext& server, const std::string& name, const nlohmann::json& args);

inline void addAllMethods(RpcRouter& router) {
  addSessionEvents(router);
  addRegistryMethods(router);
  addShellMethods(router);
  addHomeMethods(router);
  addChooserMethods(router);
  addFrameMethods(router);
  addCtxMethods(router);
  addSettingsMethods(router);
  addHistoryMethods(router);
  addOverwriteMethods(router);
  addShareMethods(router);
  addI18nMethods(router);
  addApiMethods(router);
  addDpiMethods(router);
  addPerfMethods(router);
  addProfileMethods(router);
  addAppsMethods(router);
  addKeysMethods(router);
  addMacroMethods(router);
}

}  // namespace kt::server
