// A granted simulated mouse with its channel and device object, for the command-set tests.
#pragma once

#include <memory>

#include "model/mouse_device.h"
#include "sim_fixture.h"

namespace kt::testing {

struct MouseFixture : SimFixture {
  std::shared_ptr<sim::SimMouse> mouse;
  std::string address;
  std::unique_ptr<device::MouseDevice> device;

  explicit MouseFixture(std::chrono::microseconds latency = std::chrono::milliseconds(1),
                        sim::SimModel model = sim::SimModel::Wired) {
    mouse = plug(model, latency);
    address = grantAll().at(0).address;
    device = std::make_unique<device::MouseDevice>(device::CommandChannel(link, address));
    // Open now, so the mouse's own reports reach the device before its first command.
    run(device->api.getHID()->open());
  }

  template <class T>
  T run(asio::awaitable<T> work) {
    return runCoroutine(io, std::move(work));
  }
  void run(asio::awaitable<void> work) { runCoroutine(io, std::move(work)); }

  const std::vector<Bytes>& wire() const { return mouse->wireLog(); }
};

}  // namespace kt::testing
