// The applications the profiles follow: the rules dialog's adding and removing, and the page
// telling the core that one of its dialogs is open (a switch that follows the window in front
// waits for it).
#include "server/rpc_methods.h"
#include "server/rpc_page.h"
#include "views/focus_follower.h"
#include "views/settings/app_rules_view_model.h"
#include "views/settings/profile_view_model.h"

namespace kt::server {

namespace {

using views::AppRulesViewModel;
using Awaitable = boost::asio::awaitable<nlohmann::json>;

// The page's text, bounded before it reaches the rules (which refuse what is too long).
constexpr std::size_t kMaxAppParamBytes = 1024;

std::size_t position(Session& session, const nlohmann::json& params) {
  auto p = static_cast<std::size_t>(intParam(params, "position", 0, std::numeric_limits<std::int32_t>::max()));
  if (p >= devicePage(session).view<views::ProfileViewModel>().profileCount())
    badParams("there is no profile " + std::to_string(p));
  return p;
}

std::string appParam(const nlohmann::json& params) {
  auto app = stringParam(params, "app");
  if (app.size() > kMaxAppParamBytes) badParams("the application's name is too long");
  return app;
}

Awaitable add(Session& session, nlohmann::json params) {
  if (!params.is_object() || params.size() != 2) badParams("takes {\"position\", \"app\"} only");
  auto& page = devicePage(session);
  if (page.ctx().profile().productName().empty()) throw RpcError(RpcErrorCode::NotConnected, "no mouse is connected");
  auto error = page.view<AppRulesViewModel>().add(position(session, params), appParam(params));
  co_return nlohmann::json{{"error", error ? nlohmann::json(*error) : nlohmann::json(nullptr)}};
}

Awaitable remove(Session& session, nlohmann::json params) {
  if (!params.is_object() || params.size() != 2) badParams("takes {\"position\", \"app\"} only");
  devicePage(session).view<AppRulesViewModel>().remove(position(session, params), appParam(params));
  co_return nullptr;
}

Awaitable dialogOpen(Session& session, nlohmann::json params) {
  if (!params.is_object() || params.size() != 1) badParams("takes {\"open\": true|false} only");
  auto& page = devicePage(session);
  page.setDialogOpen(boolParam(params, "open"));
  if (!page.dialogOpen() && page.follower()) page.follower()->reconsider();
  co_return nullptr;
}

}  // namespace

void addAppsMethods(RpcRouter& router) {
  router.add("apps.state", viewState<AppRulesViewModel>);
  router.add("apps.add", add);
  router.add("apps.remove", remove);
  router.add("apps.dialogOpen", dialogOpen);
  router.addEvent("apps.changed");
}

}  // namespace kt::server
