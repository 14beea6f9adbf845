// What changed on a mouse through the one road, for whoever tells scripts about it (the
// service's `watch` lines): a profile made the one in use, and why; settings or bindings the
// mouse has answered. Told on the core thread by whichever page made the change, so the
// service hears the panel's, the follower's and the command line's changes alike.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kt::context {

// Why a profile became the one in use: a click in the profile panel ("panel"), `profile
// switch` ("commandLine"), `run --profile` ("run"), a rule naming the application in front
// ("application", with `app`), a rule naming a process that runs ("process", `app` its name),
// or the user's own choice back after one of those ("returned").
struct SwitchReason {
  std::string reason = "panel";
  std::string app;
};

struct MouseNews {
  std::string product;
  std::string event;  // "profile" or "settings"
  std::string profile;
  SwitchReason why;                  // "profile"
  std::vector<std::string> changed;  // "settings": stored settings members, and "bindings"
};

// Every reason a "profile" news may give, and the names a "settings" one may list.
bool isSwitchReason(const std::string& reason);
bool isChangedName(const std::string& name);

// A news as another process of ours hands it to the running program (`profile switch` on the
// command line), and back: only what a news may hold is taken (known event, reason and
// names, short texts without control characters), else nothing.
nlohmann::json newsToJson(const MouseNews& news);
std::optional<MouseNews> newsFromJson(const nlohmann::json& json);

int listenToMouseNews(std::function<void(const MouseNews&)> listener);
void stopListeningToMouseNews(int id);
void tellMouseNews(const MouseNews& news);

}  // namespace kt::context
