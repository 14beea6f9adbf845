// The simulated mouse: the firmware model (SimFirmware) behind the same HID interface as real
// hardware. It receives output reports, answers them with input reports after a configurable
// latency, keeps a log of every frame it received, and can be told to misbehave.
#pragma once

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "hid/hid_backend.h"
#include "sim/sim_firmware.h"

namespace kt::sim {

namespace asio = boost::asio;

enum class SimModel {
  Wired,     // the mouse on its cable: kWiredVendorId, product name "KT508WX"
  Receiver,  // the 2.4 GHz receiver: kReceiverVendorId, a product name containing "USB DONGLE"
};

// The ids the simulated mouse shows, from the device facts (set before main runs).
extern const int kWiredVendorId;
extern const int kReceiverVendorId;
extern const int kSimProductId;
// Input reports carry this many data bytes (the report id is not counted).
inline constexpr std::size_t kInputReportSize = 63;

class SimMouse {
 public:
  SimMouse(asio::io_context& io, SimModel model);
  virtual ~SimMouse() = default;

  device::HidDeviceInfo identity() const;
  SimModel model() const { return model_; }
  // The same mouse on its cable or behind its receiver. Change it only while unplugged: the
  // computer sees another device.
  void setModel(SimModel model) { model_ = model; }

  // Time between a frame arriving and its answer. Zero answers inside the write call itself,
  // before it returns (the fastest a mouse can possibly be).
  std::chrono::microseconds latency{1000};
  // How long the write call itself takes to return after the frame arrived (a busy bus).
  // With zero latency the answer is then already in before the write returns.
  std::chrono::microseconds writeDuration{0};

  // Test controls: lose the answers of the next n frames; hold the next answer back by an
  // extra delay; send a report the application did not ask for.
  void dropNextAnswers(int count) { dropAnswers_ += count; }
  // Lose the answer of every frame (report id first) the predicate picks; empty clears it.
  void dropAnswersWhere(std::function<bool(const Bytes&)> match) { dropWhere_ = std::move(match); }
  void delayNextAnswer(std::chrono::milliseconds extra) { extraDelay_ = extra; }
  // Cancels the answers still to be lost or held back by the two controls above.
  void cancelPendingAnswerFaults() {
    dropAnswers_ = 0;
    extraDelay_ = {};
  }
  // Answer every frame the predicate picks as usual but do not act on it (a mouse that loses
  // what it was told); empty clears it.
  void ignoreFramesWhere(std::function<bool(const Bytes&)> match) { ignoreWhere_ = std::move(match); }
  // Writes fail with this text (a bus error, a short write) until it is cleared.
  std::optional<std::string> writeFailure;
  // Opening the device is refused as the platform refuses a node the user may not open.
  bool accessDenied = false;
  // A mouse that stays plugged in but has stopped listening: every frame is logged, none is
  // acted on or answered (a hung firmware, a receiver that lost its mouse).
  bool silent = false;
  void sendStrayReport(Bytes data);

  // What the mouse keeps; tests set it up directly (version, battery, bindings, settings,
  // blank mode, macro memory).
  SimFirmware& firmware() { return firmware_; }
  const SimFirmware& firmware() const { return firmware_; }

  // The user acting on the mouse itself: each changes what the mouse keeps and sends the
  // mouse's own report at once (nothing while nobody has the device open).
  void pressDpiButton();
  void changeReportRate(int index);
  void changeBattery(int level, bool charging);
  void sendMouseStatus(int status);
  void sendMatch();

  // Keeps the mouse's memory in this file: loads it now when it exists (a file that cannot be
  // read is reported and replaced by a fresh mouse) and saves after every change.
  void setStateFile(const std::filesystem::path& file);
  void saveState();

  // Every frame received, report id first, in arrival order.
  const std::vector<Bytes>& wireLog() const { return wireLog_; }
  // Arrival time of each logged frame (monotonic ms), for tests of ordering and pacing.
  const std::vector<std::int64_t>& wireTimes() const { return wireTimes_; }
  void clearWireLog() {
    wireLog_.clear();
    wireTimes_.clear();
  }
  // Also append each frame as one line of lower-case hex to this file.
  void setLogFile(const std::filesystem::path& file);

  // Called by the transport: one output report arrived.
  void receiveOutputReport(std::uint8_t reportId, std::span<const std::uint8_t> data);
  // The transport's sink for input reports (data bytes); empty while not open.
  void setEmitter(std::function<void(Bytes)> emitter) { emitter_ = std::move(emitter); }
  bool isOpen() const { return static_cast<bool>(emitter_); }
  // Input reports handed to the transport so far (answers and the mouse's own reports), for
  // tests that wait for one to have gone out.
  std::size_t reportsSent() const { return reportsSent_; }

 protected:
  // The firmware: what the mouse answers to a frame (report id first, 64 bytes), or nothing.
  virtual std::optional<Bytes> answer(const Bytes& frame);
  // Sends an input report now (or drops it while nobody has the device open).
  void emit(Bytes data);
  asio::io_context& io_;

 private:
  void deliverAfter(std::chrono::microseconds delay, Bytes data);

  SimModel model_;
  SimFirmware firmware_;
  std::filesystem::path stateFile_;
  int dropAnswers_ = 0;
  std::function<bool(const Bytes&)> dropWhere_;
  std::function<bool(const Bytes&)> ignoreWhere_;
  std::chrono::milliseconds extraDelay_{0};
  std::vector<Bytes> wireLog_;
  std::vector<std::int64_t> wireTimes_;
  std::unique_ptr<std::ofstream> logFile_;
  std::function<void(Bytes)> emitter_;
  std::size_t reportsSent_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kt::sim
