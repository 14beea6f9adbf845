// The simulated mouse's transport: presents plugged-in simulated mice as HID connections.
#pragma once

#include <boost/asio/io_context.hpp>
#include <memory>
#include <vector>

#include "hid/hid_backend.h"
#include "sim/sim_mouse.h"

namespace kt::sim {

class SimBackend : public device::HidBackend {
 public:
  explicit SimBackend(asio::io_context& io) : io_(io) {}

  // Plugs a mouse in (a new connection each time) or pulls it out. Either tells the HID
  // service on the next loop turn, as a real hot-plug event would.
  void plug(std::shared_ptr<SimMouse> mouse);
  void unplug(const std::shared_ptr<SimMouse>& mouse);
  bool isPlugged(const std::shared_ptr<SimMouse>& mouse) const;
  // Tells the HID service that the nodes' rules were applied again (udev's "change"), on the
  // next loop turn: a mouse refused before may now be opened.
  void nodesChanged() { announce(); }

  std::vector<device::HidDeviceInfo> enumerate() override;
  std::unique_ptr<device::HidConnection> open(const std::string& key, device::HidInputCallback onInput) override;
  void watch(Changed changed) override { changed_ = std::move(changed); }

 private:
  struct Plugged {
    std::string key;
    std::shared_ptr<SimMouse> mouse;
  };
  void announce(std::vector<std::string> removed = {});

  asio::io_context& io_;
  std::vector<Plugged> plugged_;
  int nextConnection_ = 1;
  Changed changed_;
};

}  // namespace kt::sim
