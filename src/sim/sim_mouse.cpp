/*
 * Connects the firmware model to a transport: a received frame is logged, answered by the
 * firmware, and the reply is passed to the emitter at once or through a timer on `io_`. The fault
 * controls step in along that path, after logging and before delivery. Changes to the firmware's
 * memory are written to the state file, if one is set, before the matching report goes out.
 * Reports are discarded while no emitter is set.
 */
#include "sim/sim_mouse.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <thread>

#include "base/console.h"
#include "base/paths.h"
#include "records/device_facts.h"

namespace kt::sim {

// These are filled during static initialization, so an initializer in another source file may
// still see 0.
const int kWiredVendorId = device::deviceFacts().simulatedMouse.wiredVendorId;
const int kReceiverVendorId = device::deviceFacts().simulatedMouse.receiverVendorId;
const int kSimProductId = device::deviceFacts().simulatedMouse.productId;

SimMouse::SimMouse(asio::io_context& io, SimModel model) : io_(io), model_(model) {}

device::HidDeviceInfo SimMouse::identity() const {
  device::HidDeviceInfo info;
  const bool wired = model_ == SimModel::Wired;
  info.vendorId = wired ? kWiredVendorId : kReceiverVendorId;
  info.productId = kSimProductId;
  info.productName = wired ? "KT508WX" : "2.4G Wireless USB DONGLE";
  info.serialNumber = wired ? "SIM-KT508WX-0001" : "SIM-DONGLE-0001";
  // A pointer collection beside the vendor configuration interface, as the mouse shows them.
  info.collections = std::vector<device::HidCollectionInfo>{{1, 2}, {0xFF01, 0x10}};
  return info;
}

void SimMouse::setLogFile(const std::filesystem::path& file) {
  logFile_ = std::make_unique<std::ofstream>(file, std::ios::app);
  if (!*logFile_) throw std::runtime_error("cannot write the wire log \"" + utf8(file) + "\"");
}

// Logging comes first, so frames that are ignored, dropped or met with silence still appear in the
// wire log.
void SimMouse::receiveOutputReport(std::uint8_t reportId, std::span<const std::uint8_t> data) {
  Bytes frame;
  frame.reserve(data.size() + 1);
  frame.push_back(reportId);
  frame.insert(frame.end(), data.begin(), data.end());
  wireLog_.push_back(frame);
  wireTimes_.push_back(nowMs());
  if (logFile_) *logFile_ << toHex(frame) << std::endl;
  if (silent) return;

  std::optional<Bytes> reply;
  if (ignoreWhere_ && ignoreWhere_(frame)) {
    // Answered as if acted on, from a copy of the firmware that is then thrown away.
    auto firmware = firmware_;
    bool changed = false;
    reply = firmware.answer(frame, changed);
  } else {
    reply = answer(frame);
  }
  if (!reply) return;
  // By now the firmware has handled the frame; just the answer is lost. Frames that have no answer
  // do not use up the count.
  if (dropAnswers_ > 0) {
    --dropAnswers_;
    return;
  }
  if (dropWhere_ && dropWhere_(frame)) return;
  auto delay = latency + extraDelay_;
  // The extra delay serves one delivered answer. Dropped answers return earlier and leave it for
  // the next.
  extraDelay_ = {};
  deliverAfter(delay, std::move(*reply));
  if (writeDuration.count() > 0) std::this_thread::sleep_for(writeDuration);
}

void SimMouse::sendStrayReport(Bytes data) { emit(std::move(data)); }

std::optional<Bytes> SimMouse::answer(const Bytes& frame) {
  bool changed = false;
  auto reply = firmware_.answer(frame, changed);
  if (changed) saveState();
  return reply;
}

void SimMouse::pressDpiButton() {
  auto report = firmware_.pressDpiButton();
  // Saving comes before sending because `emit` calls the emitter directly, and a receiver may look
  // at the state file at once.
  saveState();
  emit(std::move(report));
}

void SimMouse::changeReportRate(int index) {
  auto report = firmware_.changeReportRate(index);
  saveState();
  emit(std::move(report));
}

void SimMouse::changeBattery(int level, bool charging) {
  auto report = firmware_.changeBattery(level, charging);
  saveState();
  emit(std::move(report));
}

void SimMouse::sendMouseStatus(int status) { emit(firmware_.statusReport(status)); }
void SimMouse::sendMatch() { emit(firmware_.matchReport()); }

void SimMouse::setStateFile(const std::filesystem::path& file) {
  stateFile_ = file;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    saveState();
    return;
  }
  try {
    std::ifstream in(file);
    // Assigned after parsing has succeeded, so a bad file leaves the firmware's current state in
    // place, and the save below then overwrites that file.
    firmware_.state = SimMouseState::fromJson(nlohmann::json::parse(in));
  } catch (const std::exception& e) {
    logWarn("the simulated mouse's memory in \"" + utf8(file) + "\" cannot be read (" + e.what() +
            "); starting with a fresh mouse");
    saveState();
  }
}

void SimMouse::saveState() {
  if (stateFile_.empty()) return;
  // Written beside and renamed over, so a run that stops half-way leaves the old memory.
  auto temp = stateFile_;
  temp += ".tmp";
  {
    // The inner scope closes the stream, which writes out its buffer before the rename. Failures
    // are logged, not thrown, so the mouse keeps running.
    std::ofstream out(temp, std::ios::trunc);
    out << firmware_.state.toJson().dump() << "\n";
    if (!out) {
      logError("saving the simulated mouse's memory to \"" + utf8(temp) + "\" failed");
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, stateFile_, ec);
  if (ec) logError("saving the simulated mouse's memory to \"" + utf8(stateFile_) + "\" failed: " + ec.message());
}

void SimMouse::emit(Bytes data) {
  // Short reports are padded to 63 bytes; the 64-byte macro read answers pass unchanged.
  if (data.size() < kInputReportSize) data.resize(kInputReportSize, 0);
  if (!emitter_) return;
  ++reportsSent_;
  emitter_(std::move(data));
}

void SimMouse::deliverAfter(std::chrono::microseconds delay, Bytes data) {
  if (delay.count() <= 0) {
    emit(std::move(data));
    return;
  }
  // The handler holds the timer so that it lives until it fires. `alive` expires with the mouse,
  // which keeps a late handler from using a destroyed `this`.
  auto timer = std::make_shared<asio::steady_timer>(io_, delay);
  std::weak_ptr<bool> alive = alive_;
  timer->async_wait([this, alive, timer, data = std::move(data)](boost::system::error_code ec) mutable {
    if (!ec && alive.lock()) emit(std::move(data));
  });
}

}  // namespace kt::sim
