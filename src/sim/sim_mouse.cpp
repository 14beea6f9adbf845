#include "sim/sim_mouse.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <thread>

namespace kt::sim {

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
  if (!*logFile_) throw std::runtime_error("cannot write the wire log \"" + file.string() + "\"");
}

void SimMouse::receiveOutputReport(std::uint8_t reportId, std::span<const std::uint8_t> data) {
  Bytes frame;
  frame.reserve(data.size() + 1);
  frame.push_back(reportId);
  frame.insert(frame.end(), data.begin(), data.end());
  wireLog_.push_back(frame);
  wireTimes_.push_back(nowMs());
  if (logFile_) *logFile_ << toHex(frame) << std::endl;

  auto reply = answer(frame);
  if (!reply) return;
  if (dropAnswers_ > 0) {
    --dropAnswers_;
    return;
  }
  auto delay = latency + extraDelay_;
  extraDelay_ = {};
  deliverAfter(delay, std::move(*reply));
  if (writeDuration.count() > 0) std::this_thread::sleep_for(writeDuration);
}

void SimMouse::sendStrayReport(Bytes data) { emit(std::move(data)); }

std::optional<Bytes> SimMouse::answer(const Bytes& frame) {
  // Echo the frame's data bytes, so answer byte 0 is the command's first data byte.
  Bytes reply(kInputReportSize, 0);
  for (std::size_t i = 1; i < frame.size() && i - 1 < reply.size(); ++i) reply[i - 1] = frame[i];
  if (frame.size() > 1 && frame[0] == 0xF0 && frame[1] == 0x03) {
    // Firmware version as three ASCII digits.
    reply[22] = '2';
    reply[23] = '0';
    reply[24] = '1';
  }
  return reply;
}

void SimMouse::emit(Bytes data) {
  if (data.size() < kInputReportSize) data.resize(kInputReportSize, 0);
  if (emitter_) emitter_(std::move(data));
}

void SimMouse::deliverAfter(std::chrono::microseconds delay, Bytes data) {
  if (delay.count() <= 0) {
    emit(std::move(data));
    return;
  }
  auto timer = std::make_shared<asio::steady_timer>(io_, delay);
  std::weak_ptr<bool> alive = alive_;
  timer->async_wait([this, alive, timer, data = std::move(data)](boost::system::error_code ec) mutable {
    if (!ec && alive.lock()) emit(std::move(data));
  });
}

}  // namespace kt::sim
