// How reads pair with input reports: stale reports are dropped, reports of the read's own
// millisecond survive, a late answer never answers a later read, and a read gives up after
// 500 ms.
#include <gtest/gtest.h>

#include "hid/hid_device_handle.h"
#include "sim_fixture.h"

namespace kt::device {
namespace {

using namespace std::chrono_literals;

struct ReadFixture : testing::SimFixture {
  std::shared_ptr<sim::SimMouse> mouse = plug();
  std::string address = grantAll().at(0).address;
  std::shared_ptr<HidDeviceHandle> handle = HidDeviceHandle::create(link.registry, address);

  ReadFixture() { testing::runCoroutine(io, handle->open()); }

  // Sends a report the application did not ask for and lets it reach the buffer.
  void stray(std::uint8_t marker) {
    mouse->sendStrayReport(Bytes{marker});
    io.restart();
    io.poll();
  }
  std::deque<BufferedReport>& buffer() { return link.registry.inputReportBuffer[address]; }
};

TEST(ReadPairing, StaleReportIsDroppedAndTheReadTimesOut) {
  ReadFixture f;
  f.stray(0x11);
  ASSERT_EQ(f.buffer().size(), 1u);
  // The read starts in a later millisecond than the report's.
  const auto arrived = f.buffer().at(0).currTime;
  ASSERT_TRUE(f.runUntil([&] { return nowMs() > arrived; }));
  auto start = nowMs();
  auto answer = testing::runCoroutine(f.io, f.handle->readP());
  EXPECT_TRUE(answer.empty());
  EXPECT_GE(nowMs() - start, 500);
  EXPECT_TRUE(f.buffer().empty());
}

TEST(ReadPairing, ReportOfTheReadsMillisecondSurvives) {
  ReadFixture f;
  f.stray(0x22);
  auto arrived = f.buffer().at(0).currTime;
  auto answer = testing::runCoroutine(f.io, f.handle->readP(arrived));
  ASSERT_FALSE(answer.empty());
  EXPECT_EQ(answer[0], 0x22);

  // One millisecond later it is stale.
  f.stray(0x23);
  auto later = f.buffer().at(0).currTime + 1;
  f.handle->fastForwardGlobalBuffer(later);
  EXPECT_TRUE(f.buffer().empty());
}

TEST(ReadPairing, LateReportGoesToTheExpiredReaderNotTheNextRead) {
  ReadFixture f;
  EXPECT_TRUE(testing::runCoroutine(f.io, f.handle->readP()).empty());
  f.stray(0x33);  // arrives after the read gave up, before the next read begins
  EXPECT_TRUE(f.buffer().empty()) << "the expired reader takes it";
  auto answer = testing::runCoroutine(f.io, f.handle->readP());
  EXPECT_TRUE(answer.empty());
}

TEST(ReadPairing, BufferIsBoundedButKeepsTheCurrentMillisecond) {
  ReadFixture f;
  for (int i = 0; i < 100; ++i) f.buffer().push_back({nowMs() - 1000, Bytes{1}});
  f.stray(0x44);
  EXPECT_LE(f.buffer().size(), HidRegistry::kMaxBufferedReports);
  EXPECT_EQ(f.buffer().back().message.at(0), 0x44);

  // Reports of the current millisecond are never dropped to keep the bound.
  f.buffer().clear();
  auto now = nowMs() + 60'000;  // a millisecond no real report reaches during the test
  for (std::size_t i = 0; i < HidRegistry::kMaxBufferedReports + 10; ++i) f.buffer().push_back({now, Bytes{2}});
  f.stray(0x45);
  EXPECT_EQ(f.buffer().size(), HidRegistry::kMaxBufferedReports + 11);
}

TEST(ReadPairing, UnboundHandleSendsNothingAndCannotRead) {
  testing::SimFixture f;
  auto handle = HidDeviceHandle::create(f.link.registry, "no-such-address");
  EXPECT_FALSE(handle->bound());
  EXPECT_EQ(handle->vendorId, -1);
  testing::runCoroutine(f.io, handle->hid_write(Bytes{0xF0, 3}));
  EXPECT_TRUE(testing::runCoroutine(f.io, handle->hid_get_feature_report(1, {})).empty());
  EXPECT_THROW(testing::runCoroutine(f.io, handle->readP()), HidError);
}

}  // namespace
}  // namespace kt::device
