// A device page connected to the simulated mouse, for the tests of the settings views: the
// page's context changes reach the views made through `view<T>()`, notices are recorded, and
// the settings frames the mouse received can be read back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "context/kv_store.h"
#include "device/mouse_frames.h"
#include "sim_fixture.h"
#include "temp_dir.h"
#include "views/device_page.h"

namespace kt::views::testing {

using namespace std::chrono_literals;

struct NoticeLog : PageSink {
  std::vector<Notice> notices;
  void notice(const Notice& n) override { notices.push_back(n); }
  void event(std::string_view, const nlohmann::ordered_json&) override {}
};

// The write-settings frame's positions.
inline constexpr int kRatePos = 10, kCountPos = 11, kIndexPos = 12, kSleepPos = 52, kScrollPos = 48, kWakePos = 54;
inline int dpiAt(const Bytes& frame, int stage) { return frame.at(13 + 2 * stage) | frame.at(14 + 2 * stage) << 8; }

struct SettingsFixture : kt::testing::SimFixture {
  kt::testing::TempDir dir;
  context::KvStore kv{dir / "store.sqlite3"};
  i18n::Translator translator;
  NoticeLog sink;
  std::shared_ptr<sim::SimMouse> mouse;
  std::unique_ptr<DevicePage> page;
  std::vector<std::function<void(const std::set<std::string>&)>> listeners;

  explicit SettingsFixture(sim::SimModel model = sim::SimModel::Wired, std::string lang = "en_US")
      : translator(lang) {
    mouse = plug(model);
    grantAll();
    page = std::make_unique<DevicePage>(io, link, kv, translator, sink);
    page->ctx().setOnChanged([this](const std::set<std::string>& names) {
      for (auto& l : listeners) l(names);
    });
  }

  void connect() {
    std::vector<device::HidFilter> filters{{0xFF01, 0x10}};
    ASSERT_TRUE(kt::testing::runCoroutine(io, page->ctx().connectMouse(filters, "")));
    settle();
    mouse->clearWireLog();
  }

  template <class T>
  T& view() {
    bool fresh = !made.count(typeid(T).name());
    T& v = page->view<T>();
    if (fresh) {
      made.insert(typeid(T).name());
      listeners.push_back([&v](const std::set<std::string>& names) { v.ctxChanged(names); });
    }
    return v;
  }

  context::DeviceContext& ctx() { return page->ctx(); }
  void settle(std::chrono::milliseconds d = 30ms) { runFor(d); }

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

  std::set<std::string> made;
};

}  // namespace kt::views::testing
