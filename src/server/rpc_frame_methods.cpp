#include "server/rpc_methods.h"
#include "server/rpc_page.h"
#include "views/frame/frame_view_model.h"
#include "views/settings/profile_view_model.h"

namespace kt::server {

namespace {

// The device page opens: a fresh page state with its own device context, connected in the
// background. The answer carries the context and the frame as they start; their changes
// follow as "ctx.changed" and "frame.changed".
boost::asio::awaitable<nlohmann::json> openFrame(Session& session, nlohmann::json params) {
  std::string productName;
  if (paramsObject(params).contains("productName")) productName = stringParam(params, "productName");
  auto& page = session.openDevicePage();
  // The profile view keeps profileIndex on the profile the stored list marks active; it must
  // be there before the connect sequence stores what the mouse holds.
  page.view<views::ProfileViewModel>();
  auto& frame = page.view<views::FrameViewModel>();
  frame.open(std::move(productName));
  nlohmann::ordered_json result = {{"ctx", page.ctx().toJson()}, {"frame", frame.snapshot()}};
  co_return nlohmann::json(result);
}

// The frame says what the page is, a mouse that cannot be opened included.
boost::asio::awaitable<nlohmann::json> frameState(Session& session, nlohmann::json params) {
  noParams(params);
  co_return nlohmann::json(openedDevicePage(session).view<views::FrameViewModel>().snapshot());
}

}  // namespace

void addFrameMethods(RpcRouter& router) {
  router.add("frame.open", openFrame);
  router.add("frame.state", frameState);
  router.addEvent("frame.changed");
  // The device went away: the page goes back to the home screen.
  router.addEvent("frame.leave");
}

}  // namespace kt::server
