// The service's events of what the pages change: a profile switched in the panel (and why),
// settings and bindings the mouse answered; nothing for a write the mouse did not take.
#include "views/service_events.h"

#include "settings_fixture.h"
#include "views/settings/performance_view_model.h"
#include "views/settings/profile_view_model.h"

namespace kt::views {
namespace {

using Json = ServiceEvents::Json;

struct EventsFixture : testing::SettingsFixture {
  std::unique_ptr<MouseWatch> watch;
  std::unique_ptr<ServiceEvents> events;
  std::vector<Json> heard;

  EventsFixture() {
    connect();
    EXPECT_EQ(view<ProfileViewModel>().createProfile("Game"), std::nullopt);
    auto config = *ctx().profile().profiles()[1].defaultConfig;
    config.sleep_light = 3;
    ctx().profile().updateMouseConfig(1, config);
    watch = std::make_unique<MouseWatch>(io, link);
    watch->start();
    events = std::make_unique<ServiceEvents>(link, *watch);
    settle();
    events->listen([this](const Json& e) {
      if (e["event"] == "profile" || e["event"] == "settings") heard.push_back(e);
    });
  }
  ~EventsFixture() {
    events.reset();
    watch.reset();
  }
  // What was heard since the last call, without the mouse's name and address.
  std::vector<Json> said() {
    std::vector<Json> out;
    for (auto e : heard) {
      EXPECT_EQ(e["mouse"], "KT508WX");
      EXPECT_TRUE(e.contains("address"));
      e.erase("mouse");
      e.erase("address");
      out.push_back(std::move(e));
    }
    heard.clear();
    return out;
  }
};

std::vector<Json> are(std::initializer_list<const char*> lines) {
  std::vector<Json> out;
  for (const char* l : lines) out.push_back(Json::parse(l));
  return out;
}

TEST(ServiceEvents, ThePanelsSwitchAndTheAnsweredSettingsAreToldOnlyWhenTheMouseTookThem) {
  EventsFixture f;
  f.view<ProfileViewModel>().switchProfile(1);
  f.settle();
  EXPECT_EQ(f.said(), are({R"({"event":"settings","changed":["sleep_light"]})",
                           R"({"event":"profile","profile":"Game","reason":"panel"})"}));

  f.view<PerformanceViewModel>().setScrollDirection(1);
  f.settle();
  EXPECT_EQ(f.said(), are({R"({"event":"settings","changed":["scroll_flag"]})"}));
  // The same value again changes nothing the mouse holds.
  f.view<PerformanceViewModel>().setScrollDirection(1);
  f.settle();
  EXPECT_EQ(f.said(), are({}));

  // A write or a switch the mouse does not answer is no change to tell.
  f.mouse->silent = true;
  f.view<PerformanceViewModel>().setWakeUp(0);
  f.view<ProfileViewModel>().switchProfile(0);
  f.settle();
  EXPECT_EQ(f.said(), are({}));
  f.mouse->silent = false;
  f.view<PerformanceViewModel>().setWakeUp(0);
  f.settle();
  EXPECT_EQ(f.said(), are({R"({"event":"settings","changed":["wakeup_flag"]})"}));
}

TEST(ServiceEvents, ABindingsWriteIsToldAsBindings) {
  EventsFixture f;
  auto keys = f.ctx().state().mouseKeys;
  ASSERT_GE(keys.size(), 5u);
  std::swap(keys[3], keys[4]);
  std::swap(keys[3].index, keys[4].index);
  std::swap(keys[3].keyValue, keys[4].keyValue);
  f.ctx().writeBindings(keys);
  f.settle();
  EXPECT_EQ(f.said(), are({R"({"event":"settings","changed":["bindings"]})"}));
}

}  // namespace
}  // namespace kt::views
