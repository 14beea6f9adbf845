// Input reports as the mouse may send them, unasked or as answers: through the decoding of
// its own reports (DPI stage, report rate, battery, status, pairing), the notification
// handler with listeners and a one-shot wait, and the decoders of the command answers.
// The input is a sequence of reports, each a length byte (0-64 used) and that many bytes.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "protocol/device_notifications.h"
#include "protocol/mouse_frames.h"

namespace {

namespace asio = boost::asio;
using kt::device::NotificationPayload;

void decodeAnswers(const kt::Bytes& report) {
  const auto version = kt::device::parseVersion(report);
  if (version.size() != 5 || version[1] != '.' || version[3] != '.') std::abort();
  if (auto keys = kt::device::parseMouseKeys(report)) {
    for (const auto& key : *keys) (void)nlohmann::ordered_json(key).dump();
  }
  if (auto config = kt::device::parseMouseConfig(report)) {
    const nlohmann::ordered_json json = *config;
    (void)json.dump();
    // What a read gave must also be writable back.
    (void)kt::device::writeSettingsFrame(*config);
  }
  const auto hex = kt::device::hexPairs(report);
  if (hex.size() != (report.empty() ? 0 : report.size() * 3 - 1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  asio::io_context io;
  auto notifications = std::make_shared<kt::device::DeviceNotifications>();
  // First, so that it is the battery listener that gets called.
  auto wait = notifications->waitOnce(io.get_executor(), "battery");
  int calls = 0;
  for (const char* name : {"statu", "battery", "mouse_status", "match"}) {
    notifications->onListeners.push_back({name, [&calls](const NotificationPayload& payload) {
                                            ++calls;
                                            (void)kt::device::payloadToJson(payload).dump();
                                          }});
  }
  // A listener that goes away while it is called, as a page closing does.
  notifications->onListeners.insert(notifications->onListeners.begin(), {"match", [&](const NotificationPayload&) {
                                                                           notifications->removeListeners("match");
                                                                         }});
  notifications->onChangeDpiAndReportRate = [](int, int) {};
  std::optional<NotificationPayload> waited;
  bool waitDone = false;
  asio::co_spawn(io, wait->wait(std::chrono::hours(1)),
                 [&](std::exception_ptr error, std::optional<NotificationPayload> r) {
                   if (error) std::abort();
                   waited = r;
                   waitDone = true;
                 });
  io.poll();

  std::size_t at = 0;
  bool sawBattery = false;
  while (at < size) {
    const std::size_t length = std::min<std::size_t>(data[at] % 65, size - at - 1);
    const kt::Bytes report(data + at + 1, data + at + 1 + length);
    at += 1 + length;
    const auto decoded = kt::device::decodeNotification(report);
    if (decoded) {
      (void)kt::device::payloadToJson(decoded->second).dump();
      sawBattery = sawBattery || decoded->first == "battery";
    }
    notifications->handleReport(report);
    io.poll();
    decodeAnswers(report);
  }
  // The one-shot wait takes the first battery report and nothing else.
  if (sawBattery != wait->done()) std::abort();
  wait->cancel();
  io.poll();
  if (!waitDone || waited.has_value() != sawBattery) std::abort();
  return 0;
}
