// Mouse fault soak: random user actions through a device page's view models against the
// simulated mouse while it loses, delays and ignores answers, fails writes, sends reports
// nobody asked for and is pulled out and plugged back in (also in the middle of an upload).
//
// Checked all along: no command stays queued without progress for more than 2 s (the link
// answers or times out after 500 ms), no pending mark (upload, profile switch, connecting)
// outlives an idle link by more than 2 s, and every frame the mouse received is 64 bytes with
// values the mouse can take, read the way the simulated firmware reads them. At the end, with
// the faults off, the mouse is plugged in again and read: the store, the view models and the
// mouse must agree.
//
//   soak_mouse_faults [--seconds S] [--seed N]

#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "soak_main.h"

#include "context/kv_store.h"
#include "link/command_channel.h"
#include "hid/hid_service.h"
#include "protocol/macro_image.h"
#include "records/macro_records.h"
#include "protocol/mouse_protocol.h"
#include "i18n/translator.h"
#include "sim/sim_backend.h"
#include "sim/sim_firmware.h"
#include "sim/sim_mouse.h"
#include "views/keys/button_assignment_view_model.h"
#include "views/device_page.h"
#include "views/settings/dpi_view_model.h"
#include "views/frame/frame_view_model.h"
#include "views/keys/macro_editor_view_model.h"
#include "views/keys/macro_library_view_model.h"
#include "views/settings/performance_view_model.h"
#include "views/settings/profile_view_model.h"

namespace asio = boost::asio;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using kt::Bytes;
using kt::context::Json;
namespace views = kt::views;
namespace device = kt::device;
namespace sim = kt::sim;

namespace {

const std::string kProduct = "KT508WX";

asio::awaitable<std::vector<device::HidDevicePtr>> chooseAll(std::vector<device::HidDevicePtr> candidates) {
  co_return candidates;
}

// The page's notices; error notices are what the user is told about failures.
struct Sink : views::PageSink {
  long errors = 0;  // error notices of a macro upload: given while one runs
  std::vector<std::string> lastErrors;
  std::function<bool()> uploading;
  std::function<Json()> library;
  Json toldLibrary;  // the library when the last upload error notice came
  void notice(const views::Notice& n) override {
    if (n.status == "error" && uploading && uploading()) {
      ++errors;
      toldLibrary = library();
      lastErrors.push_back(n.title);
      if (lastErrors.size() > 5) lastErrors.erase(lastErrors.begin());
    }
  }
  void event(std::string_view, const nlohmann::ordered_json&) override {}
};

// The firmware's own positions for a macro read (length, then the address low and high byte)
// and the size of its answer: what the mouse can serve.
constexpr std::size_t kReadLengthPos = 2;
constexpr std::size_t kReadAddressPos = 3;
constexpr std::size_t kMaxReadPiece = 56;

struct Counts {
  long actions = 0;
  long refused = 0;     // actions the view models turned down as out of place (the RPC's -32600/-32602)
  long unanswered = 0;  // waited-for writes that failed with the mouse's silence named
  long faults = 0;
  long reconnects = 0;
  long frames = 0;
  long findings = 0;
};

class Soak {
 public:
  Soak(std::uint64_t seed, const fs::path& dir)
      : random_(seed), kv_(dir / "store.sqlite3"), guard_(asio::make_work_guard(io_)) {
    auto b = std::make_unique<sim::SimBackend>(io_);
    backend_ = b.get();
    hid_.addBackend(std::move(b));
    link_.registry.setChooser(chooseAll);
    mouse_ = std::make_shared<sim::SimMouse>(io_, sim::SimModel::Wired);
    mouse_->latency = 1ms;
    backend_->plug(mouse_);
    {
      device::HidService::UserAction action(hid_);
      bool done = false;
      asio::co_spawn(io_, link_.registry.devices(true),
                     [&](std::exception_ptr, std::vector<device::HidDeviceEntry>) { done = true; });
      runUntil([&] { return done; }, 5s);
    }
    page_ = std::make_unique<views::DevicePage>(io_, link_, kv_, translator_, sink_);
    sink_.uploading = [this] { return library().uploading(); };
    sink_.library = [this] { return ctx().macro().macroList(); };
    frame().open(kProduct);
    keys();
    editor();
    library();
    dpi();
    perf();
    profile();
    watchDpiFields();
  }

  int run(std::chrono::seconds length, std::uint64_t seed) {
    if (!runUntil([&] { return connected() && idleFor(50ms); }, 10s)) finding("the first connection did not finish");
    const auto end = Clock::now() + length;
    while (Clock::now() < end && counts_.findings == 0) {
      if (pick(4) == 0) fault();
      else action();
      runFor(std::chrono::milliseconds(pick(25)));
      check();
    }
    finalCheck();
    std::cout << "soak_mouse_faults: actions " << counts_.actions << " (refused as out of place " << counts_.refused
              << ", told the mouse did not answer " << counts_.unanswered << "), faults injected " << counts_.faults
              << ", reconnects " << counts_.reconnects << ", frames checked " << counts_.frames
              << ", upload error notices " << sink_.errors << ", losses/disagreements " << counts_.findings << ", seed "
              << seed << std::endl;
    return counts_.findings == 0 ? 0 : 1;
  }

 private:
  views::FrameViewModel& frame() { return page_->view<views::FrameViewModel>(); }
  views::ButtonAssignmentViewModel& keys() { return page_->view<views::ButtonAssignmentViewModel>(); }
  views::MacroEditorViewModel& editor() { return page_->view<views::MacroEditorViewModel>(); }
  views::MacroLibraryViewModel& library() { return page_->view<views::MacroLibraryViewModel>(); }
  views::DpiViewModel& dpi() { return page_->view<views::DpiViewModel>(); }
  views::PerformanceViewModel& perf() { return page_->view<views::PerformanceViewModel>(); }
  views::ProfileViewModel& profile() { return page_->view<views::ProfileViewModel>(); }
  kt::context::DeviceContext& ctx() { return page_->ctx(); }

  std::size_t pick(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random_() % n); }

  void finding(const std::string& what) {
    ++counts_.findings;
    std::cout << "FOUND: " << what << std::endl;
    if (counts_.findings == 1) {
      std::cout << "the DPI view's last events, oldest first:" << std::endl;
      for (const auto& line : trace_) std::cout << "  " << line << std::endl;
    }
  }

  // What the DPI view saw and did, kept short: printed with the first finding.
  void note(std::string line) {
    trace_.push_back(std::move(line));
    if (trace_.size() > 60) trace_.pop_front();
  }
  std::string dpiPicture() {
    std::string out = "view [";
    for (const auto& stage : dpi().stages()) out += std::to_string(stageValue(stage)) + " ";
    out += "] count " + std::to_string(dpi().count()) + ", record ";
    const auto& record = ctx().state().mouseConfigInfo;
    if (!record) return out + "none";
    out += "[";
    for (int i = 0; i < 6; ++i) out += std::to_string(record->dpiValue(i).value_or(-1)) + " ";
    out += "] count " + std::to_string(record->dpi_count.value_or(-1)) + ", dpiSyncData " +
           (ctx().state().dpiSyncData ? "set" : "clear") + (ctx().connectedMouse() ? "" : ", no mouse");
    return out;
  }
  void watchDpiFields() {
    page_->watchCtx([this](const std::set<std::string>& names) {
      std::string which;
      for (const char* name : {"connectedMouse", "deviceStatus", "profileIndex", "dpiSyncData", "mouseConfigInfo",
                               "mouseDPIGroups", "mouseDPIInfo"})
        if (names.count(name)) which += std::string(name) + " ";
      if (!which.empty()) note("changed " + which + "-> " + dpiPicture());
    });
  }

  // ---- the loop

  void runFor(std::chrono::milliseconds d) {
    io_.run_for(d);
    watch();
  }
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!done() && Clock::now() < end) runFor(5ms);
    return done();
  }
  // Runs a view model's coroutine (an RPC method that waits) as a session does: the session
  // answers its requests one after another, so no other action starts before it ends. An
  // exception other than a refusal is a finding.
  void spawn(asio::awaitable<void> work, std::string what) {
    busy_ = true;
    busyWhat_ = what;
    asio::co_spawn(io_, std::move(work), [this, what](std::exception_ptr error) {
      busy_ = false;
      noteError(error, what);
    });
  }
  void spawnBool(asio::awaitable<bool> work, std::string what) {
    busy_ = true;
    busyWhat_ = what;
    asio::co_spawn(io_, std::move(work), [this, what](std::exception_ptr error, bool) {
      busy_ = false;
      noteError(error, what);
    });
  }
  void noteError(std::exception_ptr error, const std::string& what) {
    if (!error) return;
    try {
      std::rethrow_exception(error);
    } catch (const std::invalid_argument&) { ++counts_.refused; } catch (const std::logic_error&) {
      ++counts_.refused;
    } catch (const device::LinkFailed&) {
      ++counts_.unanswered;  // the mouse did not take it, and the caller was told so
    } catch (const std::exception& e) { finding(what + " failed: " + e.what()); }
  }

  std::size_t queuedEntries() const {
    std::size_t n = 0;
    for (const auto& [address, queue] : link_.commandQueues) n += queue->commandQueue.size();
    return n;
  }
  // Runs what the loop has ready until nothing is: the context's and the views' change
  // announcements of the last answers included.
  void drain() {
    while (io_.poll() > 0) {}
    watch();
  }

  // Progress of the link: something left the queues or reached the mouse. The link is idle
  // from the moment nothing is queued or in flight and nothing moved since.
  void watch() {
    const auto now = Clock::now();
    const auto state = std::make_pair(queuedEntries(), mouse_->wireLog().size());
    if (state != lastLinkState_) {
      lastProgress_ = now;
      lastLinkState_ = state;
      idleSince_.reset();
    }
    if (state.first > 0 && now - lastProgress_ > 2s && !stuckReported_) {
      stuckReported_ = true;
      finding("a command stayed queued for more than 2 s without an answer or a timeout (" +
              std::to_string(state.first) + " queued)");
    }
    if (link_.idle()) {
      if (!idleSince_) idleSince_ = now;
    } else {
      idleSince_.reset();
    }
    if (idleSince_ && now - *idleSince_ > 2s && !markReported_) {
      std::string marks;
      if (library().uploading()) marks += " upload";
      if (profile().switching()) marks += " profile-switch";
      if (frame().connecting()) marks += " connecting";
      if (busy_) marks += " session-request (" + busyWhat_ + ")";
      if (!marks.empty()) {
        markReported_ = true;
        finding("pending mark(s)" + marks + " still set 2 s after the link went idle");
      }
    }
  }

  // ---- faults

  void fault() {
    ++counts_.faults;
    // Some unplugs fall in the middle of an upload.
    if (plugged_ && library().uploading() && pick(30) == 0) return unplug();
    switch (pick(60)) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4: mouse_->dropNextAnswers(1 + static_cast<int>(pick(3))); break;
      case 5:
      case 6:
      case 7:
      case 8:
      case 9:
        mouse_->delayNextAnswer(std::chrono::milliseconds(100 + pick(900)));  // late, often past the 500 ms
        break;
      case 10:
      case 11:
      case 12: {  // answers of one command kind lost for a while
        const int command = pick(2) == 0 ? device::MouseCommand::MacroWrite : device::MouseCommand::WriteSettings;
        mouse_->dropAnswersWhere([command](const Bytes& f) { return f.size() > 1 && f[1] == command; });
        clearLater_.push_back(
            {Clock::now() + std::chrono::milliseconds(200 + pick(800)), [this] { mouse_->dropAnswersWhere({}); }});
        break;
      }
      case 13:
      case 14:
      case 15: {  // the mouse answers writes of bindings or settings but loses them
        const int command = pick(2) == 0 ? device::MouseCommand::WriteBindings : device::MouseCommand::WriteSettings;
        mouse_->ignoreFramesWhere(
            [command](const Bytes& f) { return f.size() > 1 && f[0] == device::ReportId::Mouse && f[1] == command; });
        clearLater_.push_back(
            {Clock::now() + std::chrono::milliseconds(100 + pick(500)), [this] { mouse_->ignoreFramesWhere({}); }});
        break;
      }
      case 16:
        mouse_->writeFailure = "the bus refused the report";
        clearLater_.push_back(
            {Clock::now() + std::chrono::milliseconds(20 + pick(200)), [this] { mouse_->writeFailure.reset(); }});
        break;
      case 19:
      case 20:
      case 21:
      case 22:
      case 23:
      case 24:
      case 25:
      case 26: {
        // A report nobody asked for: random bytes, or one of the mouse's own.
        switch (pick(3)) {
          case 0: {
            Bytes stray(sim::kInputReportSize);
            for (auto& b : stray) b = static_cast<std::uint8_t>(pick(256));
            mouse_->sendStrayReport(stray);
            break;
          }
          case 1: mouse_->pressDpiButton(); break;
          default: mouse_->changeBattery(static_cast<int>(pick(101)), pick(2) == 0);
        }
        break;
      }
      case 27:
      case 28:
      case 29: mouse_->latency = std::chrono::microseconds(pick(3) == 0 ? 0 : 1000 * (1 + pick(30))); break;
      case 30:
        if (plugged_) unplug();
        break;
      default: --counts_.faults;  // this turn brings none
    }
  }
  void unplug() {
    note("unplug");
    backend_->unplug(mouse_);
    plugged_ = false;
    replugAt_ = Clock::now() + std::chrono::milliseconds(30 + pick(700));
  }
  void replug() {
    note("replug");
    backend_->plug(mouse_);
    plugged_ = true;
    replugAt_.reset();
    ++counts_.reconnects;
  }

  // ---- user actions

  void action() {
    if (busy_) return;  // the session still works on the previous request
    ++counts_.actions;
    try {
      doAction();
    } catch (const std::invalid_argument&) { ++counts_.refused; } catch (const std::logic_error&) {
      ++counts_.refused;
    } catch (const std::exception& e) { finding(std::string("an action failed: ") + e.what()); }
  }

  void doAction() {
    const auto& macros = ctx().macro().macroList();
    switch (pick(16)) {
      case 0:
      case 1: {
        auto& d = dpi();
        const int stage = static_cast<int>(pick(static_cast<std::size_t>(std::max(1, d.count()))));
        const double value = 50.0 + static_cast<double>(pick(13000)) + (pick(2) ? 0.5 : 0.0);
        note("select " + std::to_string(stage) + ", commit " + std::to_string(value));
        try {
          d.selectStage(stage);
          d.commit(value);
        } catch (const std::exception& e) {
          note(std::string("  refused: ") + e.what() + " -> " + dpiPicture());
          throw;
        }
        note("  -> " + dpiPicture());
        break;
      }
      case 2:
        note("restore default");
        dpi().restoreDefault();
        note("  -> " + dpiPicture());
        break;
      case 3: {
        auto& p = perf();
        switch (pick(5)) {
          case 0: p.releaseSleep(1 + static_cast<int>(pick(60))); break;
          case 1: p.setNeverSleep(pick(2) == 0); break;
          case 2: p.setScrollDirection(static_cast<int>(pick(2))); break;
          case 3: p.setWakeUp(static_cast<int>(pick(2))); break;
          default: p.setReportRate(static_cast<int>(pick(4)));
        }
        break;
      }
      case 4:
        note("switch profile");
        profile().switchProfile(pick(profile().profileCount()));
        break;
      case 5:
        if (profile().profileCount() < 5) profile().createProfile("soak " + std::to_string(++names_));
        else profile().renameProfile(pick(profile().profileCount()), "soak " + std::to_string(++names_));
        break;
      case 6:
        if (profile().profileCount() > 1) profile().delProfile(pick(profile().profileCount()));
        break;
      case 7:
      case 8: {
        static const char* palettes[] = {"systemKey", "keyboardKey", "order"};
        keys().setSelKeyIndex(1 + static_cast<int>(pick(4)));
        keys().assignRow(palettes[pick(3)], pick(4), pick(12));
        break;
      }
      case 9: spawnBool(keys().restoreDefault(1 + static_cast<int>(pick(4))), "restoring a button"); break;
      case 10:
        if (pick(4) == 0) spawnBool(keys().restoreAll(), "restoring every button");
        break;
      case 11:
      case 12: editMacro(macros.empty() || macros.size() < 4 || pick(3) == 0); break;
      case 13:
        if (!macros.empty()) {
          keys().setSelKeyIndex(1 + static_cast<int>(pick(4)));
          spawnBool(library().assign(pick(macros.size())), "assigning a macro");
        }
        break;
      case 14:
        if (!macros.empty() && pick(2) == 0) spawn(library().deleteMacro(pick(macros.size())), "deleting a macro");
        break;
      default: break;  // the user looks at the page
    }
  }

  // A macro dialog from its opening to its closing: named, a mode chosen, events recorded,
  // saved (sometimes left without saving).
  void editMacro(bool create) {
    auto& lib = library();
    const auto& macros = ctx().macro().macroList();
    if (create) {
      lib.openCreate();
      lib.nameMacro("m" + std::to_string(++names_));
      for (int mode = 0; mode < 6; ++mode) {
        try {
          lib.chooseMode(mode);
          break;
        } catch (const std::invalid_argument&) {}
      }
    } else {
      lib.openEdit(pick(macros.size()));
    }
    auto& ed = editor();
    if (pick(3) == 0) lib.resetEvents();
    double t = 1000;
    ed.startRecording(t);
    std::vector<views::RecordedInput> inputs;
    static const char* codes[][2] = {{"KeyA", "a"},  {"KeyZ", "z"},          {"Digit5", "5"}, {"ShiftLeft", "Shift"},
                                     {"Space", " "}, {"ArrowUp", "ArrowUp"}, {"F5", "F5"}};
    const std::size_t events = 1 + pick(12);
    for (std::size_t i = 0; i < events; ++i) {
      views::RecordedInput in;
      in.mouse = pick(5) == 0;
      in.button = static_cast<int>(pick(5));
      const auto& code = codes[pick(std::size(codes))];
      in.code = code[0];
      in.key = code[1];
      t += 1 + static_cast<double>(pick(3000));
      in.time = t;
      in.down = true;
      inputs.push_back(in);
      t += 1 + static_cast<double>(pick(500));
      in.time = t;
      in.down = false;
      inputs.push_back(in);
    }
    ed.record(inputs);
    if (ed.recording()) ed.stopRecording();
    if (pick(6) == 0) {
      lib.exit();
      lib.directExit();
      return;
    }
    lib.save();
    lib.exit();
  }

  // ---- invariants along the way

  void check() {
    const auto now = Clock::now();
    for (auto it = clearLater_.begin(); it != clearLater_.end();) {
      if (now >= it->first) {
        it->second();
        it = clearLater_.erase(it);
      } else {
        ++it;
      }
    }
    if (replugAt_ && now >= *replugAt_) replug();
    checkFrames();
    if (ctx().macro().macroList() != lastLibrary_) {
      lastLibrary_ = ctx().macro().macroList();
      libraryChangedAway_ = !ctx().connectedMouse();
      uploadSinceChange_ = false;
    }
    uploadSinceChange_ = uploadSinceChange_ || library().uploading();
  }

  // Every frame is read as the firmware reads it, on a firmware of the soak's own.
  void checkFrames() {
    const auto& log = mouse_->wireLog();
    for (; checkedFrames_ < log.size(); ++checkedFrames_) {
      ++counts_.frames;
      const Bytes& f = log[checkedFrames_];
      if (auto problem = frameProblem(f))
        finding("frame " + std::to_string(checkedFrames_) + " " + kt::toHex(f) + ": " + *problem);
    }
  }

  std::optional<std::string> frameProblem(const Bytes& f) {
    if (f.size() != 64) return "is " + std::to_string(f.size()) + " bytes, not 64";
    bool changed = false;
    if (f[0] == device::ReportId::Mouse) {
      switch (f[1]) {
        case device::MouseCommand::Version:
        case device::MouseCommand::Battery:
        case device::MouseCommand::ReadBindings:
        case device::MouseCommand::ReadSettings:
        case device::MouseCommand::LightMode:
        case device::MouseCommand::MacroCommit: return std::nullopt;
        case device::MouseCommand::WriteBindings: {
          reader_.answer(f, changed);
          const auto left = reader_.binding(0);
          if (left != factory_.binding(0)) return "the left button loses its function";
          for (int slot = 1; slot < device::kButtonCount; ++slot) {
            const auto b = reader_.binding(slot);
            if (b[0] == 112 && b[1] >= 32) return "a button plays macro " + std::to_string(b[1]) + " of at most 32";
          }
          return std::nullopt;
        }
        case device::MouseCommand::WriteSettings: {
          reader_.answer(f, changed);
          const auto c = reader_.settings();
          const auto count = c.dpi_count.value_or(0);
          if (count < 1 || count > 6) return "DPI stage count " + std::to_string(count);
          const auto index = c.dpi_index.value_or(-1);
          if (index < 0 || index >= count) return "DPI stage " + std::to_string(index) + " of " + std::to_string(count);
          for (int s = 0; s < count; ++s) {
            const auto v = c.dpiValue(s).value_or(0);
            if (v < dpi().min() || v > dpi().max()) return "DPI " + std::to_string(v) + " outside the model's range";
          }
          const auto rate = c.report_rate.value_or(-1);
          if (rate < 0 || rate > 3) return "report rate index " + std::to_string(rate);
          if (c.scroll_flag.value_or(-1) > 1) return "scroll direction " + std::to_string(c.scroll_flag.value_or(-1));
          if (c.wakeup_flag.value_or(-1) > 1) return "wake-up " + std::to_string(c.wakeup_flag.value_or(-1));
          return std::nullopt;
        }
        case device::MouseCommand::MacroWrite:
          reader_.answer(f, changed);
          if (reader_.lastPieceStatus() == sim::SimPieceStatus::BadChecksum) return "macro piece with a wrong checksum";
          if (reader_.lastPieceStatus() == sim::SimPieceStatus::OutOfRange) return "macro piece past the memory";
          return std::nullopt;
      }
      return "unknown command " + std::to_string(f[1]);
    }
    if (f[0] == device::ReportId::MacroMemory) {
      if (f[1] == device::MacroMemoryCommand::Erase) return std::nullopt;
      if (f[1] == device::MacroMemoryCommand::Read) {
        const std::size_t n = f[kReadLengthPos];
        const std::size_t address = f[kReadAddressPos] | (f[kReadAddressPos + 1] << 8);
        if (n == 0 || n > kMaxReadPiece || address + n > sim::kSimMacroMemorySize)
          return "macro read of " + std::to_string(n) + " bytes at " + std::to_string(address);
        return std::nullopt;
      }
      return "unknown macro memory command " + std::to_string(f[1]);
    }
    return "unknown report id " + std::to_string(f[0]);
  }

  // ---- the final agreement

  void finalCheck() {
    // The faults stop; whatever the user started finishes.
    mouse_->dropAnswersWhere({});
    mouse_->ignoreFramesWhere({});
    mouse_->cancelPendingAnswerFaults();
    mouse_->writeFailure.reset();
    mouse_->latency = 1ms;
    clearLater_.clear();
    if (!plugged_) replug();
    if (!runUntil(
            [&] { return !busy_ && connected() && idleFor(200ms) && !library().uploading() && !profile().switching(); },
            60s))
      finding("the page did not settle after the faults stopped");
    drain();
    checkFrames();

    // Pulled out and plugged in again: the page connects and reads everything (version,
    // battery, bindings, settings) and stores what the mouse holds.
    note("final unplug");
    backend_->unplug(mouse_);
    plugged_ = false;
    if (!runUntil([&] { return !ctx().state().deviceStatus; }, 5s)) finding("the page did not see the final unplug");
    replug();
    if (!runUntil([&] { return connected() && idleFor(100ms); }, 20s))
      finding("the page did not connect again after the final replug");
    drain();
    checkFrames();
    if (!ctx().linkFailures.empty()) finding("the final read had commands without an answer");

    const auto& fw = mouse_->firmware();
    const auto& state = ctx().state();
    // Bindings: the mouse, the context and the stored active profile.
    const Json stored = storedActiveProfile();
    if (state.mouseKeys.size() < static_cast<std::size_t>(device::kButtonCount))
      finding("the context holds fewer than 5 bindings");
    for (int slot = 0; slot < device::kButtonCount && slot < static_cast<int>(state.mouseKeys.size()); ++slot) {
      const auto& k = state.mouseKeys[static_cast<std::size_t>(slot)];
      const auto b = fw.binding(slot);
      const std::array<std::int64_t, 4> ctxValues = {k.type.value_or(-1), k.code1.value_or(-1), k.code2.value_or(-1),
                                                     k.code3.value_or(-1)};
      const std::array<std::int64_t, 4> mouseValues = {b[0], b[1], b[2], b[3]};
      if (ctxValues != mouseValues) finding("button " + std::to_string(slot) + ": context and mouse differ");
      const Json sk = stored.value("mouseKeys", Json::array());
      if (static_cast<std::size_t>(slot) >= sk.size()) {
        finding("button " + std::to_string(slot) + " missing from the stored profile");
        continue;
      }
      const Json& s = sk[static_cast<std::size_t>(slot)];
      const std::array<std::int64_t, 4> storedValues = {s.value("type", -1), s.value("code1", -1), s.value("code2", -1),
                                                        s.value("code3", -1)};
      if (storedValues != mouseValues) finding("button " + std::to_string(slot) + ": stored profile and mouse differ");
      if (mouseValues[0] == 112 && static_cast<std::size_t>(mouseValues[1]) >= ctx().macro().macroList().size()) {
        const std::string what = "button " + std::to_string(slot) + " plays macro " + std::to_string(mouseValues[1]) +
                                 " that the library lacks";
        // The mouse's own bindings win when it connects, so a library changed while the mouse
        // could not take it (away, or an upload the user was told failed) leaves bindings that
        // name its old macros. Counted, not a loss: the user was told, and the page marking a
        // library that is not on the mouse is work of its own.
        if (libraryChangedAway_ || sink_.toldLibrary == ctx().macro().macroList())
          std::cout << "told: " << what << " (the library changed while the mouse could not take it)" << std::endl;
        else finding(what);
      }
    }
    // Settings and DPI: the mouse, the context, the stored profile, the views.
    const auto mouseConfig = fw.settings();
    if (!state.mouseConfigInfo) {
      finding("the context holds no settings");
    } else {
      const auto& c = *state.mouseConfigInfo;
      const Json sc = stored.value("defaultConfig", Json::object());
      for (const char* name : {"report_rate", "dpi_index", "dpi_count", "dpi1_value", "dpi2_value", "dpi3_value",
                               "dpi4_value", "dpi5_value", "dpi6_value", "scroll_flag", "sleep_light", "wakeup_flag"}) {
        const auto m = mouseConfig.field(name)->value_or(-1);
        if (c.field(name)->value_or(-1) != m) finding(std::string("setting ") + name + ": context and mouse differ");
        if (sc.value(name, std::int64_t{-1}) != m)
          finding(std::string("setting ") + name + ": stored profile and mouse differ");
      }
      const auto& stages = dpi().stages();
      for (int s = 0; s < mouseConfig.dpi_count.value_or(0); ++s) {
        const auto m = mouseConfig.dpiValue(s).value_or(-1);
        const auto shown =
            s < static_cast<int>(stages.size()) ? stageValue(stages[static_cast<std::size_t>(s)]) : std::int64_t{-1};
        if (shown != m)
          finding("DPI stage " + std::to_string(s) + ": the DPI view shows " + std::to_string(shown) +
                  ", the mouse has " + std::to_string(m) + ", the context " +
                  std::to_string(c.dpiValue(s).value_or(-1)) + (state.dpiSyncData ? " (dpiSyncData still set)" : ""));
      }
      if (perf().reportRate() != mouseConfig.report_rate.value_or(-1))
        finding("report rate: the performance view and the mouse differ");
      const auto sleep = mouseConfig.sleep_light.value_or(-1);
      if (sleep > 0 && perf().sleepMinutes() != sleep)
        finding("sleep: the performance view shows " + std::to_string(perf().sleepMinutes()) + " min, the mouse has " +
                std::to_string(sleep) + ", the context " + std::to_string(c.sleep_light.value_or(-1)));
      if ((sleep == 0) != perf().neverSleep()) finding("never sleep: the performance view and the mouse differ");
    }
    // The macro memory against the stored library.
    const auto text = kv_.get(ctx().macro().storageKey());
    const Json storedLibrary = text ? Json::parse(*text) : Json::array();
    if (storedLibrary != ctx().macro().macroList()) finding("the macro library in the store differs from the page's");
    const auto image = device::buildMacroImage(device::macroLibraryFromJson(storedLibrary));
    const auto& memory = fw.state.macroMemory;
    std::size_t differsAt = image.size();
    for (std::size_t i = 0; i < image.size(); ++i)
      if (i >= memory.size() || memory[i] != image[i]) {
        differsAt = i;
        break;
      }
    if (differsAt == image.size()) return;
    // A mouse whose macro memory was never written holds no macros, as an empty library says.
    if (storedLibrary.empty() && std::all_of(memory.begin(), memory.end(), [](std::uint8_t b) { return b == 0xFF; }))
      return;
    const std::string what = "the mouse's macro memory differs from the stored library (" +
                             std::to_string(storedLibrary.size()) + " macros, " + std::to_string(image.size()) +
                             " bytes) from byte " + std::to_string(differsAt);
    // Told: an upload error notice came while the library was as it is now.
    if (sink_.toldLibrary != storedLibrary)
      return finding(what + ", and the user was never told (the last change of the library came " +
                     (libraryChangedAway_ ? "while no mouse was connected" : "with the mouse connected") + "; " +
                     (uploadSinceChange_ ? "an upload ran after it)" : "no upload ran after it)"));
    // The user was told that the mouse does not hold the library ("...": the last notice); saving
    // again with the mouse at hand must bring them together.
    std::cout << "told: " << what << " (\"" << (sink_.lastErrors.empty() ? "" : sink_.lastErrors.back()) << "\")"
              << std::endl;
    if (storedLibrary.empty()) return finding(what + "; an empty library cannot be saved again");
    library().openEdit(0);
    library().save();
    library().exit();
    if (!runUntil([&] { return !library().uploading() && idleFor(100ms); }, 60s))
      return finding("the upload after saving again did not end");
    drain();
    const auto again = device::buildMacroImage(device::macroLibraryFromJson(ctx().macro().macroList()));
    if (!std::equal(again.begin(), again.end(), mouse_->firmware().state.macroMemory.begin()))
      finding(what + "; saving again did not bring the mouse in step");
  }

  static std::int64_t stageValue(const kt::device::DpiStage& stage) { return stage.dpiValue; }

  Json storedActiveProfile() {
    const auto text = kv_.get(ctx().profile().storageKey());
    if (!text) {
      finding("no profiles stored");
      return Json::object();
    }
    const Json list = Json::parse(*text);
    const auto index = static_cast<std::size_t>(std::max(0, ctx().state().profileIndex));
    if (!list.is_array() || index >= list.size()) {
      finding("the stored profiles lack the active one");
      return Json::object();
    }
    return list[index];
  }

  // The page's connection sequence has run to its end: the context listens to the mouse.
  bool connected() {
    const auto& m = ctx().connectedMouse();
    if (!m || !ctx().state().deviceStatus) return false;
    for (const auto& l : m->onListeners())
      if (l.name == "mouse_status") return true;
    return false;
  }

  bool idleFor(std::chrono::milliseconds d) const { return idleSince_ && Clock::now() - *idleSince_ >= d; }

  asio::io_context io_;
  std::mt19937_64 random_;
  device::HidService hid_{io_};
  sim::SimBackend* backend_ = nullptr;
  device::DeviceLink link_{hid_};
  kt::context::KvStore kv_;
  kt::i18n::Translator translator_{"en_US"};
  Sink sink_;
  std::shared_ptr<sim::SimMouse> mouse_;
  std::unique_ptr<views::DevicePage> page_;
  asio::executor_work_guard<asio::io_context::executor_type> guard_;

  Counts counts_;
  std::deque<std::string> trace_;
  bool plugged_ = true;
  std::optional<Clock::time_point> replugAt_;
  std::vector<std::pair<Clock::time_point, std::function<void()>>> clearLater_;
  int names_ = 0;
  bool busy_ = false;
  std::string busyWhat_;
  bool libraryChangedAway_ = false;
  bool uploadSinceChange_ = false;
  Json lastLibrary_ = Json::array();
  std::size_t checkedFrames_ = 0;
  sim::SimFirmware reader_;
  const sim::SimFirmware factory_;
  std::pair<std::size_t, std::size_t> lastLinkState_{0, 0};
  Clock::time_point lastProgress_ = Clock::now();
  std::optional<Clock::time_point> idleSince_;
  bool stuckReported_ = false;
  bool markReported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  return kt::soak::runSoakCommand(argc, argv, {"soak_mouse_faults", "--seconds", "s", 60, "kt508wx-soak-mouse"},
                                  [](std::uint64_t seed, long seconds, const fs::path& dir) {
                                    Soak soak(seed, dir);
                                    return soak.run(std::chrono::seconds(seconds), seed);
                                  });
}
