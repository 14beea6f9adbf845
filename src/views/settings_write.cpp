#include "views/settings_write.h"

#include <boost/asio/co_spawn.hpp>

#include "base/console.h"

namespace kt::views {

void applyMouseConfig(DevicePage& page, const device::MouseConfig& config) {
  auto& ctx = page.ctx();
  auto mouse = ctx.connectedMouse();
  if (!mouse) {
    page.sink().console("connectedMouse is null, updateMouseConfigData skipped.");
    return;
  }
  ctx.setMouseConfigInfo(config);
  ctx.profile().updateMouseConfig(static_cast<std::size_t>(std::max(ctx.state().profileIndex, 0)),
                                  context::Json(config));
  // Spawned writes start in the order they were spawned, so the queue sees them in order.
  // The handler holds the device object until the write is done.
  boost::asio::co_spawn(page.io(), mouse->setMouseConfigData(config), [mouse](std::exception_ptr error) {
    if (!error) return;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      logError(std::string("sending the settings failed: ") + e.what());
    }
  });
}

}  // namespace kt::views
