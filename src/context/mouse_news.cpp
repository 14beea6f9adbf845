/*
 * Hands news about a mouse to the registered listeners and converts it to and from JSON. A piece
 * of news is either a profile switch with its reason or a list of changed settings, and
 * newsFromJson returns one only when every part it reads passes its check. Listeners share one
 * map, under the id that listenToMouseNews returns and stopListeningToMouseNews takes.
 */
#include "context/mouse_news.h"

#include <algorithm>
#include <map>

#include "records/mouse_records.h"

namespace kt::context {

namespace {

// Core thread only, as every page that tells.
std::map<int, std::function<void(const MouseNews&)>>& listeners() {
  static std::map<int, std::function<void(const MouseNews&)>> all;
  return all;
}

// Only counts up, so stopping twice with an old id cannot remove a later listener.
int nextId = 1;

}  // namespace

bool isSwitchReason(const std::string& reason) {
  static const char* const kReasons[] = {"panel", "commandLine", "run", "application", "process", "returned"};
  return std::any_of(std::begin(kReasons), std::end(kReasons), [&](const char* r) { return reason == r; });
}

bool isChangedName(const std::string& name) {
  // The one accepted name that is not a field of MouseConfig.
  if (name == "bindings") return true;
  const auto& fields = device::MouseConfig::fieldNames();
  return std::find(fields.begin(), fields.end(), name) != fields.end();
}

namespace {

// Product and profile names and application identities are all far shorter.
constexpr std::size_t kMaxNewsText = 128;

// Nothing means refused. A missing optional member gives an empty string instead, while a required
// one must be present and not empty. The limit counts bytes: 128 pass, 129 do not.
std::optional<std::string> newsText(const nlohmann::json& json, const char* name, bool required) {
  auto it = json.find(name);
  if (it == json.end()) return required ? std::nullopt : std::optional<std::string>(std::string());
  if (!it->is_string()) return std::nullopt;
  auto text = it->get<std::string>();
  if (text.size() > kMaxNewsText || (required && text.empty())) return std::nullopt;
  // Read as unsigned, so the bytes of UTF-8 letters, 0x80 and up, are not negative and pass the
  // test for control characters.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return std::nullopt;
  return text;
}

}  // namespace

nlohmann::json newsToJson(const MouseNews& news) {
  nlohmann::json out{{"product", news.product}, {"event", news.event}};
  if (news.event == "profile") {
    out["profile"] = news.profile;
    out["reason"] = news.why.reason;
    // Left out when empty; newsFromJson reads the missing member back as empty.
    if (!news.why.app.empty()) out["app"] = news.why.app;
  } else {
    out["changed"] = news.changed;
  }
  return out;
}

std::optional<MouseNews> newsFromJson(const nlohmann::json& json) {
  if (!json.is_object()) return std::nullopt;
  MouseNews news;
  auto product = newsText(json, "product", true);
  auto event = newsText(json, "event", true);
  if (!product || !event) return std::nullopt;
  news.product = *product;
  news.event = *event;
  if (news.event == "profile") {
    auto profile = newsText(json, "profile", true);
    auto reason = newsText(json, "reason", true);
    auto app = newsText(json, "app", false);
    if (!profile || !reason || !app || !isSwitchReason(*reason)) return std::nullopt;
    news.profile = *profile;
    news.why = {*reason, *app};
    return news;
  }
  if (news.event != "settings") return std::nullopt;
  auto changed = json.find("changed");
  // The longest valid list is every field name plus "bindings", since repeats are refused below;
  // checking the size first also bounds those searches.
  if (changed == json.end() || !changed->is_array() || changed->empty() ||
      changed->size() > device::MouseConfig::fieldNames().size() + 1)
    return std::nullopt;
  for (const auto& name : *changed) {
    if (!name.is_string() || !isChangedName(name.get<std::string>())) return std::nullopt;
    if (std::find(news.changed.begin(), news.changed.end(), name.get<std::string>()) != news.changed.end())
      return std::nullopt;
    news.changed.push_back(name.get<std::string>());
  }
  return news;
}

int listenToMouseNews(std::function<void(const MouseNews&)> listener) {
  const int id = nextId++;
  listeners().emplace(id, std::move(listener));
  return id;
}

void stopListeningToMouseNews(int id) { listeners().erase(id); }

void tellMouseNews(const MouseNews& news) {
  // A listener may stop listening while it hears.
  auto copy = listeners();
  // A listener removed during the round is still called from the copy, and one added waits for the
  // next news.
  for (auto& [id, listener] : copy) listener(news);
}

}  // namespace kt::context
