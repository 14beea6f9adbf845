// Which applications each profile follows: while a window of a named application has the
// focus, its profile is the one in use on the mouse. Kept under a key of our own
// ("kt508wx.app_rules"), so the stored profile lists and the profile file keep their form:
//   {"KT508WX": {"Game": ["steam_app_570", "dota2"]}, ...}
// product name -> profile name (as stored) -> application identities, in the order added.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/kv_store.h"

namespace kt::context {

inline constexpr const char* kAppRulesKey = "kt508wx.app_rules";
// An identity is what the desktop names a window by: an X11 WM_CLASS part, a Wayland app_id,
// an executable's name. None is longer than this in practice.
inline constexpr std::size_t kMaxAppIdentityBytes = 128;
inline constexpr std::size_t kMaxAppsPerProfile = 32;

// A rule may name a process instead of a window: "process:NAME" holds while a process whose
// executable is named NAME runs, whatever window has the focus.
inline constexpr std::string_view kProcessRulePrefix = "process:";
// NAME of such a rule; nothing for a window's identity.
std::optional<std::string> processOfRule(std::string_view identity);

enum class AppProblem { None, Empty, TooLong, ControlChars, AlreadyNamed, TooMany };

// Why `identity` cannot be named, regardless of any list (empty, too long, control characters).
AppProblem appIdentityProblem(std::string_view identity);
inline bool isAppIdentity(std::string_view identity) { return appIdentityProblem(identity) == AppProblem::None; }
// Identities name the same application when they are equal but for ASCII case (WM_CLASS
// gives "steam" and "Steam" for one window).
bool sameApp(std::string_view a, std::string_view b);

class AppRules {
 public:
  explicit AppRules(KvStore& store) : store_(store) {}

  // The applications `profile` of `product` names; empty when none.
  std::vector<std::string> apps(const std::string& product, const std::string& profile);
  // Adds one (trimmed of surrounding spaces); the problem when refused, nothing stored then.
  AppProblem add(const std::string& product, const std::string& profile, std::string identity);
  // True when it was named.
  bool remove(const std::string& product, const std::string& profile, std::string_view identity);
  // The profile whose rules name the first of `identities` that any rule names (an
  // application is named by one profile at most); nothing when no rule names them.
  std::optional<std::string> profileFor(const std::string& product, const std::vector<std::string>& identities);
  // True when any profile of `product` names an application: without rules nothing follows.
  bool any(const std::string& product);
  bool anyAtAll();
  // Every process the rules of any product name, each once (empty without process rules).
  std::vector<std::string> processNames();
  // A profile renamed or deleted takes its rules along.
  void renameProfile(const std::string& product, const std::string& from, const std::string& to);
  void removeProfile(const std::string& product, const std::string& profile);

 private:
  using Table = std::map<std::string, std::map<std::string, std::vector<std::string>>>;
  Table read();
  void write(const Table& table);

  KvStore& store_;
};

}  // namespace kt::context
