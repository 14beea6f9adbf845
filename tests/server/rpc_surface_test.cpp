// The method and event table of the core against the types the views are written against
// (web/src/lib/rpc-types*.ts): a name on one side only is a page calling nothing or an event
// nobody can type.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "server/rpc_methods.h"

namespace kt::server {
namespace {

namespace fs = std::filesystem;

// Reads the file in one go. A path that cannot be opened gives an empty string, not an exception.
std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Strips comments first, so that a commented-out member is not taken for a real one.
std::string withoutComments(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "//") == 0) {
      while (i < text.size() && text[i] != '\n') ++i;
      // The inner loop stops on the line end and the outer step then skips it, so it is put back
      // here: interfacesOf splits members at line ends.
      out += '\n';
    } else if (text.compare(i, 2, "/*") == 0) {
      auto end = text.find("*/", i + 2);
      i = end == std::string::npos ? text.size() : end + 1;
    } else {
      out += text[i];
    }
  }
  return out;
}

struct TsInterface {
  std::string name;
  std::vector<std::string> bases;
  std::vector<std::string> members;
};

// Every interface of a type file with the names of its own members (the quoted or plain key
// of each member at the interface's top level).
std::vector<TsInterface> interfacesOf(const std::string& source) {
  std::string text = withoutComments(source);
  std::vector<TsInterface> found;
  // Group 1 is the interface's name and group 3 the text between `extends` and the brace, empty
  // when nothing is extended. The match includes the opening brace, so the body starts right
  // behind it.
  static const std::regex head(R"(interface\s+(\w+)\s*(extends\s+([^{]*))?\{)");
  // Group 1 holds a quoted key and group 2 a plain one; an optional member's question mark may
  // stand before the colon. The leading anchor keeps a colon further on in the segment from naming
  // a member.
  static const std::regex member(R"re(^\s*(?:"([^"]+)"|([A-Za-z_$][\w$]*))\??\s*:)re");
  for (std::sregex_iterator it(text.begin(), text.end(), head), end; it != end; ++it) {
    TsInterface iface;
    iface.name = (*it)[1];
    std::string bases = (*it)[3];
    static const std::regex word(R"(\w+)");
    for (std::sregex_iterator b(bases.begin(), bases.end(), word); b != std::sregex_iterator(); ++b)
      iface.bases.push_back(b->str());
    // The body's top level, split into members at ";" and line ends.
    std::size_t pos = static_cast<std::size_t>(it->position() + it->length());
    // Starts at 1 because the head's match has already consumed the opening brace; 0 means the
    // interface has closed.
    int depth = 1;
    std::string segment;
    // Records the segment's key if it has one. The segment is emptied either way, so text without
    // a key cannot run into the next member.
    auto flush = [&] {
      std::smatch m;
      if (std::regex_search(segment, m, member)) iface.members.push_back(m[1].matched ? m[1].str() : m[2].str());
      segment.clear();
    };
    // The depth changes before the character is judged, so bracketed text and its brackets stay
    // out of the segment. From `"a.one": { params: {}; result: null };` only `"a.one": ` is left
    // when the outer semicolon is reached; the inner ones stand deeper and split nothing.
    for (; pos < text.size() && depth > 0; ++pos) {
      char c = text[pos];
      if (c == '{' || c == '(' || c == '[') ++depth;
      if (c == '}' || c == ')' || c == ']') --depth;
      if (depth == 1 && (c == ';' || c == '\n')) flush();
      else if (depth == 1 && c != '}' && c != ')' && c != ']') segment += c;
    }
    // Catches a last member that is followed directly by the closing brace, as in `{ a: string }`.
    flush();
    found.push_back(std::move(iface));
  }
  return found;
}

// The length is compared first, because the unsigned subtraction would wrap for a suffix longer
// than the string.
bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct WebSurface {
  std::set<std::string> methods, events;
  std::set<std::string> methodInterfaces, eventInterfaces;  // declared in the area files
  std::set<std::string> rpcMethodBases, rpcEventBases;      // what RpcMethods / RpcEvents extend
};

// Gathers the members of the interfaces whose names end in "Methods" or "Events", and apart from
// them which interfaces exist and which ones the two collecting interfaces extend.
WebSurface readWebSurface() {
  WebSurface surface;
  const fs::path dir = fs::path(KT_SOURCE_DIR) / "web" / "src" / "lib";
  for (const auto& entry : fs::directory_iterator(dir)) {
    const auto file = entry.path().filename().string();
    // rfind with position 0 tests for a prefix, so view-states.ts in the same directory is not
    // read here.
    if (file.rfind("rpc-types", 0) != 0 || entry.path().extension() != ".ts") continue;
    for (auto& iface : interfacesOf(readFile(entry.path()))) {
      if (iface.name == "RpcMethods") surface.rpcMethodBases.insert(iface.bases.begin(), iface.bases.end());
      if (iface.name == "RpcEvents") surface.rpcEventBases.insert(iface.bases.begin(), iface.bases.end());
      if (endsWith(iface.name, "Methods")) {
        // RpcMethods ends in "Methods" too. Its own members count, but it is left out of the area
        // interfaces, since it cannot be expected to extend itself.
        if (iface.name != "RpcMethods") surface.methodInterfaces.insert(iface.name);
        surface.methods.insert(iface.members.begin(), iface.members.end());
      } else if (endsWith(iface.name, "Events")) {
        if (iface.name != "RpcEvents") surface.eventInterfaces.insert(iface.name);
        surface.events.insert(iface.members.begin(), iface.members.end());
      }
    }
  }
  return surface;
}

// One direction only: names in `b` that `a` lacks go unnoticed, so a full comparison calls it
// twice with the arguments swapped.
std::set<std::string> onlyIn(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::set<std::string> out;
  for (const auto& name : a)
    if (!b.count(name)) out.insert(name);
  return out;
}

// Joined into one string and compared with "", so that a failing test prints the very names that
// differ.
std::string listed(const std::set<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Checks the reader itself on a small source: a commented-out member, nested semicolons, an
// optional key, two members on one line and an empty interface with two bases.
TEST(RpcSurface, ReaderSeesMembersOfEveryForm) {
  auto found = interfacesOf(R"(
    // "commented.out": { params: {}; result: null };
    export interface AMethods {
      "a.one": { params: { x: number; y: (z: string) => void }; result: null };
      "a.two"?: { params: Record<string, never>; result: { nested: { deep: 1 } } };
      plain: string; other: number
    }
    export interface RpcMethods extends AMethods, BMethods {}
  )");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].members, (std::vector<std::string>{"a.one", "a.two", "plain", "other"}));
  EXPECT_EQ(found[1].bases, (std::vector<std::string>{"AMethods", "BMethods"}));
}

TEST(RpcSurface, CoreAndViewsKnowTheSameMethodsAndEvents) {
  RpcRouter router;
  addAllMethods(router);
  auto core = router.methodNames();
  auto coreEvents = router.eventNames();
  std::set<std::string> methods(core.begin(), core.end()), events(coreEvents.begin(), coreEvents.end());
  auto web = readWebSurface();
  // Stops here if the reader found nothing, before the comparisons list the core's whole table as
  // missing.
  ASSERT_FALSE(web.methods.empty()) << "no method types found under web/src/lib";

  EXPECT_EQ(listed(onlyIn(methods, web.methods)), "") << "methods the views have no type for";
  EXPECT_EQ(listed(onlyIn(web.methods, methods)), "") << "method types the core does not have";
  EXPECT_EQ(listed(onlyIn(events, web.events)), "") << "events the views have no type for";
  EXPECT_EQ(listed(onlyIn(web.events, events)), "") << "event types the core does not send";
  // An area's types count for the client only once RpcMethods / RpcEvents extend them.
  EXPECT_EQ(listed(onlyIn(web.methodInterfaces, web.rpcMethodBases)), "") << "not extended by RpcMethods";
  EXPECT_EQ(listed(onlyIn(web.eventInterfaces, web.rpcEventBases)), "") << "not extended by RpcEvents";
}

// Each view's (and the device context's) state event and state call carry the type written
// from its description (web/src/lib/view-states.ts, which another test keeps equal to the core's).
TEST(RpcSurface, ViewStatesTravelAsTheirDescribedTypes) {
  const fs::path dir = fs::path(KT_SOURCE_DIR) / "web" / "src" / "lib";
  std::set<std::string> described;
  for (auto& iface : interfacesOf(readFile(dir / "view-states.ts"))) described.insert(iface.name);
  // Captures the area and the type inside Partial. The pattern below skips the params up to their
  // semicolon and captures the result's type, so both maps are keyed by area.
  static const std::regex changedEvent(R"re("(\w+)\.changed":\s*Partial<(\w+)>)re");
  static const std::regex stateCall(R"re("(\w+)\.state":\s*\{\s*params:[^;]*;\s*result:\s*(\w+))re");
  std::map<std::string, std::string> changedType, stateType;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const auto file = entry.path().filename().string();
    if (file.rfind("rpc-types", 0) != 0) continue;
    const auto text = withoutComments(readFile(entry.path()));
    for (std::sregex_iterator it(text.begin(), text.end(), changedEvent), end; it != end; ++it)
      changedType[(*it)[1]] = (*it)[2];
    for (std::sregex_iterator it(text.begin(), text.end(), stateCall), end; it != end; ++it)
      stateType[(*it)[1]] = (*it)[2];
  }
  // The loop below passes over an empty map without a check, so this catches a pattern that no
  // longer matches the way the types are written.
  ASSERT_GE(changedType.size(), 10u);
  for (const auto& [area, type] : changedType) {
    EXPECT_TRUE(described.count(type)) << area << ".changed carries " << type << ", which no view model describes";
    // An area with no state call yields an empty type from the map, which differs from the event's
    // type and so fails here as well.
    EXPECT_EQ(stateType[area], type) << area << ".state and " << area << ".changed carry different types";
  }
}

}  // namespace
}  // namespace kt::server
