// The HID service tells a device replugged under its old key (hidraw nodes and Windows
// interface paths come back) from the one before: the backend reports the removal, and the
// service makes the next listing of that key another connection.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "hid/hid_service.h"

namespace kt::device {
namespace {

// A backend whose one device keeps its key across a replug, as the platforms' do.
class ReusedKeyBackend : public HidBackend {
 public:
  bool plugged = true;
  Changed changed;

  std::vector<HidDeviceInfo> enumerate() override {
    if (!plugged) return {};
    HidDeviceInfo info;
    info.key = "/dev/hidraw3";
    info.vendorId = 0xA8A4;
    info.productId = 0x5508;
    info.productName = "KT508WX";
    return {info};
  }
  std::unique_ptr<HidConnection> open(const std::string& key, HidInputCallback) override {
    throw HidError("not opened in this test: " + key);
  }
  void watch(Changed callback) override { changed = std::move(callback); }
};

TEST(HidServiceReplug, AKeyThatCameBackAfterARemovalIsAnotherConnection) {
  boost::asio::io_context io;
  HidService service(io, nullptr);
  auto owned = std::make_unique<ReusedKeyBackend>();
  auto& backend = *owned;
  service.addBackend(std::move(owned));
  service.grantWhere([](const HidDevice&) { return true; });
  auto listed = [&] {
    std::vector<HidDevicePtr> out;
    boost::asio::co_spawn(
        io, [&]() -> boost::asio::awaitable<void> { out = co_await service.getDevices(); }, boost::asio::detached);
    io.restart();
    io.run();
    return out;
  };
  int connects = 0, disconnects = 0;
  service.onConnect([&](HidDevicePtr) { ++connects; });
  service.onDisconnect([&](HidDevicePtr) { ++disconnects; });

  const auto first = listed();
  ASSERT_EQ(first.size(), 1u);
  // Unplugged and plugged back between two listings: only the removal tells.
  backend.changed({"/dev/hidraw3"});
  const auto second = listed();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second.front(), first.front()) << "the replugged device is a new object";
  EXPECT_FALSE(first.front()->connected());
  EXPECT_EQ(disconnects, 1);
  EXPECT_EQ(connects, 1);

  // A change without a removal keeps the object.
  backend.changed({});
  const auto third = listed();
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third.front(), second.front());
  EXPECT_EQ(connects, 1);
}

}  // namespace
}  // namespace kt::device
