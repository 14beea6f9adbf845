/*
 * Keeps the application rules as one JSON text in the key-value store and finds the profile that a
 * window's or process's identity selects. No table is held between calls: queries and changes
 * alike start with read(), which parses and filters the stored text, and a change ends with
 * write(), which stores the whole table again. Tables from read() hold no product or profile
 * without applications, and any() and anyAtAll() build on that.
 */
#include "context/app_rules.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/console.h"
#include "base/json_input.h"

namespace kt::context {

namespace {

// Cuts spaces and tabs only; text of nothing else gives an empty string. A newline stays and is
// refused later as a control character.
std::string trimmed(std::string text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::string> processOfRule(std::string_view identity) {
  // The length test comes first because std::equal reads as many characters from identity as the
  // prefix has. Only identity is lowered, so the prefix constant must stay in lower case:
  // "Process:Dota2" gives "Dota2".
  if (identity.size() < kProcessRulePrefix.size() ||
      !std::equal(kProcessRulePrefix.begin(), kProcessRulePrefix.end(), identity.begin(),
                  [](char x, char y) { return x == lowerAscii(y); }))
    return std::nullopt;
  return std::string(identity.substr(kProcessRulePrefix.size()));
}

AppProblem appIdentityProblem(std::string_view identity) {
  // A bare "process:" yields an empty name and counts as empty; a window's identity yields
  // nullopt, which is unequal to "".
  if (identity.empty() || processOfRule(identity) == "") return AppProblem::Empty;
  // The prefix counts towards the limit: its 8 bytes leave 120 for a process name.
  if (identity.size() > kMaxAppIdentityBytes) return AppProblem::TooLong;
  // Unsigned, since bytes from 0x80 up may be negative as plain char and would then fall below
  // 0x20.
  for (unsigned char c : identity)
    if (c < 0x20 || c == 0x7f) return AppProblem::ControlChars;
  return AppProblem::None;
}

bool sameApp(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// The value is ours, but a damaged or hand-edited one must not stop the program: what is not
// a table of lists of valid identities is left out (and logged), never thrown.
AppRules::Table AppRules::read() {
  Table table;
  std::optional<std::string> text;
  try {
    text = store_.get(kAppRulesKey);
  } catch (const KvStoreError& e) {
    logWarn(std::string("the application rules could not be read: ") + e.what());
    return table;
  }
  if (!text || text->empty()) return table;
  auto json = parseOutsideJson<nlohmann::json>(*text);
  if (!json.is_object()) {
    logWarn("the stored application rules are not a table; they are left unused");
    return table;
  }
  for (const auto& [product, profiles] : json.items()) {
    if (!profiles.is_object()) continue;
    for (const auto& [profile, apps] : profiles.items()) {
      if (!apps.is_array()) continue;
      // Makes the entry before its applications are checked; the erasures below take it out again
      // when none was valid.
      auto& list = table[product][profile];
      for (const auto& app : apps)
        if (app.is_string() && appIdentityProblem(app.get<std::string>()) == AppProblem::None &&
            list.size() < kMaxAppsPerProfile)
          list.push_back(app.get<std::string>());
      if (list.empty()) table[product].erase(profile);
    }
    if (table[product].empty()) table.erase(product);
  }
  return table;
}

void AppRules::write(const Table& table) {
  // Starting from an object makes an empty table store as {}, which read() accepts; a null would
  // be logged as not a table.
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [product, profiles] : table)
    for (const auto& [profile, apps] : profiles)
      if (!apps.empty()) json[product][profile] = apps;
  // Identities may hold bytes that are not valid UTF-8, on which dump throws by default; the
  // replace handler substitutes U+FFFD.
  store_.set(kAppRulesKey, json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::vector<std::string> AppRules::apps(const std::string& product, const std::string& profile) {
  auto table = read();
  auto p = table.find(product);
  if (p == table.end()) return {};
  auto a = p->second.find(profile);
  return a == p->second.end() ? std::vector<std::string>{} : a->second;
}

AppProblem AppRules::add(const std::string& product, const std::string& profile, std::string identity) {
  identity = trimmed(std::move(identity));
  // Lowers the prefix and trims the name behind it: "Process: dota2" is stored as "process:dota2".
  if (auto process = processOfRule(identity)) identity = std::string(kProcessRulePrefix) + trimmed(*process);
  if (auto problem = appIdentityProblem(identity); problem != AppProblem::None) return problem;
  auto table = read();
  // One application follows one profile: naming it again elsewhere would make the rule depend
  // on the order of the lists.
  for (const auto& [name, apps] : table[product])
    for (const auto& app : apps)
      if (sameApp(app, identity)) return AppProblem::AlreadyNamed;
  auto& list = table[product][profile];
  if (list.size() >= kMaxAppsPerProfile) return AppProblem::TooMany;
  list.push_back(std::move(identity));
  write(table);
  return AppProblem::None;
}

bool AppRules::remove(const std::string& product, const std::string& profile, std::string_view identity) {
  auto table = read();
  // Indexing may create empty entries in this local table, but a miss returns before writing, and
  // write() skips empty lists.
  auto& list = table[product][profile];
  auto it = std::find_if(list.begin(), list.end(), [&](const std::string& app) { return sameApp(app, identity); });
  if (it == list.end()) return false;
  list.erase(it);
  write(table);
  return true;
}

std::optional<std::string> AppRules::profileFor(const std::string& product,
                                                const std::vector<std::string>& identities) {
  auto table = read();
  auto p = table.find(product);
  if (p == table.end()) return std::nullopt;
  // The order of identities decides, not that of the profiles: for {"a", "b"}, a profile naming
  // "a" wins over an earlier one naming "b".
  for (const auto& identity : identities)
    for (const auto& [profile, apps] : p->second)
      for (const auto& app : apps)
        if (sameApp(app, identity)) return profile;
  return std::nullopt;
}

bool AppRules::any(const std::string& product) { return read().count(product) > 0; }

bool AppRules::anyAtAll() { return !read().empty(); }

// Names differing only in ASCII case count once, in the spelling met first.
std::vector<std::string> AppRules::processNames() {
  std::vector<std::string> names;
  for (const auto& [product, profiles] : read())
    for (const auto& [profile, apps] : profiles)
      for (const auto& app : apps)
        if (auto name = processOfRule(app);
            name && std::none_of(names.begin(), names.end(), [&](const std::string& n) { return sameApp(n, *name); }))
          names.push_back(*name);
  return names;
}

void AppRules::renameProfile(const std::string& product, const std::string& from, const std::string& to) {
  auto table = read();
  auto p = table.find(product);
  // Equal names must stop here, or the list would be moved onto itself and then erased.
  if (p == table.end() || !p->second.count(from) || from == to) return;
  p->second[to] = std::move(p->second[from]);
  p->second.erase(from);
  write(table);
}

void AppRules::removeProfile(const std::string& product, const std::string& profile) {
  auto table = read();
  auto p = table.find(product);
  if (p == table.end() || !p->second.erase(profile)) return;
  write(table);
}

}  // namespace kt::context
