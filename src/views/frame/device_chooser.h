// The device chooser of one page: the modal in which the user grants access to devices. The
// HID service hands it the candidates of a request; it offers the page those not granted yet
// (event "chooser.open") and completes with what the page answers (`choose`), or refuses
// (`cancel`, or the page going away).
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hid/hid_service.h"
#include "views/page_sink.h"

namespace kt::views {

class DeviceChooser {
 public:
  DeviceChooser(boost::asio::io_context& io, device::HidService& service, PageSink& sink);
  ~DeviceChooser();
  DeviceChooser(const DeviceChooser&) = delete;
  DeviceChooser& operator=(const DeviceChooser&) = delete;

  // The chooser to pass to `HidService::requestDevice`. It throws HidError when the user
  // refuses, when another request of this page is open, and once the page is closed. It may
  // outlive this object: then it refuses.
  device::HidChooser chooser();

  // The page's answers. Both throw std::invalid_argument, changing nothing, when no request
  // with this id is open or a key was not offered by it.
  void choose(int requestId, const std::vector<std::string>& keys);
  void cancel(int requestId);

  bool open() const;
  // Refuses the open request, if any, and every later one: the page is gone.
  void close();

 private:
  struct State;
  static boost::asio::awaitable<std::vector<device::HidDevicePtr>> offer(std::shared_ptr<State> state,
                                                                         std::vector<device::HidDevicePtr> candidates);
  std::shared_ptr<State> state_;
};

}  // namespace kt::views
