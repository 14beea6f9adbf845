// A device page connected to the simulated mouse, for the tests of the settings views: the
// notices the page received, and the settings frames the mouse received.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "views/device_page.h"
#include "views_fixture.h"

namespace kt::views::testing {

using namespace std::chrono_literals;

// The write-settings frame's positions.
inline constexpr int kRatePos = 10, kCountPos = 11, kIndexPos = 12, kSleepPos = 52, kScrollPos = 48, kWakePos = 54;
inline int dpiAt(const Bytes& frame, int stage) { return frame.at(13 + 2 * stage) | frame.at(14 + 2 * stage) << 8; }

struct SettingsFixture : PageFixture {
  std::shared_ptr<sim::SimMouse> mouse;
  std::unique_ptr<DevicePage> page;

  explicit SettingsFixture(sim::SimModel model = sim::SimModel::Wired, std::string lang = "en_US") {
    translator.setLanguage(lang);
    mouse = plug(model);
    grantAll();
    page = std::make_unique<DevicePage>(io, link, store, translator, sink);
  }

  void connect() {
    std::vector<device::HidFilter> filters{{0xFF01, 0x10}};
    ASSERT_TRUE(kt::testing::runCoroutine(io, page->ctx().connectMouse(filters, "")));
    settle();
    mouse->clearWireLog();
  }

  template <class T>
  T& view() {
    return page->view<T>();
  }

  context::DeviceContext& ctx() { return page->ctx(); }
  // Runs the loop until the core is idle (see SimFixture::drain).
  void settle() { ASSERT_TRUE(drain()) << "the core stayed busy"; }

  std::vector<Notice> notices() const {
    std::vector<Notice> out;
    for (const auto& j : sink.of("notice")) {
      Notice n;
      n.status = j["status"];
      n.title = j["title"];
      n.description = j["description"];
      n.durationMs = j["duration"];
      n.position = j["position"];
      n.closable = j["closable"];
      out.push_back(n);
    }
    return out;
  }
  void clearNotices() { sink.sent.clear(); }

  // Every write-settings frame the mouse received since the last clear, in order.
  std::vector<Bytes> settingsWrites() const {
    std::vector<Bytes> out;
    for (const auto& f : mouse->wireLog())
      if (f.at(1) == 15 && f.at(2) == 174) out.push_back(f);
    return out;
  }
  Bytes lastSettingsWrite() const {
    auto all = settingsWrites();
    EXPECT_FALSE(all.empty());
    return all.empty() ? Bytes(64, 0) : all.back();
  }
};

}  // namespace kt::views::testing
