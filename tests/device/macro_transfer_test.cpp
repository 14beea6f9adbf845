// Upload, read-back and erase of the macro memory, on the simulated mouse's wire.
#include <gtest/gtest.h>

#include <boost/asio/detached.hpp>

#include "protocol/mouse_frames.h"
#include "macro_builders.h"
#include "mouse_fixture.h"

namespace kt::device {
namespace {

using namespace std::chrono_literals;
using testing::frameWith;

using testing::delayAction;
using testing::keyAction;

// One macro of `events` key events (alternating down and up of KeyA).
Macro macroOfEvents(std::size_t events) {
  Macro m;
  m.name = "long";
  m.type = 0;
  // Even positions press and odd ones release, so an odd count ends on a press. An event takes
  // four bytes in the image, which is how the tests below reach exact sizes.
  for (std::size_t i = 0; i < events; ++i) m.actions.push_back(keyAction("KeyA", i % 2 ? "keyup" : "keydown"));
  return m;
}

Bytes piece(std::size_t address, const Bytes& data, std::uint8_t checksum) {
  // The address goes low byte first: 2048 becomes 0 in byte 5 and 8 in byte 6. The checksum is
  // passed in rather than computed, so a test states the value it expects, and the raw writes can
  // expect 0.
  auto frame = frameWith({{0, 240},
                          {1, 13},
                          {3, checksum},
                          {4, static_cast<int>(data.size())},
                          {5, static_cast<int>(address & 0xFF)},
                          {6, static_cast<int>(address >> 8)}});
  // The data starts at byte 8 and may be at most 56 bytes long to stay within a 64-byte frame.
  std::copy(data.begin(), data.end(), frame.begin() + 8);
  return frame;
}

// Closes an upload. The tests expect it after the last piece, for library and raw writes alike,
// even when a piece got no answer.
const Bytes kCommit = frameWith({{0, 240}, {1, 16}, {2, 165}, {3, 34}, {7, 5}});

TEST(MacroUpload, EmptyLibraryGoesAsTwoPiecesAndTheCommit) {
  testing::MouseFixture f;
  f.run(f.device->setMacro({}));
  // The empty image has 68 bytes, so the second piece carries bytes 56 to 67. Its index 10 is
  // image offset 66, the flag byte of the empty event.
  Bytes tail(12, 0);
  tail[10] = 128;
  ASSERT_EQ(f.wire().size(), 3u);
  // The checksum covers the length and the address as well as the data: 56 + 0 + 0 and 56 zero
  // bytes give 56.
  EXPECT_EQ(toHex(f.wire()[0]), toHex(piece(0, Bytes(56, 0), 56)));
  EXPECT_EQ(toHex(f.wire()[1]), toHex(piece(56, tail, (12 + 56 + 128) % 256)));
  EXPECT_EQ(toHex(f.wire()[2]), toHex(kCommit));
  // The mouse verified both checksums and committed the image.
  auto memory = f.mouse->firmware().state.macroMemory;
  EXPECT_EQ(memory[66], 128);
  EXPECT_EQ(memory[67], 0);
  // The image ends at 67, so the byte after it still has the erased value.
  EXPECT_EQ(memory[68], 0xFF);
}

TEST(MacroUpload, OneMacroExample) {
  testing::MouseFixture f;
  Macro m;
  m.name = "a";
  m.type = 0;
  m.actions = {keyAction("KeyA", "keydown"), delayAction(30), keyAction("KeyA", "keyup")};
  f.run(f.device->setMacro({m}));
  ASSERT_EQ(f.wire().size(), 3u);  // 76 bytes: 56 + 20, then the commit
  Bytes first(56, 0);
  first[0] = 68;  // table entry 0: 68, 0
  // The rest of the table, the empty event, then pause 30 / key press / A and pause 2 /
  // key release, last / A.
  const Bytes second{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 0, 30, 0, 66, 4, 2, 0, 130, 4};
  // Computes the checksum apart from the code under test: length, both address bytes and the data,
  // modulo 256. The first piece gives 56 + 68 = 124. The second gives 20 + 56 + 364 = 440, which
  // is 184 after taking off 256.
  auto sum = [](std::size_t n, std::size_t address, const Bytes& data) {
    unsigned s = static_cast<unsigned>(n + (address & 0xFF) + (address >> 8));
    for (auto b : data) s += b;
    return static_cast<std::uint8_t>(s & 0xFF);
  };
  EXPECT_EQ(toHex(f.wire()[0]), toHex(piece(0, first, sum(56, 0, first))));
  EXPECT_EQ(toHex(f.wire()[1]), toHex(piece(56, second, sum(20, 56, second))));
  EXPECT_EQ(toHex(f.wire()[2]), toHex(kCommit));
  EXPECT_EQ(f.mouse->firmware().lastPieceStatus(), sim::SimPieceStatus::Accepted);
}

TEST(MacroUpload, SlotOneWritesFrom2048) {
  testing::MouseFixture f;
  // The slot moves the write address only in the frames: 2048 is 0x0800, and the second piece goes
  // to 2048 + 56 = 0x0838, so its low byte is 56 and its high byte stays 8.
  f.run(f.device->setMacro({}, 1));
  ASSERT_EQ(f.wire().size(), 3u);
  EXPECT_EQ(f.wire()[0][5], 0x00);
  EXPECT_EQ(f.wire()[0][6], 0x08);
  EXPECT_EQ(f.wire()[1][5], 56);
  EXPECT_EQ(f.wire()[1][6], 0x08);
}

TEST(MacroUpload, LibraryThatFillsTheMemoryIs74PiecesAndTheCommit) {
  testing::MouseFixture f(0us);
  const auto library = std::vector<Macro>{macroOfEvents(1007)};  // 68 + 4028 = 4096 bytes
  f.run(f.device->setMacro(library));
  ASSERT_EQ(f.wire().size(), 75u);
  // Frames 0 to 72 are the full pieces. Frame 73 carries the last 8 bytes at 4088, and the commit
  // follows as frame 74.
  EXPECT_EQ(f.wire()[72][4], 56);
  EXPECT_EQ(f.wire()[73][4], 8);
  EXPECT_EQ(f.wire()[73][5], 4088 & 0xFF);
  EXPECT_EQ(f.wire()[73][6], 4088 >> 8);
  EXPECT_EQ(toHex(f.wire()[74]), toHex(kCommit));
  // The image is exactly as large as the memory, so the two can be compared whole, with no erased
  // rest to cut off.
  EXPECT_EQ(f.mouse->firmware().state.macroMemory, buildMacroImage(library));
}

TEST(MacroUpload, OversizedLibraryIsRefusedBeforeAnythingIsSent) {
  testing::MouseFixture f;
  try {
    // 1008 events of four bytes are 4032, and 68 more make 4100. Neither macro is too large by
    // itself, so the check has to be on the whole image.
    f.run(f.device->setMacro({macroOfEvents(600), macroOfEvents(408)}));  // 68 + 4032 bytes
    FAIL() << "a 4100-byte image was accepted";
  } catch (const MacroImageTooLarge& e) {
    EXPECT_EQ(e.needed, 4100u);
    EXPECT_EQ(e.available, 4096u);
  }
  EXPECT_TRUE(f.wire().empty());
  // Raw data has no table or empty event added, so its limit is the plain 4096 bytes and one more
  // is refused.
  EXPECT_THROW(f.run(f.device->setMacroData(Bytes(4097, 1))), MacroImageTooLarge);
  EXPECT_TRUE(f.wire().empty());
}

TEST(MacroUpload, UnansweredPieceDoesNotStopTheUploadAndIsReported) {
  testing::MouseFixture f;
  // The lost answer is the one to the first piece. The second piece and the commit must still go
  // out, and the failure is kept together with the address and size it belongs to.
  f.mouse->dropNextAnswers(1);
  auto result = f.run(f.device->uploadMacros({}));
  ASSERT_EQ(f.wire().size(), 3u);
  EXPECT_EQ(toHex(f.wire()[2]), toHex(kCommit));
  EXPECT_EQ(result.pieceCount, 2u);
  ASSERT_EQ(result.failedPieces.size(), 1u);
  EXPECT_EQ(result.failedPieces[0].first, (MacroPiece{0, 56}));
  EXPECT_EQ(result.failedPieces[0].second.kind, LinkFailure::Timeout);
  EXPECT_FALSE(result.commitFailure);
}

TEST(MacroUpload, WritesThatFailGoOnWithoutWaitingAndNameTheirCause) {
  testing::MouseFixture f;
  f.mouse->writeFailure = "short write";
  std::vector<std::string> told;
  // The listener is set before the upload, since it collects the failures as they happen: two
  // pieces and the commit, all three under the operation name setMacro.
  f.device->onLinkError = [&](const std::string& operation, const LinkError& e) {
    told.push_back(operation + ": " + linkFailureName(e.kind));
  };
  const auto start = std::chrono::steady_clock::now();
  auto result = f.run(f.device->uploadMacros({}));
  // A failed write has no answer to wait for. The whole upload must therefore end within a single
  // read timeout, although three frames failed.
  EXPECT_LT(std::chrono::steady_clock::now() - start, kReadTimeout) << "three failed writes must not cost 3 x 500 ms";
  EXPECT_TRUE(f.wire().empty());
  ASSERT_EQ(result.failedPieces.size(), 2u);
  ASSERT_TRUE(result.commitFailure);
  EXPECT_EQ(result.commitFailure->kind, LinkFailure::WriteFailed);
  EXPECT_EQ(told, (std::vector<std::string>(3, "setMacro: write failed")));
}

TEST(MacroRawWrite, PiecesWithoutChecksumFromAddressZeroThenCommit) {
  testing::MouseFixture f;
  Bytes data(60);
  // The values 1 to 60 are all different and not zero, so a shifted or dropped byte would show
  // both on the wire and in the memory.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i + 1);
  f.run(f.device->setMacroData(data));
  ASSERT_EQ(f.wire().size(), 3u);
  // A raw write leaves the checksum byte at 0, unlike a library upload. The 60 bytes split into 56
  // and 4.
  EXPECT_EQ(toHex(f.wire()[0]), toHex(piece(0, Bytes(data.begin(), data.begin() + 56), 0)));
  EXPECT_EQ(toHex(f.wire()[1]), toHex(piece(56, Bytes(data.begin() + 56, data.end()), 0)));
  EXPECT_EQ(toHex(f.wire()[2]), toHex(kCommit));
  const auto& memory = f.mouse->firmware().state.macroMemory;
  EXPECT_TRUE(std::equal(data.begin(), data.end(), memory.begin()));
}

TEST(MacroErase, SendsTheEraseCommand) {
  testing::MouseFixture f;
  // Fills the memory with a value other than 0xFF first, so that the final comparison proves the
  // erase took place.
  f.mouse->firmware().state.macroMemory.assign(4096, 0x11);
  EXPECT_TRUE(f.run(f.device->resetMacroData()));
  ASSERT_EQ(f.wire().size(), 1u);
  EXPECT_EQ(toHex(f.wire()[0]), toHex(frameWith({{0, 6}, {1, 15}, {2, 4}})));
  EXPECT_EQ(f.mouse->firmware().state.macroMemory, Bytes(4096, 0xFF));
}

TEST(MacroRead, SeventyFourReadsGiveTheWholeMemory) {
  testing::MouseFixture f(0us);
  auto& memory = f.mouse->firmware().state.macroMemory;
  // The i / 256 term makes the 256-byte pages differ. With i * 7 alone the pattern would repeat
  // from page to page, and a read with a wrong high address byte could go unnoticed.
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  auto read = f.run(f.device->getMacroData());
  EXPECT_TRUE(read.complete());
  EXPECT_EQ(read.data, memory);
  ASSERT_EQ(f.wire().size(), 74u);
  EXPECT_EQ(toHex(f.wire().front()), toHex(frameWith({{0, 6}, {1, 12}, {2, 56}})));
  // A read request has the length in byte 2 and the address in bytes 3 and 4, low byte first: 248
  // + 15 * 256 = 4088.
  EXPECT_EQ(toHex(f.wire().back()), toHex(frameWith({{0, 6}, {1, 12}, {2, 8}, {3, 248}, {4, 15}})));
}

TEST(MacroRead, PieceWithoutAnswerKeepsTheOthersAtTheirAddresses) {
  // 1 ms latency: answers come after the write call, as a real mouse's do (a lost answer at
  // zero latency is command_channel_test.cpp's case).
  testing::MouseFixture f(1ms);
  auto& memory = f.mouse->firmware().state.macroMemory;
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i % 251);
  // The reads of addresses 112 and 4088 get no answer.
  f.mouse->dropAnswersWhere([](const Bytes& frame) {
    const int address = frame[3] | (frame[4] << 8);
    return frame[0] == 6 && (address == 112 || address == 4088);
  });
  auto read = f.run(f.device->getMacroData());
  EXPECT_FALSE(read.complete());
  // The lost pieces are listed with address and size, the short one at the end as 8 bytes and not
  // 56.
  EXPECT_EQ(read.missing, (std::vector<MacroPiece>{{112, 56}, {4088, 8}}));
  ASSERT_EQ(read.data.size(), 4096u);
  EXPECT_TRUE(std::equal(memory.begin(), memory.begin() + 112, read.data.begin()));
  EXPECT_TRUE(std::equal(memory.begin() + 168, memory.begin() + 4088, read.data.begin() + 168))
      << "the bytes after a missing piece must stay at their addresses";
  // The gap from 112 to 167 is filled with zeros, so the data alone cannot tell a lost piece from
  // zeros in memory. Callers need complete() or missing for that.
  EXPECT_EQ(Bytes(read.data.begin() + 112, read.data.begin() + 168), Bytes(56, 0));
}

// A mouse whose read answers carry something else than the command in A0: the bytes from A8
// on are the piece all the same.
struct OddHeaderMouse : sim::SimMouse {
  using sim::SimMouse::SimMouse;
  // Changes the reply to a macro memory read and leaves the other replies as they are. An absent
  // reply stays absent.
  std::optional<Bytes> answer(const Bytes& frame) override {
    auto reply = sim::SimMouse::answer(frame);
    if (reply && frame[0] == ReportId::MacroMemory) (*reply)[0] = 0x5A;
    return reply;
  }
};

TEST(MacroRead, AnswersAreJoinedFromA8WhateverTheirFirstByte) {
  testing::SimFixture f;
  // MouseFixture plugs in a mouse of its own, so this test builds the same chain by hand: plug the
  // mouse, grant access, then open a channel to the granted address.
  auto mouse = std::make_shared<OddHeaderMouse>(f.io, sim::SimModel::Wired);
  f.backend->plug(mouse);
  auto& memory = mouse->firmware().state.macroMemory;
  for (std::size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<std::uint8_t>(i % 253);
  MouseDevice device(CommandChannel(f.link, f.grantAll().at(0).address));
  auto read = testing::runCoroutine(f.io, device.getMacroData());
  EXPECT_TRUE(read.complete());
  EXPECT_EQ(read.data, memory);

  // A range read gives just that range, at its own offsets.
  auto range = testing::runCoroutine(f.io, device.readMacroMemory(100, 70));
  EXPECT_TRUE(range.complete());
  EXPECT_EQ(range.data, Bytes(memory.begin() + 100, memory.begin() + 170));
}

TEST(MacroRead, ForeignReportTooShortForThePieceCountsAsMissing) {
  testing::MouseFixture f(0us);
  // Only the read at address 0 loses its answer, as the other requests have a nonzero address.
  f.mouse->dropAnswersWhere([](const Bytes& frame) { return frame[0] == 6 && frame[3] == 0 && frame[4] == 0; });
  // A battery report arrives while the first read waits and is taken as its answer.
  asio::co_spawn(
      f.io,
      [&]() -> asio::awaitable<void> {
        // Waits until the first read is on the wire. A report sent earlier would find no command
        // waiting for an answer.
        co_await testing::until([&] { return f.wire().size() == 1; });
        f.mouse->changeBattery(70, false);
      },
      asio::detached);
  auto read = f.run(f.device->getMacroData());
  EXPECT_EQ(read.missing, (std::vector<MacroPiece>{{0, 56}}));
}

TEST(MacroRead, CommandsQueuedAfterTheReadWaitForAllOfIt) {
  testing::MouseFixture f(0us);
  bool done = false;
  // On a stopped io_context run_one returns 0 at once, which would end the loop below before any
  // work was done. The restart clears what an earlier run may have left.
  f.io.restart();
  // The read is spawned first and the light command second. The loop stops when the light command
  // is done, so 74 reads before it on the wire show that it did not slip in between two pieces.
  asio::co_spawn(f.io, f.device->getMacroData(), [&](std::exception_ptr, MacroMemoryRead) {});
  asio::co_spawn(f.io, f.device->setLightMode(1), [&](std::exception_ptr, CommandResult) { done = true; });
  while (!done && f.io.run_one()) {}
  ASSERT_EQ(f.wire().size(), 75u);
  EXPECT_EQ(f.wire().back()[1], MouseCommand::LightMode);
}

}  // namespace
}  // namespace kt::device
