// Replug soak: cycles of pulling the simulated mouse out and plugging it back, on the same
// connection or the other one (cable, receiver), with a user's changes through a device page's
// view models between them, and changes made on the mouse elsewhere (another computer, a raw
// write) while no page is connected to it, so that the mouse brings differences.
//
// After each cycle, once the page has connected and the core is idle: the store, the views and
// the mouse agree (bindings, settings, DPI stages, the active profile, the macro library and
// the macro memory it was uploaded to), and every difference the mouse brought is in the
// history as the connection's overwrite entry (with the profile's earlier text), said once in
// the page. A failure names the cycle, the seed and what disagreed.
//
//   soak_replug [--cycles N] [--seed S]

#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "soak_main.h"

#include "context/history_store.h"
#include "context/kv_store.h"
#include "context/macro_store.h"
#include "context/profile_store.h"
#include "hid/hid_registry.h"
#include "hid/hid_service.h"
#include "i18n/translator.h"
#include "link/command_channel.h"
#include "protocol/macro_image.h"
#include "protocol/mouse_protocol.h"
#include "records/macro_records.h"
#include "sim/sim_backend.h"
#include "sim/sim_controls.h"
#include "sim/sim_firmware.h"
#include "sim/sim_mouse.h"
#include "views/device_page.h"
#include "views/frame/frame_view_model.h"
#include "views/keys/button_assignment_view_model.h"
#include "views/keys/macro_editor_view_model.h"
#include "views/keys/macro_library_view_model.h"
#include "views/settings/dpi_view_model.h"
#include "views/settings/history_view_model.h"
#include "views/settings/performance_view_model.h"
#include "views/settings/profile_overwrite_view_model.h"
#include "views/settings/profile_view_model.h"
#include "views/settings/share_view_model.h"

namespace asio = boost::asio;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kt::context::Json;
namespace context = kt::context;
namespace device = kt::device;
namespace sim = kt::sim;
namespace views = kt::views;

namespace {

asio::awaitable<std::vector<device::HidDevicePtr>> chooseAll(std::vector<device::HidDevicePtr> candidates) {
  co_return candidates;
}

// The page's notices go nowhere; its leaving is what the soak follows.
struct Sink : views::PageSink {
  bool left = false;
  void notice(const views::Notice&) override {}
  void event(std::string_view name, const nlohmann::ordered_json&) override { left = left || name == "frame.leave"; }
};

using Binding = std::array<std::uint8_t, 4>;

// What the active profile held before a connection beside what the mouse held: the soak's own
// reckoning of the differences the connection must keep in the history.
struct Expected {
  std::string product;
  std::optional<std::string> storedText;  // the profile list before the connection
  std::optional<context::Profile> active;
  std::size_t differences = 0;
  std::vector<context::HistoryEntry> historyBefore;
};

struct Counts {
  long cycles = 0, changes = 0, refused = 0, elsewhere = 0, modeChanges = 0, differences = 0, entries = 0, shares = 0,
       libraryAway = 0;
};

class Soak {
 public:
  Soak(std::uint64_t seed, const fs::path& dir)
      : seed_(seed), random_(seed), kv_(dir / "store.sqlite3"), guard_(asio::make_work_guard(io_)) {
    auto b = std::make_unique<sim::SimBackend>(io_);
    backend_ = b.get();
    hid_.addBackend(std::move(b));
    link_.registry.setChooser(chooseAll);
    mouse_ = std::make_shared<sim::SimMouse>(io_, sim::SimModel::Receiver);
    mouse_->latency = 1ms;
    // The user granted the receiver and the cable once, as the chooser asks the first time.
    grant();
    mouse_->setModel(sim::SimModel::Wired);
    grant();
    control("plug");
    if (settle()) openPage();
  }

  int run(long cycles) {
    if (!settle()) return report();
    for (long cycle = 1; cycle <= cycles && failures_.empty(); ++cycle) {
      cycle_ = cycle;
      const auto changes = pick(4);
      for (std::size_t i = 0; i < changes && failures_.empty(); ++i) change();
      if (failures_.empty()) replug();
      if (failures_.empty()) checkAgreement();
      ++counts_.cycles;
    }
    return report();
  }

 private:
  template <class T>
  T& view() {
    return page_->view<T>();
  }
  context::DeviceContext& ctx() { return page_->ctx(); }
  std::size_t pick(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random_() % n); }
  bool chance(std::size_t in) { return pick(in) == 0; }

  void fail(const std::string& what) {
    if (failures_.empty()) {
      std::cout << "FOUND in cycle " << cycle_ << " (seed " << seed_ << "): " << what << "\n  the last steps:\n";
      for (const auto& line : trace_) std::cout << "    " << line << "\n";
    } else {
      std::cout << "FOUND in cycle " << cycle_ << ": " << what << "\n";
    }
    failures_.push_back(what);
  }
  void note(std::string line) {
    trace_.push_back("cycle " + std::to_string(cycle_) + ": " + std::move(line));
    if (trace_.size() > 24) trace_.pop_front();
  }

  int report() {
    std::cout << "soak_replug: cycles " << counts_.cycles << ", user changes " << counts_.changes
              << " (refused as out of place " << counts_.refused << "), changes made elsewhere " << counts_.elsewhere
              << ", changes of connection " << counts_.modeChanges << ", differences the mouse brought "
              << counts_.differences << ", overwrite entries in the history " << counts_.entries << ", shares accepted "
              << counts_.shares << ", cycles with a library the mouse does not hold " << counts_.libraryAway
              << ", disagreements " << failures_.size() << ", seed " << seed_ << std::endl;
    return failures_.empty() ? 0 : 1;
  }

  // ---- the loop

  void grant() {
    backend_->plug(mouse_);
    device::HidService::UserAction action(hid_);
    bool done = false;
    asio::co_spawn(io_, link_.registry.devices(true),
                   [&](std::exception_ptr, std::vector<device::HidDeviceEntry>) { done = true; });
    while (!done) io_.run_one();
    backend_->unplug(mouse_);
    while (io_.poll() > 0) {}
  }

  // The device page as the window opens it from the home page: a page of its own for each
  // connection (the page goes home when its mouse goes).
  void openPage() {
    page_.reset();
    sink_.left = false;
    page_ = std::make_unique<views::DevicePage>(io_, link_, kv_, translator_, sink_);
    // Made now, so that each model follows the context from the start as on a page.
    view<views::ButtonAssignmentViewModel>();
    view<views::MacroEditorViewModel>();
    view<views::MacroLibraryViewModel>();
    view<views::DpiViewModel>();
    view<views::PerformanceViewModel>();
    view<views::ProfileViewModel>();
    view<views::HistoryViewModel>();
    view<views::ProfileOverwriteViewModel>();
    view<views::ShareViewModel>();
    view<views::FrameViewModel>().open(device::normalizeProductName(mouse_->identity().productName));
  }

  void control(const std::string& line) {
    note(line);
    if (auto problem = sim::applySimControl(*backend_, mouse_, line); !problem.empty())
      fail("the control \"" + line + "\" was refused: " + problem);
  }

  // The page's connection sequence has run to its end: the context listens to the mouse.
  bool connected() {
    const auto& m = ctx().connectedMouse();
    if (!m || !ctx().state().deviceStatus) return false;
    return std::any_of(m->onListeners().begin(), m->onListeners().end(),
                       [](const auto& l) { return l.name == "mouse_status"; });
  }

  // Runs the loop until nothing is ready, no command is queued or waiting for its answer and
  // nothing the page started is under way; with the mouse plugged in, until the page has
  // connected too. False (and a finding) when that did not come within 10 s.
  bool settle() {
    const auto end = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      while (io_.poll() > 0) {}
      const bool plugged = backend_->isPlugged(mouse_);
      const bool pageIdle = !page_ || (!busy_ && !view<views::MacroLibraryViewModel>().uploading() &&
                                       !view<views::ProfileViewModel>().switching() &&
                                       !view<views::FrameViewModel>().connecting() && (!plugged || connected()));
      if (link_.idle() && pageIdle) return true;
      if (std::chrono::steady_clock::now() > end) {
        fail(std::string("the page did not settle") +
             (page_ && plugged && !connected() ? " (it did not connect)" : ""));
        return false;
      }
      io_.run_one_for(10ms);
    }
  }

  // An RPC that waits, as a session runs it: nothing else starts before it ends.
  template <class T>
  void await(asio::awaitable<T> work, const std::string& what, std::function<void()> then = {}) {
    busy_ = true;
    asio::co_spawn(io_, std::move(work), [this, what, then](std::exception_ptr error, auto...) {
      busy_ = false;
      if (!error) {
        if (then) then();
        return;
      }
      try {
        std::rethrow_exception(error);
      } catch (const std::logic_error&) {
        ++counts_.refused;  // invalid_argument and out_of_range too: the page's refusals
      } catch (const std::exception& e) { fail(what + " failed: " + e.what()); }
    });
  }

  // ---- the user's changes, through the page

  void change() {
    ++counts_.changes;
    try {
      doChange();
    } catch (const std::logic_error&) { ++counts_.refused; }
    settle();
  }

  void doChange() {
    const auto& macros = ctx().macro().macroList();
    auto& profiles = view<views::ProfileViewModel>();
    auto& keys = view<views::ButtonAssignmentViewModel>();
    auto& library = view<views::MacroLibraryViewModel>();
    switch (pick(14)) {
      case 0:
      case 1: {
        auto& dpi = view<views::DpiViewModel>();
        const int stage = static_cast<int>(pick(static_cast<std::size_t>(std::max(1, dpi.count()))));
        const double value = dpi.min() + static_cast<double>(pick(static_cast<std::size_t>(dpi.max() - dpi.min())));
        note("DPI stage " + std::to_string(stage) + " to " + std::to_string(value));
        dpi.selectStage(stage);
        dpi.commit(value);
        break;
      }
      case 2: {
        auto& perf = view<views::PerformanceViewModel>();
        note("a performance setting");
        switch (pick(4)) {
          case 0: perf.releaseSleep(1 + static_cast<int>(pick(60))); break;
          case 1: perf.setScrollDirection(static_cast<int>(pick(2))); break;
          case 2: perf.setWakeUp(static_cast<int>(pick(2))); break;
          default: perf.setReportRate(static_cast<int>(pick(4)));
        }
        break;
      }
      case 3:
      case 4:
        note("switch to profile " + std::to_string(pick(profiles.profileCount())));
        profiles.switchProfile(pick(profiles.profileCount()));
        break;
      case 5:
        note("new profile");
        if (profiles.profileCount() < 4) profiles.createProfile("p" + std::to_string(++names_));
        else if (profiles.profileCount() > 1) profiles.delProfile(pick(profiles.profileCount()));
        break;
      case 6:
      case 7: {
        static const char* palettes[] = {"systemKey", "keyboardKey", "order"};
        note("a binding from a palette");
        keys.setSelKeyIndex(1 + static_cast<int>(pick(4)));
        keys.assignRow(palettes[pick(3)], pick(3), pick(10));
        break;
      }
      case 8:
        note("restore every button");
        await(keys.restoreAll(), "restoring every button");
        break;
      case 9:
        note("a new macro");
        newMacro();
        break;
      case 10:
        if (macros.empty()) return;
        note("a macro on a button");
        keys.setSelKeyIndex(1 + static_cast<int>(pick(4)));
        await(library.assign(pick(macros.size())), "assigning a macro");
        break;
      case 11:
        if (macros.empty()) return;
        note("delete a macro");
        await(library.deleteMacro(pick(macros.size())), "deleting a macro", uploaded());
        break;
      case 12: {
        const auto count = ctx().history().entries(ctx().profile().productName()).size();
        if (count == 0) return;
        const int number = 1 + static_cast<int>(pick(count));
        note("restore history entry " + std::to_string(number));
        await(view<views::HistoryViewModel>().restore(number), "restoring a history entry", uploaded());
        break;
      }
      default:
        if (!view<views::ProfileOverwriteViewModel>().notice()) return;
        note("use the stored version");
        await(view<views::ProfileOverwriteViewModel>().applyStored(), "using the stored version");
    }
  }

  // The library went to the mouse: its macro memory holds this product's library now.
  std::function<void()> uploaded() {
    return [this] { uploaded_ = Json(ctx().macro().macroList()); };
  }

  // The macro dialog from its opening to its closing; a refusal on the way closes it unsaved.
  void newMacro() {
    auto& library = view<views::MacroLibraryViewModel>();
    library.openCreate();
    try {
      recordMacro();
    } catch (const std::logic_error&) {
      closeDialog();
      throw;
    }
  }
  void recordMacro() {
    auto& library = view<views::MacroLibraryViewModel>();
    auto& editor = view<views::MacroEditorViewModel>();
    library.nameMacro("m" + std::to_string(++names_));
    library.chooseMode(1 + static_cast<int>(pick(2)));
    double t = 1000;
    editor.startRecording(t);
    static const char* codes[][2] = {{"KeyA", "a"}, {"KeyZ", "z"}, {"Digit5", "5"}, {"F5", "F5"}};
    std::vector<views::RecordedInput> inputs;
    for (std::size_t i = 0, n = 1 + pick(6); i < n; ++i) {
      views::RecordedInput in;
      in.code = codes[pick(std::size(codes))][0];
      in.key = codes[pick(std::size(codes))][1];
      for (bool down : {true, false}) {
        t += 1 + static_cast<double>(pick(800));
        in.time = t;
        in.down = down;
        inputs.push_back(in);
      }
    }
    editor.record(inputs);
    if (editor.recording()) editor.stopRecording();
    if (library.save()) uploaded()();
    library.exit();
  }

  // ---- elsewhere: another computer, a raw write, the mouse's own reset

  void changeElsewhere() {
    auto& fw = mouse_->firmware();
    static const sim::SimFirmware factory;
    ++counts_.elsewhere;
    switch (pick(3)) {
      case 0: {  // a binding of another button's factory function, or a key
        const int slot = 1 + static_cast<int>(pick(4));
        const Binding b = pick(2) == 0 ? factory.binding(1 + static_cast<int>(pick(4)))
                                       : Binding{16, 0, static_cast<std::uint8_t>(4 + pick(60)), 0};
        note("elsewhere: button " + std::to_string(slot) + " to " + std::to_string(b[0]) + " " + std::to_string(b[2]));
        fw.setBinding(slot, b[0], b[1], b[2], b[3]);
        break;
      }
      case 1: {  // DPI stages, the report rate, sleep
        auto config = fw.settings();
        const int count = 1 + static_cast<int>(pick(6));
        config.dpi_count = count;
        config.dpi_flag = count;
        config.dpi_index = static_cast<int>(pick(static_cast<std::size_t>(count)));
        for (int s = 0; s < count; ++s)
          config.dpiValue(s) = dpiMin_ + 50 * static_cast<int>(pick(static_cast<std::size_t>(dpiMax_ - dpiMin_) / 50));
        config.report_rate = static_cast<int>(pick(4));
        config.sleep_light = 1 + static_cast<int>(pick(60));
        note("elsewhere: " + std::to_string(count) + " DPI stages, stage 1 at " +
             std::to_string(config.dpi1_value.value_or(-1)));
        fw.setSettings(config);
        break;
      }
      default:  // the mouse's factory reset keeps its macro memory
        note("elsewhere: the mouse's factory reset");
        fw.state.bindings = factory.state.bindings;
        fw.state.settings = factory.state.settings;
    }
  }

  // ---- a cycle's unplug and plug

  std::string productOf(sim::SimModel model) {
    const auto was = mouse_->model();
    mouse_->setModel(model);
    auto name = device::normalizeProductName(mouse_->identity().productName);
    mouse_->setModel(was);
    return name;
  }

  void replug() {
    // Now and then a macro dialog stays open over the unplug: the page waits for it, and a
    // mouse back before it closes keeps the page, which connects again on the arrival.
    const bool held = chance(6) && openDialog();
    // What a page that stays shows of an earlier connection's word, while it is about the
    // profile list of the product that connects again.
    auto noticeBefore = held ? view<views::ProfileOverwriteViewModel>().snapshot()["notice"] : Json();
    control("unplug");
    if (!settle()) return;
    if (held) {
      if (sink_.left || view<views::FrameViewModel>().snapshot()["waitingToLeave"] != true)
        return fail("the page with a macro dialog open did not wait for it when the mouse was pulled out");
    } else {
      // A macro dialog a change left open holds the page until it closes.
      if (!sink_.left && view<views::FrameViewModel>().snapshot()["waitingToLeave"] == true) {
        note("the open macro dialog closed without saving");
        closeDialog();
        if (!settle()) return;
      }
      if (!sink_.left || ctx().state().deviceStatus)
        return fail("the page did not leave when the mouse was pulled out");
      // It went home; the model's DPI range stays known for the changes made elsewhere.
      dpiMin_ = view<views::DpiViewModel>().min();
      dpiMax_ = view<views::DpiViewModel>().max();
      page_.reset();
    }
    for (std::size_t i = 0, n = chance(3) ? 1 + pick(3) : 0; i < n; ++i) changeElsewhere();
    // The same connection, or the cable or receiver chosen at random (the same one again too).
    std::string plug = "plug";
    auto model = mouse_->model();
    if (chance(3)) {
      model = chance(2) ? sim::SimModel::Wired : sim::SimModel::Receiver;
      plug = model == sim::SimModel::Wired ? "mode wired" : "mode receiver";
      if (model != mouse_->model()) ++counts_.modeChanges;
    }
    const auto expected = expect(productOf(model));
    if (held && expected.product != ctx().profile().productName()) noticeBefore = Json();
    control(plug);
    // The home page shows the mouse first; the user opens its page from there.
    if (!settle()) return;
    if (held) {
      note("the macro dialog held over the replug closed");
      closeDialog();
      if (!settle()) return;
      if (sink_.left) return fail("the page left when its dialog closed although the mouse was back");
    } else {
      openPage();
      if (!settle()) return;
    }
    checkHistory(expected, noticeBefore);
    // The offer to share the other connection's profiles and macros, made once.
    auto& share = view<views::ShareViewModel>();
    if (share.snapshot()["offer"].is_string()) {
      if (chance(2)) {
        note("share accepted");
        share.accept();
        ++counts_.shares;
      } else {
        note("share declined");
        share.decline();
      }
      settle();
    } else if (share.snapshot()["sharedWith"].is_string() && chance(20)) {
      note("sharing stopped");
      share.stop();
    }
  }

  static bool sameFunction(const device::MouseKey& k, const Binding& b) {
    return k.type.value_or(-1) == b[0] && k.code1.value_or(-1) == b[1] && k.code2.value_or(-1) == b[2] &&
           k.code3.value_or(-1) == b[3];
  }

  // The differences the connection of `product` will find: the stored active profile against
  // what the mouse holds now.
  Expected expect(const std::string& product) {
    Expected e;
    e.product = product;
    e.historyBefore = history_.entries(product);
    e.storedText = kv_.get(context::ProfileStore::keyFor(product));
    if (!e.storedText) return e;
    for (const auto& p : context::profileListFromJson(Json::parse(*e.storedText)))
      if (p.active) e.active = p;
    if (!e.active) return e;
    const auto& fw = mouse_->firmware();
    if (e.active->mouseKeys)
      for (const auto& k : *e.active->mouseKeys) {
        const int slot = static_cast<int>(k.index.value_or(-1));
        if (slot >= 0 && slot < device::kButtonCount && !sameFunction(k, fw.binding(slot))) ++e.differences;
      }
    if (e.active->defaultConfig) {
      const auto onMouse = fw.settings();
      for (auto name : device::MouseConfig::fieldNames()) {
        const auto& here = *e.active->defaultConfig->field(name);
        const auto& there = *onMouse.field(name);
        if (name != "dpi_flag" && here && there && *here != *there) ++e.differences;
      }
    }
    return e;
  }

  bool openDialog() {
    try {
      view<views::MacroLibraryViewModel>().openCreate();
    } catch (const std::logic_error&) { return false; }
    note("a macro dialog opened");
    return true;
  }
  // "Exit", and "leave without saving" when it asks.
  void closeDialog() {
    auto& library = view<views::MacroLibraryViewModel>();
    library.exit();
    if (!library.snapshot()["dialog"].is_null()) library.directExit();
  }

  // `noticeBefore`: the word a page that stayed open showed before (null for a new page).
  void checkHistory(const Expected& e, const Json& noticeBefore) {
    const std::string product = ctx().profile().productName();
    if (product != e.product) return fail("the page connected to \"" + product + "\", not \"" + e.product + "\"");
    const auto entries = history_.entries(product);
    // The entries the connection added: those before the newest one of before.
    std::size_t added = entries.size();
    if (!e.historyBefore.empty())
      for (std::size_t i = 0; i < entries.size(); ++i)
        if (historyEntryJson(entries[i]) == historyEntryJson(e.historyBefore.front())) added = i;
    const auto notice = view<views::ProfileOverwriteViewModel>().notice();
    counts_.differences += static_cast<long>(e.differences);
    if (e.differences == 0) {
      if (added != 0) fail("the connection kept " + std::to_string(added) + " history entries with nothing different");
      if (view<views::ProfileOverwriteViewModel>().snapshot()["notice"] != noticeBefore)
        fail("the page says the mouse differed (\"" + (notice ? notice->title : "") +
             "\") where it held the profile's own");
      return;
    }
    const std::string what =
        std::to_string(e.differences) + " differences from profile \"" + e.active->nameText() + "\"";
    if (added != 1)
      return fail("the mouse brought " + what + " and the history got " + std::to_string(added) + " entries");
    const auto& entry = entries.front();
    ++counts_.entries;
    if (entry.what != context::kHistoryMouseDiffered || entry.detail != e.active->nameText())
      fail("the mouse brought " + what + " but the history's entry is " + entry.what + " of \"" + entry.detail + "\"");
    if (entry.profiles != e.storedText) fail("the overwrite entry does not hold the profile list as it was stored");
    if (e.active->mouseKeys && entry.mouseKeys != *e.active->mouseKeys)
      fail("the overwrite entry does not hold the profile's own bindings");
    if (e.active->defaultConfig && entry.mouseConfig != e.active->defaultConfig)
      fail("the overwrite entry does not hold the profile's own settings");
    const auto shown = std::min<std::size_t>(e.differences, 6);  // five, then "and N more"
    if (!notice) fail("the mouse brought " + what + " and the page said nothing");
    else if (notice->items.size() != shown)
      fail("the mouse brought " + what + " and the page lists " + std::to_string(notice->items.size()));
    if (view<views::HistoryViewModel>().snapshot()["entries"].size() != entries.size())
      fail("the Others tab's history lists another number of entries than the store holds");
  }

  // ---- the agreement after a cycle

  void checkAgreement() {
    const auto& fw = mouse_->firmware();
    const auto& state = ctx().state();
    const std::string product = ctx().profile().productName();
    const auto text = kv_.get(context::ProfileStore::keyFor(product));
    if (!text) return fail("no profiles are stored for \"" + product + "\"");
    const auto list = context::profileListFromJson(Json::parse(*text));
    std::optional<std::size_t> active;
    for (std::size_t p = 0; p < list.size(); ++p)
      if (list[p].active) active = active ? list.size() : p;
    if (!active || *active >= list.size()) return fail("the stored profiles have not exactly one active");
    const auto profileView = view<views::ProfileViewModel>().snapshot();
    if (state.profileIndex != static_cast<int>(*active) || profileView["activePosition"] != *active ||
        profileView["profiles"].size() != list.size())
      fail("the active profile: stored " + std::to_string(*active) + ", the context " +
           std::to_string(state.profileIndex) + ", the profile view " + profileView["activePosition"].dump());
    const auto& stored = list[*active];

    const auto& macros = ctx().macro().macroList();
    const auto callouts = view<views::ButtonAssignmentViewModel>().snapshot()["callouts"];
    for (int slot = 0; slot < device::kButtonCount; ++slot) {
      const auto s = static_cast<std::size_t>(slot);
      const auto onMouse = fw.binding(slot);
      const auto at = "button " + std::to_string(slot) + " (the mouse has " + std::to_string(onMouse[0]) + " " +
                      std::to_string(onMouse[1]) + " " + std::to_string(onMouse[2]) + "): ";
      if (s >= state.mouseKeys.size() || !sameFunction(state.mouseKeys[s], onMouse)) fail(at + "the context differs");
      if (!stored.mouseKeys || s >= stored.mouseKeys->size() || !sameFunction((*stored.mouseKeys)[s], onMouse))
        fail(at + "the stored profile differs");
      if (onMouse[0] == 112 && onMouse[1] < macros.size() && s < callouts.size() &&
          callouts[s]["label"] != macros[onMouse[1]].name)
        fail(at + "the page names it " + callouts[s]["label"].dump() + ", the library \"" + macros[onMouse[1]].name +
             "\"");
    }

    const auto onMouse = fw.settings();
    for (auto name : device::MouseConfig::fieldNames()) {
      const auto& m = *onMouse.field(name);
      const std::string field(name);
      if (!m) continue;
      if (!state.mouseConfigInfo || state.mouseConfigInfo->field(name)->value_or(-1) != *m)
        fail("setting " + field + ": the context differs from the mouse's " + std::to_string(*m));
      if (!stored.defaultConfig || stored.defaultConfig->field(name)->value_or(-1) != *m)
        fail("setting " + field + ": the stored profile differs from the mouse's " + std::to_string(*m));
    }
    const auto dpiView = view<views::DpiViewModel>().snapshot();
    if (dpiView["count"] != onMouse.dpi_count.value_or(-1)) fail("the DPI view's stage count differs from the mouse's");
    for (int s = 0; s < onMouse.dpi_count.value_or(0) && s < static_cast<int>(dpiView["stages"].size()); ++s)
      if (dpiView["stages"][static_cast<std::size_t>(s)]["dpiValue"] != onMouse.dpiValue(s).value_or(-1))
        fail("DPI stage " + std::to_string(s + 1) + ": the view shows " +
             dpiView["stages"][static_cast<std::size_t>(s)]["dpiValue"].dump() + ", the mouse has " +
             std::to_string(onMouse.dpiValue(s).value_or(-1)));
    if (view<views::PerformanceViewModel>().snapshot()["reportRate"] != onMouse.report_rate.value_or(-1))
      fail("the performance view's report rate differs from the mouse's");

    checkLibrary();
    if (const auto partner = ctx().sharingWith()) {
      if (kv_.get(context::ProfileStore::keyFor(*partner)) != text)
        fail("sharing with \"" + *partner + "\", whose stored profiles differ");
      // A library never stored is an empty one.
      auto library = [this](const std::string& name) {
        return Json::parse(kv_.get(context::MacroStore::keyFor(name)).value_or("[]"));
      };
      if (library(*partner) != library(product)) fail("sharing with \"" + *partner + "\", whose stored macros differ");
    }
  }

  // The stored library and the page's; the mouse's macro memory holds the library last
  // uploaded, which is this one unless the library changed since without the mouse (the other
  // connection's library went to it, or sharing brought another's).
  void checkLibrary() {
    const auto text = kv_.get(ctx().macro().storageKey());
    const Json storedLibrary = text ? Json::parse(*text) : Json::array();
    if (storedLibrary != ctx().macro().macroList()) fail("the stored macro library differs from the page's");
    const auto rows = view<views::MacroLibraryViewModel>().snapshot()["macros"];
    if (rows.size() != storedLibrary.size()) fail("the library view lists another number of macros than the store");
    if (!uploaded_) return;
    const auto image = device::buildMacroImage(device::macroLibraryFromJson(*uploaded_));
    const auto& memory = mouse_->firmware().state.macroMemory;
    if (!std::equal(image.begin(), image.end(), memory.begin()))
      fail("the mouse's macro memory is not the library of " + std::to_string(uploaded_->size()) +
           " macros uploaded last");
    if (*uploaded_ != storedLibrary) ++counts_.libraryAway;
  }

  std::uint64_t seed_;
  asio::io_context io_;
  std::mt19937_64 random_;
  device::HidService hid_{io_};
  sim::SimBackend* backend_ = nullptr;
  device::DeviceLink link_{hid_};
  context::KvStore kv_;
  context::HistoryStore history_{kv_};  // the soak's own reading of the stored history
  kt::i18n::Translator translator_{"en_US"};
  Sink sink_;
  std::shared_ptr<sim::SimMouse> mouse_;
  std::unique_ptr<views::DevicePage> page_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_;

  Counts counts_;
  long cycle_ = 0;
  int names_ = 0;
  int dpiMin_ = 0, dpiMax_ = 0;
  bool busy_ = false;
  std::optional<Json> uploaded_;  // the library the mouse's macro memory holds
  std::deque<std::string> trace_;
  std::vector<std::string> failures_;
};

}  // namespace

int main(int argc, char** argv) {
  return kt::soak::runSoakCommand(argc, argv, {"soak_replug", "--cycles", "cycles", 200, "kt508wx-soak-replug"},
                                  [](std::uint64_t seed, long cycles, const fs::path& dir) {
                                    Soak soak(seed, dir);
                                    return soak.run(cycles);
                                  });
}
