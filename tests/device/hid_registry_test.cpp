/*
 * Checks how HID devices are classified, granted, listed and announced, with simulated mice in
 * place of hardware. The classification and name tests pass plain values to functions and need no
 * loop. The others plug models into a simulated backend and use runCoroutine to drive the
 * registry's or the service's coroutines on an io_context. A listing shows a device once it is
 * granted, and the grant comes from a request made while a HidService::UserAction is alive, from a
 * grantWhere predicate or from stored grants.
 */
#include <gtest/gtest.h>

#include "hid/hid_registry.h"
#include "sim_fixture.h"

namespace kt::device {
namespace {

using Collections = std::optional<std::vector<HidCollectionInfo>>;

// The type and the filter result are separate expectations because a Mouse can still fail the
// filter: the lone {9, 1} collection is typed Mouse, yet passesFilter is false.
struct ClassificationCase {
  const char* name;
  int vendorId;
  Collections collections;
  DeviceType type;
  bool passesFilter;
};

TEST(Classification, TypesAndInterfaceFilter) {
  // A row passes the filter only when its type is Mouse and the pair {0xFF01, 0x10} is present.
  // The vendor id settles the type only beside a vendor page: 0xA8A4 with page 0xFF01 is a Mouse,
  // with 0xFE00 it is Unknown. For vendor 1234 the collections alone decide, so {1, 2} makes a
  // Mouse.
  const ClassificationCase cases[] = {
      {"mouse vendor, only the config collection", 0xA8A4, std::vector<HidCollectionInfo>{{0xFF01, 0x10}},
       DeviceType::Mouse, true},
      {"receiver vendor, only the config collection", 0xA8A5, std::vector<HidCollectionInfo>{{0xFF01, 0x10}},
       DeviceType::Mouse, true},
      {"mouse-and-keyboard vendor", 0x3837, std::vector<HidCollectionInfo>{{0xFF01, 0x10}}, DeviceType::Mouse, true},
      {"unknown vendor, only the config collection", 1234, std::vector<HidCollectionInfo>{{0xFF01, 0x10}},
       DeviceType::Unknown, false},
      {"keyboard vendor with the config collection", 0xA8A6, std::vector<HidCollectionInfo>{{0xFF01, 0x10}},
       DeviceType::Keyboard, false},
      {"any vendor with a mouse collection and the config one", 1234,
       std::vector<HidCollectionInfo>{{1, 2}, {0xFF01, 0x10}}, DeviceType::Mouse, true},
      {"button page counts as mouse", 1234, std::vector<HidCollectionInfo>{{9, 1}}, DeviceType::Mouse, false},
      {"keyboard page counts as keyboard", 1234, std::vector<HidCollectionInfo>{{7, 1}}, DeviceType::Keyboard, false},
      {"generic desktop keyboard", 1234, std::vector<HidCollectionInfo>{{1, 6}}, DeviceType::Keyboard, false},
      {"gamepad", 1234, std::vector<HidCollectionInfo>{{1, 5}}, DeviceType::Gamepad, false},
      {"joystick", 1234, std::vector<HidCollectionInfo>{{1, 4}}, DeviceType::Joystick, false},
      {"generic desktop with another usage is nothing", 1234, std::vector<HidCollectionInfo>{{1, 9}},
       DeviceType::Unknown, false},
      {"mouse without the config collection", 0xA8A4, std::vector<HidCollectionInfo>{{1, 2}}, DeviceType::Mouse, false},
      {"config usage on another vendor page", 0xA8A4, std::vector<HidCollectionInfo>{{1, 2}, {0xFF00, 0x10}},
       DeviceType::Mouse, false},
      {"below the vendor pages the vendor rule does not apply", 0xA8A4, std::vector<HidCollectionInfo>{{0xFE00, 0x10}},
       DeviceType::Unknown, false},
      {"no collection list", 0xA8A4, std::nullopt, DeviceType::Unknown, false},
      {"empty collection list", 0xA8A4, std::vector<HidCollectionInfo>{}, DeviceType::Unknown, false},
  };
  for (const auto& c : cases) {
    // Each row passes the same product name, so differences between rows come from the vendor id
    // and the collections.
    EXPECT_EQ(getDeviceType(c.vendorId, "x", c.collections), c.type) << c.name;
    EXPECT_EQ(selectMouseInterfaces(c.vendorId, "x", c.collections), c.passesFilter) << c.name;
  }
}

TEST(Classification, TypeNames) {
  EXPECT_STREQ(deviceTypeName(DeviceType::Mouse), "mouse");
  EXPECT_STREQ(deviceTypeName(DeviceType::Unknown), "unknown");
}

// A name containing "USB DONGLE" loses whatever stands before and after it. The match is case
// sensitive, so "usb dongle" comes back unchanged, as does a name without the phrase.
TEST(NormalizeProductName, DongleNamesCollapse) {
  EXPECT_EQ(normalizeProductName("2.4G Wireless USB DONGLE v2"), "USB DONGLE");
  EXPECT_EQ(normalizeProductName("USB DONGLE"), "USB DONGLE");
  EXPECT_EQ(normalizeProductName("KT508WX"), "KT508WX");
  EXPECT_EQ(normalizeProductName("usb dongle"), "usb dongle");
  EXPECT_EQ(normalizeProductName(""), "");
}

TEST(HidRegistry, ListsInPlatformOrderAndRequestPicksLowestVendor) {
  testing::SimFixture f;
  f.plug(sim::SimModel::Receiver);  // vendor 43173 first on the platform
  f.plug(sim::SimModel::Wired);     // vendor 43172

  // Stays alive to the end of the test, because requestDevice throws when no user action is in
  // progress.
  HidService::UserAction action(f.hid);
  auto chosen = testing::runCoroutine(f.io, f.link.registry.requestDevice({{0xFF01, 0x10}}));
  ASSERT_TRUE(chosen);
  // The receiver was plugged first, so picking 0xA8A4 over 0xA8A5 shows that the lower vendor id
  // wins and not the platform order.
  EXPECT_EQ(chosen->vendorId(), 0xA8A4);

  auto entries = testing::runCoroutine(f.io, f.link.registry.devices());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].vendorId, 0xA8A5);
  // The simulated receiver calls itself "2.4G Wireless USB DONGLE"; registry entries carry the
  // normalized name.
  EXPECT_EQ(entries[0].productName, "USB DONGLE");
  EXPECT_EQ(entries[1].vendorId, 0xA8A4);
  EXPECT_EQ(entries[1].productName, "KT508WX");
  EXPECT_EQ(entries[1].interface, 1);
}

TEST(HidRegistry, SameConnectionKeepsItsAddressAndOneCacheEntry) {
  testing::SimFixture f;
  auto mouse = f.plug();
  auto first = f.grantAll();
  auto second = testing::runCoroutine(f.io, f.link.registry.devices());
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].address, second[0].address);
  // The second listing must hand back the same device object, not an equal copy, and the cache
  // must not grow with repeated listings.
  EXPECT_EQ(first[0]._device, second[0]._device);
  EXPECT_EQ(f.link.registry.hid_cache().size(), 1u);

  // Unplugged and plugged in again: a new connection with a new address.
  f.backend->unplug(mouse);
  // The same simulated mouse returns with no listing in between, so the new address cannot depend
  // on a listing having seen it absent.
  f.backend->plug(mouse);
  auto third = testing::runCoroutine(f.io, f.link.registry.devices());
  ASSERT_EQ(third.size(), 1u);
  EXPECT_NE(third[0].address, first[0].address);
}

// Without a user action the two calls fail differently: a listing is just empty, while an explicit
// request throws.
TEST(HidRegistry, WithoutUserActionNothingNewIsGranted) {
  testing::SimFixture f;
  f.plug();
  auto entries = testing::runCoroutine(f.io, f.link.registry.devices());
  EXPECT_TRUE(entries.empty());
  EXPECT_THROW(testing::runCoroutine(f.io, f.link.registry.requestDevice()), HidError);
}

TEST(HidRegistry, RefusedChooserGivesAnEmptyListing) {
  testing::SimFixture f;
  f.plug();
  // The co_return after the throw is never reached, but it makes the lambda a coroutine, so the
  // error arises when the chooser is awaited and not when it is called.
  f.link.registry.setChooser([](std::vector<HidDevicePtr>) -> asio::awaitable<std::vector<HidDevicePtr>> {
    throw HidError("the user cancelled");
    co_return std::vector<HidDevicePtr>{};
  });
  // With a user action in place, the refusal can come only from the chooser. The listing turns it
  // into an empty result; the request passes it on.
  HidService::UserAction action(f.hid);
  EXPECT_TRUE(testing::runCoroutine(f.io, f.link.registry.devices(true)).empty());
  EXPECT_THROW(testing::runCoroutine(f.io, f.link.registry.requestDevice()), HidError);
}

// Grants are remembered by vendor, product and serial: a new service that loads them lists
// the device without asking.
TEST(HidService, GrantsSurviveARestart) {
  // Stands in for stored grants. It is declared outside listWith and so outlives each service;
  // text stays empty until the first save.
  struct MemoryGrants : GrantPersistence {
    std::optional<std::string> text;
    std::optional<std::string> loadGrants() override { return text; }
    void saveGrants(const std::string& json) override { text = json; }
  } grants;

  // Each call builds a new loop, service, backend and mouse, so grants is the only state carried
  // from one call to the next.
  auto listWith = [&](bool grant) {
    asio::io_context io;
    HidService hid(io, &grants);
    auto backend = std::make_unique<sim::SimBackend>(io);
    backend->plug(std::make_shared<sim::SimMouse>(io, sim::SimModel::Wired));
    hid.addBackend(std::move(backend));
    if (grant) {
      HidService::UserAction action(hid);
      testing::runCoroutine(io, hid.requestDevice({}, testing::chooseAll));
    }
    return testing::runCoroutine(io, hid.getDevices()).size();
  };
  // The order matters: nothing is stored at first, the second call grants and saves, and the third
  // finds the device through the saved text alone.
  EXPECT_EQ(listWith(false), 0u);
  EXPECT_EQ(listWith(true), 1u);
  EXPECT_EQ(listWith(false), 1u);
}

TEST(HidService, GrantWherePicksDevicesWithoutAsking) {
  testing::SimFixture f;
  f.plug(sim::SimModel::Wired);
  f.plug(sim::SimModel::Receiver);
  // No user action or chooser is involved; the predicate alone grants the receiver and leaves the
  // wired mouse unlisted.
  f.hid.grantWhere([](const HidDevice& d) { return d.vendorId() == 0xA8A5; });
  auto granted = testing::runCoroutine(f.io, f.hid.getDevices());
  ASSERT_EQ(granted.size(), 1u);
  EXPECT_EQ(granted[0]->vendorId(), 0xA8A5);
}

TEST(HidService, ConnectEventsOnlyForGrantedDevicesAfterTheChange) {
  testing::SimFixture f;
  auto granted = f.plug();
  f.grantAll();
  std::vector<std::string> events;
  f.hid.onConnect([&](HidDevicePtr d) { events.push_back("connect " + d->productName()); });
  // The " still" suffix would expose a device that reports itself connected while its own removal
  // is being announced.
  f.hid.onDisconnect(
      [&](HidDevicePtr d) { events.push_back("remove " + d->productName() + (d->connected() ? " still" : "")); });

  auto stranger = std::make_shared<sim::SimMouse>(f.io, sim::SimModel::Receiver);
  f.backend->plug(stranger);  // never granted
  f.backend->unplug(granted);
  f.backend->plug(granted);
  // An io_context that has run out of work stays stopped, and poll would then run nothing, so it
  // is restarted first.
  f.io.restart();
  f.io.poll();
  // Unplug and replug both happen before this poll, yet each is announced once and in order, and
  // the stranger adds nothing.
  EXPECT_EQ(events, (std::vector<std::string>{"remove KT508WX", "connect KT508WX"}));
}

}  // namespace
}  // namespace kt::device
