// The profile panel's methods: switching, the dialogs' actions and checks, the profile file.
#include "server/rpc_methods.h"
#include "server/rpc_page.h"
#include "views/settings/profile_view_model.h"

namespace kt::server {

namespace {

using views::ProfileViewModel;
using Awaitable = boost::asio::awaitable<nlohmann::json>;

ProfileViewModel& panel(Session& session) { return devicePage(session).view<ProfileViewModel>(); }

// Positions are checked against the list of the moment: a page that is behind gets an error
// answer, and nothing changes.
std::size_t position(Session& session, const nlohmann::json& params) {
  // The lower bound of 0 matters for the cast: -1 would turn into a huge std::size_t. With three
  // profiles, 0 to 2 pass and 3 is refused.
  auto p = static_cast<std::size_t>(intParam(params, "position", 0, std::numeric_limits<std::int32_t>::max()));
  if (p >= panel(session).profileCount()) badParams("there is no profile " + std::to_string(p));
  return p;
}

// The onboard configuration keeps its name and its place.
std::size_t userPosition(Session& session, const nlohmann::json& params) {
  auto p = position(session, params);
  if (p == 0) badParams("the onboard configuration cannot be renamed or deleted");
  return p;
}

// A refused name is an ordinary result, not an RPC error: {"error": "..."} carries the text and
// {"error": null} means there was no objection.
nlohmann::json nameCheck(const std::optional<std::string>& error) {
  return {{"error", error ? nlohmann::json(*error) : nlohmann::json(nullptr)}};
}

Awaitable switchProfile(Session& session, nlohmann::json params) {
  panel(session).switchProfile(position(session, params));
  co_return nullptr;
}

Awaitable checkCreateName(Session& session, nlohmann::json params) {
  co_return nameCheck(panel(session).checkCreateName(stringParam(params, "name")));
}

Awaitable createProfile(Session& session, nlohmann::json params) {
  co_return nameCheck(panel(session).createProfile(stringParam(params, "name")));
}

Awaitable checkRenameName(Session& session, nlohmann::json params) {
  // The position is settled before the name is read, so a request with both wrong reports the
  // position.
  auto p = userPosition(session, params);
  co_return nameCheck(panel(session).checkRenameName(p, stringParam(params, "name")));
}

Awaitable renameProfile(Session& session, nlohmann::json params) {
  auto p = userPosition(session, params);
  co_return nameCheck(panel(session).renameProfile(p, stringParam(params, "name")));
}

Awaitable requestDelete(Session& session, nlohmann::json params) {
  auto p = userPosition(session, params);
  co_return nlohmann::json{{"confirm", panel(session).requestDelete(p)}};
}

Awaitable delProfile(Session& session, nlohmann::json params) {
  // Checks the position afresh and does not rely on an earlier requestDelete, since the list may
  // have become shorter between the two requests.
  panel(session).delProfile(userPosition(session, params));
  co_return nullptr;
}

Awaitable exportProfile(Session& session, nlohmann::json params) {
  // Uses position and not userPosition, so 0, the onboard configuration, is accepted here.
  auto file = panel(session).exportProfile(position(session, params));
  co_return nlohmann::json{{"fileName", file.fileName}, {"text", file.text}, {"mediaType", file.mediaType}};
}

Awaitable importProfile(Session& session, nlohmann::json params) {
  // intParam's default upper bound is that of a 32-bit number, so a wider one is given. It stays
  // below the 64-bit maximum because intParam computes max + 1 for an unsigned value that is too
  // large, and that sum would overflow at the maximum itself.
  auto size = intParam(params, "size", 0, std::numeric_limits<std::int64_t>::max() / 2);
  auto text = stringParam(params, "text");
  bool first = boolParam(params, "first");
  bool final = boolParam(params, "final");
  // All four params are read before this call, so a part with, say, a missing "final" is refused
  // without reaching the view model.
  panel(session).importPart(size, text, first, final);
  co_return nullptr;
}

}  // namespace

void addProfileMethods(RpcRouter& router) {
  router.add("profile.state", viewState<ProfileViewModel>);
  router.add("profile.switchProfile", switchProfile);
  router.add("profile.checkCreateName", checkCreateName);
  router.add("profile.createProfile", createProfile);
  router.add("profile.checkRenameName", checkRenameName);
  router.add("profile.renameProfile", renameProfile);
  router.add("profile.requestDelete", requestDelete);
  router.add("profile.delProfile", delProfile);
  router.add("profile.exportProfile", exportProfile);
  router.add("profile.importProfile", importProfile);
  router.addEvent("profile.changed");
}

}  // namespace kt::server
