// A device page connected to the simulated mouse, with the assignment, macro editor and macro
// library models made and following the device context, and a sink that keeps the notices.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/kv_store.h"
#include "protocol/mouse_frames.h"
#include "protocol/mouse_protocol.h"
#include "sim_fixture.h"
#include "temp_dir.h"
#include "views/keys/button_assignment_view_model.h"
#include "views/device_page.h"
#include "views/keys/macro_editor_view_model.h"
#include "views/keys/macro_library_view_model.h"

namespace kt::views::testing {

using namespace std::chrono_literals;

// A macro library from its stored JSON form.
inline context::MacroList macrosOf(const nlohmann::ordered_json& list) { return device::macroLibraryFromJson(list); }

struct NoticeLog : PageSink {
  std::vector<Notice> notices;
  void notice(const Notice& n) override { notices.push_back(n); }
  void event(std::string_view, const nlohmann::ordered_json&) override {}
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& n : notices) out.push_back(n.title);
    return out;
  }
};

struct DevicePageFixture : kt::testing::SimFixture {
  kt::testing::TempDir dir;
  context::KvStore kv{dir / "store.sqlite3"};
  i18n::Translator translator{"en_US"};
  NoticeLog sink;
  std::shared_ptr<sim::SimMouse> mouse;
  std::unique_ptr<DevicePage> page;

  // `makeMouse` gives a mouse of the test's own (a subclass that misbehaves); the plain
  // simulated mouse otherwise.
  using MouseFactory = std::function<std::shared_ptr<sim::SimMouse>(boost::asio::io_context&)>;
  explicit DevicePageFixture(const MouseFactory& makeMouse = {}) {
    if (makeMouse) {
      mouse = makeMouse(io);
      backend->plug(mouse);
    } else {
      mouse = plug();
    }
    grantAll();
    page = std::make_unique<DevicePage>(io, link, kv, translator, sink);
    // Made now, so that each model watches the context from the start as on a page.
    keys();
    editor();
    library();
  }

  ButtonAssignmentViewModel& keys() { return page->view<ButtonAssignmentViewModel>(); }
  MacroEditorViewModel& editor() { return page->view<MacroEditorViewModel>(); }
  MacroLibraryViewModel& library() { return page->view<MacroLibraryViewModel>(); }
  context::DeviceContext& ctx() { return page->ctx(); }
  const std::vector<device::MouseKey>& bindings() { return ctx().state().mouseKeys; }

  void connect() {
    std::vector<device::HidFilter> filters{{0xFF01, 0x10}};
    ASSERT_TRUE(kt::testing::runCoroutine(io, ctx().connectMouse(filters, "KT508WX")));
    settle();
    mouse->clearWireLog();
    sink.notices.clear();
  }
  // Runs the loop until the core is idle (see SimFixture::drain).
  void settle() { ASSERT_TRUE(drain()) << "the core stayed busy"; }
  // Runs the loop until the library's uploads are done (the simulated mouse answers in 1 ms).
  void finishUploads() {
    runUntil([&] { return !library().uploading(); }, 4s);
    ASSERT_FALSE(library().uploading());
    settle();
  }
  template <class T>
  T run(boost::asio::awaitable<T> work) {
    return kt::testing::runCoroutine(io, std::move(work));
  }
  void run(boost::asio::awaitable<void> work) { kt::testing::runCoroutine(io, std::move(work)); }

  // The frames the mouse received with this command byte (F1).
  std::vector<Bytes> framesWithCommand(int command) const {
    std::vector<Bytes> out;
    for (const auto& f : mouse->wireLog())
      if (f.at(0) == device::ReportId::Mouse && f.at(1) == command) out.push_back(f);
    return out;
  }
  std::vector<int> commandBytes() const {
    std::vector<int> out;
    for (const auto& f : mouse->wireLog()) out.push_back(f.at(0) == device::ReportId::Mouse ? f.at(1) : -f.at(1));
    return out;
  }
};

// The four bytes of binding slot `slot` in a write-bindings frame.
inline std::vector<int> slotOf(const Bytes& frame, int slot) {
  std::vector<int> out;
  for (int i = 0; i < 4; ++i)
    out.push_back(frame.at(static_cast<std::size_t>(device::kFirstBindingByte + 4 * slot + i)));
  return out;
}

inline std::vector<int> bindingOf(const device::MouseKey& key) {
  return {static_cast<int>(key.type.value_or(-1)), static_cast<int>(key.code1.value_or(-1)),
          static_cast<int>(key.code2.value_or(-1)), static_cast<int>(key.code3.value_or(-1))};
}

}  // namespace kt::views::testing
