#include "hid/hid_device_handle.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include "async/core_clock.h"

#include "base/console.h"

namespace kt::device {

std::shared_ptr<HidDeviceHandle> HidDeviceHandle::create(HidRegistry& registry, const std::string& address) {
  auto handle = std::shared_ptr<HidDeviceHandle>(new HidDeviceHandle(registry));
  auto entry = registry.hid_cache().find(address);
  if (entry == registry.hid_cache().end()) return handle;
  handle->_hidDevice = entry->second;
  handle->vendorId = entry->second.vendorId;
  handle->productId = entry->second.productId;
  handle->address = entry->second.address;
  handle->interface = entry->second.interface;
  handle->productName = entry->second.productName;
  registry.inputReportBuffer.try_emplace(address);
  registry.pendingReaders.try_emplace(address);
  if (!entry->second._device->opened()) handle->startOpen();
  return handle;
}

void HidDeviceHandle::startOpen() {
  if (!_hidDevice || _hidDevice->_device->opened() || !openPromise->done()) return;
  // The pending operation exists before this returns, so a write issued right after
  // creating the handle waits for the open instead of finding the device closed.
  auto op = std::make_shared<PendingOperation>();
  openPromise = op;
  setupListeners();
  auto device = _hidDevice->_device;
  auto& service = registry_.service();
  asio::co_spawn(
      service.io(),
      [&service, device, op]() -> asio::awaitable<void> {
        std::exception_ptr error;
        try {
          co_await service.open(device);
        } catch (const HidError& e) {
          // A node this user may not open is no fault of the program: whoever opened it says
          // so in their own words (the home card, the command's one line).
          const auto text = std::string("opening the HID device failed: ") + e.what();
          if (e.kind == HidFailure::AccessDenied) logInfo(text);
          else logError(text);
          error = std::current_exception();
        } catch (const std::exception& e) {
          logError(std::string("opening the HID device failed: ") + e.what());
          error = std::current_exception();
        }
        op->finish(error);
      },
      asio::detached);
}

asio::awaitable<void> HidDeviceHandle::open() {
  startOpen();
  try {
    co_await openPromise->wait();
  } catch (const std::exception&) {
    // Already on the console; writes report it again.
  }
}

void HidDeviceHandle::setupListeners() {
  if (_hidDevice) registry_.installReportRouter(address);
}

void HidDeviceHandle::addListeners(std::function<void(const Bytes&)> handler) {
  if (_hidDevice) _hidDevice->_device->setInputHandler(std::move(handler));
}

void HidDeviceHandle::fastForwardGlobalBuffer(std::int64_t timeMs) {
  auto buffer = registry_.inputReportBuffer.find(address);
  if (buffer == registry_.inputReportBuffer.end()) return;
  while (!buffer->second.empty() && buffer->second.front().currTime < timeMs) buffer->second.pop_front();
}

void HidDeviceHandle::dropExpiredReaders() {
  auto readers = registry_.pendingReaders.find(address);
  if (readers != registry_.pendingReaders.end()) readers->second.clear();
}

void HidDeviceHandle::read(ReportReader callback, std::optional<std::int64_t> since) {
  auto readers = registry_.pendingReaders.find(address);
  if (!_hidDevice || readers == registry_.pendingReaders.end())
    throw HidError("no device is bound to this handle, so nothing can be read");
  // A reader left behind by an earlier read (one that timed out) is dropped here.
  readers->second.clear();
  fastForwardGlobalBuffer(since.value_or(nowMs()));
  auto& buffer = registry_.inputReportBuffer[address];
  if (!buffer.empty()) {
    auto message = std::move(buffer.front().message);
    buffer.pop_front();
    callback(std::move(message));
    return;
  }
  readers->second.push_back(std::move(callback));
}

asio::awaitable<Bytes> HidDeviceHandle::readP(std::optional<std::int64_t> since) {
  struct Race {
    explicit Race(asio::io_context& io) : timer(io) {}
    CoreTimer timer;
    std::optional<Bytes> report;
    bool expired = false;
  };
  auto race = std::make_shared<Race>(registry_.service().io());
  race->timer.expires_after(kReadTimeout);
  read(
      [race](Bytes report) {
        // A report reaching a reader that already lost the race is dropped: a late answer
        // never becomes the answer of a later read.
        if (race->expired || race->report) return;
        race->report = std::move(report);
        race->timer.cancel();
      },
      since);
  if (!race->report) co_await race->timer.async_wait(asio::as_tuple(asio::use_awaitable));
  if (race->report) co_return std::move(*race->report);
  race->expired = true;
  co_return Bytes{};
}

asio::awaitable<void> HidDeviceHandle::hid_write(Bytes frame) {
  co_await openPromise->wait();
  if (!_hidDevice || frame.empty()) co_return;
  Bytes data(frame.begin() + 1, frame.end());
  co_await registry_.service().sendReport(_hidDevice->_device, frame[0], std::move(data));
}

asio::awaitable<Bytes> HidDeviceHandle::hid_send_feature_report(std::uint8_t reportId, Bytes frame) {
  co_await openPromise->wait();
  if (!_hidDevice) co_return Bytes{};
  Bytes data(frame.size() > 1 ? frame.begin() + 1 : frame.end(), frame.end());
  co_await registry_.service().sendFeatureReport(_hidDevice->_device, reportId, std::move(data));
  co_return co_await registry_.service().receiveFeatureReport(_hidDevice->_device, reportId);
}

asio::awaitable<Bytes> HidDeviceHandle::hid_get_feature_report(std::uint8_t reportId, Bytes) {
  co_await openPromise->wait();
  if (!_hidDevice) co_return Bytes{};
  co_return co_await registry_.service().receiveFeatureReport(_hidDevice->_device, reportId);
}

}  // namespace kt::device
