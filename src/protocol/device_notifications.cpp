#include "protocol/device_notifications.h"

#include <algorithm>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <utility>

#include "protocol/mouse_protocol.h"

namespace kt::device {

namespace asio = boost::asio;

namespace {
int at(const Bytes& report, std::size_t k) { return k < report.size() ? report[k] : 0; }
}  // namespace

nlohmann::ordered_json payloadToJson(const NotificationPayload& payload) {
  return std::visit(
      [](const auto& p) -> nlohmann::ordered_json {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, StatuReport>) return {{"dpi", p.dpi}, {"reportRate", p.reportRate}};
        if constexpr (std::is_same_v<T, BatteryReport>) return {{"battery", p.battery}, {"charge_flag", p.charge_flag}};
        if constexpr (std::is_same_v<T, MouseStatusReport>) return {{"mouse_status", p.mouse_status}};
        return nlohmann::ordered_json::object();
      },
      payload);
}

std::optional<std::pair<std::string, NotificationPayload>> decodeNotification(const Bytes& report) {
  if (report.empty()) return std::nullopt;
  const int a0 = report[0];
  namespace B = OwnReportByte;
  if (a0 == OwnReport::Stage && at(report, B::Stage) != OwnReport::StageExcluded)
    return std::pair<std::string, NotificationPayload>{
        "statu", StatuReport{at(report, B::Stage) - 1, at(report, B::ReportRate) - 1}};
  if (a0 == OwnReport::Battery)
    return std::pair<std::string, NotificationPayload>{
        "battery", BatteryReport{at(report, B::BatteryLevel), at(report, B::BatteryCharging)}};
  if (a0 == OwnReport::Status && at(report, B::Marker) == OwnReport::StatusMarker)
    return std::pair<std::string, NotificationPayload>{"mouse_status", MouseStatusReport{at(report, B::Status)}};
  if (a0 == OwnReport::Match && at(report, B::Marker) == OwnReport::MatchMarker)
    return std::pair<std::string, NotificationPayload>{"match", MatchReport{}};
  return std::nullopt;
}

void DeviceNotifications::handleReport(const Bytes& report) {
  auto decoded = decodeNotification(report);
  if (!decoded) return;
  auto& [name, payload] = *decoded;
  if (const auto* battery = std::get_if<BatteryReport>(&payload)) lastBattery_ = *battery;
  // A battery or status report only matters as its latest: those that arrive before the loop
  // comes round again are one delivery. A flood then costs a decode and a store each, and the
  // listeners run once per pass of the loop, never once per report. A stage change (each
  // press of the DPI button is told) and pairing go out at once.
  if (!executor_ ||
      !(std::holds_alternative<BatteryReport>(payload) || std::holds_alternative<MouseStatusReport>(payload))) {
    deliver(name, payload);
    return;
  }
  auto waiting =
      std::find_if(pending_.begin(), pending_.end(), [&name = name](const auto& p) { return p.first == name; });
  if (waiting != pending_.end()) waiting->second = std::move(payload);
  else pending_.emplace_back(std::move(name), std::move(payload));
  if (flushPosted_) return;
  flushPosted_ = true;
  boost::asio::post(*executor_, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->flush();
  });
}

void DeviceNotifications::flush() {
  flushPosted_ = false;
  auto pending = std::exchange(pending_, {});
  for (const auto& [name, payload] : pending) deliver(name, payload);
}

void DeviceNotifications::deliver(const std::string& name, const NotificationPayload& payload) {
  // A listener may drop the last reference to this object (a page closing); keep it alive.
  auto self = shared_from_this();
  dispatch(name, payload);
  if (const auto* statu = std::get_if<StatuReport>(&payload)) {
    if (auto slot = onChangeDpiAndReportRate) slot(statu->dpi, statu->reportRate);
  }
  // Copied: an observer may stop observing while it runs.
  auto observers = observers_;
  for (auto& [id, observer] : observers) observer(name, payload);
}

int DeviceNotifications::takeOver() {
  onListeners.clear();
  onChangeDpiAndReportRate = nullptr;
  ++deviceObjects_;
  return ++turn_;
}

void DeviceNotifications::release(int turn) {
  --deviceObjects_;
  if (turn != turn_) return;
  onListeners.clear();
  onChangeDpiAndReportRate = nullptr;
}

int DeviceNotifications::observe(Observer observer) {
  const int id = nextObserverId_++;
  observers_.emplace_back(id, std::move(observer));
  return id;
}

void DeviceNotifications::unobserve(int id) {
  std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void DeviceNotifications::dispatch(const std::string& name, const NotificationPayload& payload) {
  for (const auto& listener : onListeners) {
    if (listener.name != name) continue;
    // Copied: the callback may change the list (a one-shot wait removes itself).
    auto fb = listener.fb;
    if (fb) fb(payload);
    return;
  }
}

void DeviceNotifications::removeListeners(const std::string& name) {
  std::erase_if(onListeners, [&](const NamedListener& l) { return l.name == name; });
}

std::shared_ptr<OneShotWait> DeviceNotifications::waitOnce(asio::any_io_executor executor, const std::string& name) {
  auto wait = std::make_shared<OneShotWait>(std::move(executor), weak_from_this(), name);
  std::weak_ptr<OneShotWait> weak = wait;
  onListeners.push_back({name, [weak](const NotificationPayload& payload) {
                           if (auto w = weak.lock()) w->take(payload);
                         }});
  return wait;
}

OneShotWait::OneShotWait(asio::any_io_executor executor, std::weak_ptr<DeviceNotifications> owner, std::string name)
    : timer_(std::move(executor)), owner_(std::move(owner)), name_(std::move(name)) {}

void OneShotWait::take(const NotificationPayload& payload) {
  if (done_) return;
  result_ = payload;
  finish();
}

void OneShotWait::cancel() { finish(); }

void OneShotWait::finish() {
  if (done_) return;
  done_ = true;
  if (auto owner = owner_.lock()) owner->removeListeners(name_);
  timer_.cancel();
}

asio::awaitable<std::optional<NotificationPayload>> OneShotWait::wait(std::chrono::milliseconds limit) {
  if (!done_) {
    timer_.expires_after(limit);
    co_await timer_.async_wait(asio::as_tuple(asio::use_awaitable));
    finish();
  }
  co_return result_;
}

}  // namespace kt::device
