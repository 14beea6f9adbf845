// The HID service's connect and disconnect events may be answered by listing the devices at
// once, from inside the listing that fires them.
#include <gtest/gtest.h>

#include "sim_fixture.h"

namespace kt::device {
namespace {

TEST(HidServiceEvents, ACallbackThatListsAgainSeesEveryDeviceIntact) {
  kt::testing::SimFixture f;
  auto first = f.plug(sim::SimModel::Wired);
  auto second = f.plug(sim::SimModel::Receiver);
  f.grantAll();
  std::vector<std::string> seen;
  auto relist = [&](HidDevicePtr device) {
    seen.push_back(device->productName());
    // Lists (and so re-enumerates) while the outer listing is still firing its events.
    auto listed = kt::testing::runCoroutine(f.io, f.hid.getDevices());
    EXPECT_FALSE(listed.empty() && device->connected());
  };
  f.hid.onConnect(relist);
  f.hid.onDisconnect(relist);
  f.unplug(first);
  f.unplug(second);
  ASSERT_TRUE(f.drain());
  f.backend->plug(first);
  f.backend->plug(second);
  ASSERT_TRUE(f.drain());
  EXPECT_EQ(seen,
            (std::vector<std::string>{"KT508WX", "2.4G Wireless USB DONGLE", "KT508WX", "2.4G Wireless USB DONGLE"}));
}

}  // namespace
}  // namespace kt::device
