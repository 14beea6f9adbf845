/*
 * Keeps the sharing state between product names as one JSON record in the key-value store. Nothing
 * is cached: each public method loads the record afresh, and those that change it write it back
 * whole. Loading repairs the outer shape, so the methods can index its three members without
 * checks.
 */
#include "context/share_store.h"

#include <algorithm>

namespace kt::context {

namespace {

// Matches in either order, so the pair ["x","y"] answers for (y, x) too. The size test comes first
// because it makes p[0] and p[1] valid.
bool isPair(const Json& p, const std::string& a, const std::string& b) {
  return p.is_array() && p.size() == 2 && ((p[0] == a && p[1] == b) || (p[0] == b && p[1] == a));
}

bool holds(const Json& p, const std::string& name) {
  return p.is_array() && p.size() == 2 && (p[0] == name || p[1] == name);
}

}  // namespace

Json ShareStore::load() {
  Json j = Json::object();
  // Our own key: a value that is not what we write starts afresh.
  auto text = store_.get(kKey);
  if (text) {
    // With exceptions off, unreadable text gives a discarded value, which is no object, so j stays
    // empty.
    auto parsed = Json::parse(*text, nullptr, false);
    if (parsed.is_object()) j = std::move(parsed);
  }
  for (const char* list : {"pairs", "offered"})
    if (!j.contains(list) || !j[list].is_array()) j[list] = Json::array();
  if (!j.contains("seen") || !j["seen"].is_object()) j["seen"] = Json::object();
  return j;
}

void ShareStore::save(const Json& j) { store_.set(kKey, j.dump()); }

void ShareStore::seen(const std::string& productName, const std::string& model) {
  auto j = load();
  // A reconnect with the same model file costs no write.
  if (j["seen"].value(productName, std::string()) == model) return;
  j["seen"][productName] = model;
  save(j);
}

std::optional<std::string> ShareStore::partnerOf(const std::string& productName) {
  auto j = load();
  for (const auto& p : j["pairs"])
    if (holds(p, productName)) return p[0] == productName ? p[1].get<std::string>() : p[0].get<std::string>();
  return std::nullopt;
}

std::optional<std::string> ShareStore::sameModel(const std::string& productName) {
  auto j = load();
  const auto& seen = j["seen"];
  // Indexing a const Json needs a key that exists, hence the test before seen[productName] is
  // used.
  if (!seen.contains(productName) || !seen[productName].is_string()) return std::nullopt;
  for (const auto& [name, model] : seen.items())
    if (name != productName && model == seen[productName]) return name;
  return std::nullopt;
}

bool ShareStore::offered(const std::string& a, const std::string& b) {
  auto j = load();
  return std::any_of(j["offered"].begin(), j["offered"].end(), [&](const Json& p) { return isPair(p, a, b); });
}

void ShareStore::markOffered(const std::string& a, const std::string& b) {
  if (offered(a, b)) return;
  auto j = load();
  j["offered"].push_back(Json::array({a, b}));
  save(j);
}

void ShareStore::share(const std::string& a, const std::string& b) {
  auto j = load();
  auto& pairs = j["pairs"];
  // Every pair with either name goes first, which keeps a name in one pair at most. With ["x","y"]
  // stored, share(y, z) leaves only ["y","z"], and x has no partner.
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [&](const Json& p) { return holds(p, a) || holds(p, b); }),
              pairs.end());
  pairs.push_back(Json::array({a, b}));
  save(j);
}

// One entry serves both names, so the partner stops sharing too. The offered list is untouched, so
// joinSharing does not offer the pair again.
void ShareStore::stop(const std::string& productName) {
  auto j = load();
  auto& pairs = j["pairs"];
  pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [&](const Json& p) { return holds(p, productName); }),
              pairs.end());
  save(j);
}

}  // namespace kt::context
