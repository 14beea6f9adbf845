/*
 * Suspends a device request until the page answers it, using a timer purely as a wake-up signal.
 * `offer` publishes the candidates under short keys and sleeps; `choose`, `cancel` or `close`
 * stores an answer through `finish`, which cancels the timer, and the coroutine then clears the
 * request and returns the devices or throws. Both sides meet in a shared `State`, so a request
 * still waiting outlives the chooser object.
 */
#include "views/frame/device_chooser.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace kt::views {

namespace asio = boost::asio;

struct DeviceChooser::State {
  State(asio::io_context& io, device::HidService& service, PageSink& sink) : io(io), service(service), sink(&sink) {}
  asio::io_context& io;
  device::HidService& service;
  PageSink* sink;  // null once the page is closed
  int nextRequestId = 1;
  // The open request: its id (0: none), what it offered by key, the timer its waiter sleeps
  // on, and the page's answer (nothing: refused).
  int openId = 0;
  std::map<std::string, device::HidDevicePtr> offered;
  std::shared_ptr<asio::steady_timer> wake;
  std::optional<std::vector<device::HidDevicePtr>> chosen;

  void finish(std::optional<std::vector<device::HidDevicePtr>> answer) {
    chosen = std::move(answer);
    if (wake) wake->cancel();
  }
};

DeviceChooser::DeviceChooser(asio::io_context& io, device::HidService& service, PageSink& sink)
    : state_(std::make_shared<State>(io, service, sink)) {}

DeviceChooser::~DeviceChooser() { close(); }

device::HidChooser DeviceChooser::chooser() {
  return [state = state_](std::vector<device::HidDevicePtr> candidates) { return offer(state, std::move(candidates)); };
}

bool DeviceChooser::open() const { return state_->openId != 0; }

void DeviceChooser::choose(int requestId, const std::vector<std::string>& keys) {
  if (requestId == 0 || requestId != state_->openId)
    throw std::invalid_argument("no device request with this id is open");
  // Keys are resolved into a local list first, so an unknown key throws while the request is still
  // open and can be answered again. No keys at all gives an empty list, which counts as an answer
  // and not as a refusal.
  std::vector<device::HidDevicePtr> devices;
  for (const auto& key : keys) {
    auto found = state_->offered.find(key);
    if (found == state_->offered.end()) throw std::invalid_argument("the request offered no device \"" + key + "\"");
    // A key sent twice yields its device once: d1, d2, d1 gives two devices.
    if (std::find(devices.begin(), devices.end(), found->second) == devices.end()) devices.push_back(found->second);
  }
  state_->finish(std::move(devices));
}

void DeviceChooser::cancel(int requestId) {
  if (requestId == 0 || requestId != state_->openId)
    throw std::invalid_argument("no device request with this id is open");
  state_->finish(std::nullopt);
}

void DeviceChooser::close() {
  // Cleared before the waiter wakes, so an `offer` started from here on throws at its first check.
  state_->sink = nullptr;
  if (state_->openId) state_->finish(std::nullopt);
}

asio::awaitable<std::vector<device::HidDevicePtr>> DeviceChooser::offer(std::shared_ptr<State> state,
                                                                        std::vector<device::HidDevicePtr> candidates) {
  if (!state->sink) throw device::HidError("the page is closed");
  if (state->openId) throw device::HidError("another device request of this page is open");
  const int id = state->nextRequestId++;
  state->openId = id;
  state->offered.clear();
  state->chosen.reset();

  // Devices granted already need no grant: the page lists them anyway.
  auto devices = nlohmann::ordered_json::array();
  for (auto& device : candidates) {
    if (state->service.isGranted(*device)) continue;
    // Numbered by what is offered, not by position: of three candidates with the second granted,
    // the first gets d1 and the third d2.
    std::string key = "d" + std::to_string(state->offered.size() + 1);
    devices.push_back({{"key", key},
                       {"productName", device->productName()},
                       {"vendorId", device->vendorId()},
                       {"productId", device->productId()}});
    state->offered.emplace(std::move(key), device);
  }
  nlohmann::ordered_json data = {{"requestId", id}, {"devices", std::move(devices)}};
  state->sink->event("chooser.open", data);

  auto wake = std::make_shared<asio::steady_timer>(state->io, asio::steady_timer::time_point::max());
  state->wake = wake;
  // The expiry is never reached, so the wait ends by cancellation; `as_tuple` returns that as an
  // error code instead of throwing it.
  co_await wake->async_wait(asio::as_tuple(asio::use_awaitable));
  state->wake.reset();
  state->openId = 0;
  state->offered.clear();
  // The answer is moved out and the state reset before the throw, so a refusal also leaves room
  // for the next request.
  auto chosen = std::move(state->chosen);
  state->chosen.reset();
  if (!chosen) throw device::HidError("the user refused the device request");
  co_return std::move(*chosen);
}

}  // namespace kt::views
