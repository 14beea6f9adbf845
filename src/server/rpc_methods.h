// Fills the method table. Each area of the core brings one register function; the server
// calls them all at start.
#pragma once

#include "server/rpc_router.h"

namespace kt::server {

// "registry.devices"
void addRegistryMethods(RpcRouter& router);
// "shell.update_tray_language"
void addShellMethods(RpcRouter& router);

inline void addAllMethods(RpcRouter& router) {
  addRegistryMethods(router);
  addShellMethods(router);
}

}  // namespace kt::server
