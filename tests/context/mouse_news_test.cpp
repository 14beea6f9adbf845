// A news another process of ours hands to the running program is read for what a news may
// hold, and nothing else.
#include "context/mouse_news.h"

#include <gtest/gtest.h>

namespace kt::context {
namespace {

// newsFromJson takes a news whole or not at all: one bad member makes the result empty, and
// nothing is repaired or dropped.
TEST(MouseNews, OnlyWhatANewsMayHoldIsTakenFromOutside) {
  struct Case {
    const char* json;
    bool taken;
  };
  // Several refused rows differ from an accepted one in a single member. "because" stands where
  // "commandLine" is accepted as a reason, and "changed" appears as an empty list, with a repeated
  // entry, with the word "password", or as a bare string instead of a list.
  const Case cases[] = {
      {R"({"product":"KT508WX","event":"profile","profile":"Game","reason":"commandLine"})", true},
      {R"({"product":"KT508WX","event":"profile","profile":"Game","reason":"application","app":"steam"})", true},
      {R"({"product":"KT508WX","event":"settings","changed":["sleep_light","bindings"]})", true},
      {R"({"product":"KT508WX","event":"profile","profile":"Game","reason":"because"})", false},
      {R"({"product":"KT508WX","event":"profile","reason":"panel"})", false},
      {R"({"product":"KT508WX","event":"profile","profile":"","reason":"panel"})", false},
      {R"({"product":"KT508WX","event":"profile","profile":"a\u001b[2Jb","reason":"panel"})", false},
      {R"({"product":"KT508WX","event":"profile","profile":7,"reason":"panel"})", false},
      {R"({"event":"settings","changed":["sleep_light"]})", false},
      {R"({"product":"KT508WX","event":"settings","changed":[]})", false},
      {R"({"product":"KT508WX","event":"settings","changed":["sleep_light","sleep_light"]})", false},
      {R"({"product":"KT508WX","event":"settings","changed":["password"]})", false},
      {R"({"product":"KT508WX","event":"settings","changed":"sleep_light"})", false},
      {R"({"product":"KT508WX","event":"battery","level":5})", false},
      {R"(["profile"])", false},
  };
  for (const auto& c : cases) {
    // Each text is valid JSON, so parse succeeds and the verdict is newsFromJson's alone. It has
    // to report a refusal through an empty result, because an exception would fail the test.
    const auto news = newsFromJson(nlohmann::json::parse(c.json));
    EXPECT_EQ(news.has_value(), c.taken) << c.json;
    // What is taken goes out again as it came.
    if (news) { EXPECT_EQ(newsToJson(*news), nlohmann::json::parse(c.json)) << c.json; }
  }
  // A name of 129 characters is refused, not shortened.
  const std::string tooLong(129, 'x');
  EXPECT_FALSE(newsFromJson({{"product", "KT508WX"}, {"event", "profile"}, {"profile", tooLong}, {"reason", "run"}}));
}

}  // namespace
}  // namespace kt::context
