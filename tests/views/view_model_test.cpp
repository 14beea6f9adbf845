/*
 * Checks how a view model gathers its change announcements. Setters on a small two-field model
 * only mark names as changed; the callback gets them as one set when drain() runs the core loop,
 * and the values are read from the model afterwards.
 */
#include "views/view_model.h"

#include <gtest/gtest.h>

#include "views/device_page.h"
#include "views_fixture.h"

namespace kt::views {
namespace {

class Counter : public ViewModel {
 public:
  explicit Counter(DevicePage& page) : ViewModel(page.io(), "counter") {}
  std::set<std::string> fields() const override { return {"a", "b"}; }
  Json toJson(const std::set<std::string>& names) const override {
    Json out = Json::object();
    for (const auto& n : names) out[n] = n == "a" ? a : b;
    return out;
  }
  void setA(int v) {
    a = v;
    changed("a");
  }
  void setB(int v) {
    b = v;
    changed("b");
  }
  int a = 0, b = 0;
};

TEST(ViewModel, ChangesOfOneTurnAreAnnouncedOnceOnTheNext) {
  PageFixture f;
  DevicePage page(f.io, f.link, f.store, f.translator, f.sink);
  std::vector<std::set<std::string>> announced;
  int made = 0;
  // Runs when view() first makes the model, so the listener is attached before any setter; asking
  // for the same view again must not run it twice.
  page.setOnViewMade([&](ViewModel& model) {
    ++made;
    model.setOnChanged([&](const std::set<std::string>& names) { announced.push_back(names); });
  });
  auto& counter = page.view<Counter>();
  EXPECT_EQ(&counter, &page.view<Counter>());
  EXPECT_EQ(made, 1);

  counter.setA(1);
  counter.setB(2);
  counter.setA(3);
  EXPECT_TRUE(announced.empty());
  ASSERT_TRUE(f.drain());
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0], (std::set<std::string>{"a", "b"}));
  // Values are read now, so a is 3 and the earlier 1 is never seen.
  EXPECT_EQ(counter.toJson(announced[0]), (Json{{"a", 3}, {"b", 2}}));
  EXPECT_EQ(counter.area(), "counter");
}

TEST(ViewModel, AFlushPostedBeforeThePageIsDroppedDoesNothing) {
  PageFixture f;
  int calls = 0;
  {
    // The inner scope destroys the page and its counter while the flush is still queued.
    DevicePage page(f.io, f.link, f.store, f.translator, f.sink);
    auto& counter = page.view<Counter>();
    counter.setOnChanged([&](const std::set<std::string>&) { ++calls; });
    counter.setA(5);
  }
  ASSERT_TRUE(f.drain());
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace kt::views
