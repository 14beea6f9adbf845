// The simulated mouse's firmware: what it keeps, checksum checks, commit, and its memory file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "protocol/macro_image.h"
#include "protocol/mouse_frames.h"
#include "sim/sim_firmware.h"
#include "sim_fixture.h"

namespace kt::sim {
namespace {

// Dereferences the result at once, so it may be given just those frames the firmware answers.
// Whether the kept state changed is dropped, as these tests look at the state directly.
Bytes send(SimFirmware& fw, const Bytes& frame) {
  bool changed = false;
  return *fw.answer(frame, changed);
}

TEST(SimFirmware, PiecesWithABadChecksumAreRefusedAndNothingIsWrittenBeforeTheCommit) {
  SimFirmware fw;
  const Bytes data(10, 0x42);
  auto good = device::macroWritePieceFrame(0, data.data(), data.size(), true);
  auto bad = device::macroWritePieceFrame(56, data.data(), data.size(), true);
  // One bit is flipped after the frame was built, so the checksum no longer matches the contents.
  bad[3] ^= 1;
  EXPECT_EQ(send(fw, good)[1], static_cast<int>(SimPieceStatus::Accepted));
  EXPECT_EQ(send(fw, bad)[1], static_cast<int>(SimPieceStatus::BadChecksum));
  EXPECT_EQ(fw.state.macroMemory[0], 0xFF) << "not committed yet";
  send(fw, device::macroCommitFrame());
  EXPECT_EQ(fw.state.macroMemory[0], 0x42);
  // The commit writes the accepted piece at 0 and nothing of the refused one at 56, where the
  // memory still reads 0xFF.
  EXPECT_EQ(fw.state.macroMemory[56], 0xFF);
  // The memory holds 4096 bytes. Ten bytes from 4090 would end at 4100, so the piece is refused
  // although it starts inside and its checksum is right.
  auto beyond = device::macroWritePieceFrame(4090, data.data(), data.size(), true);
  EXPECT_EQ(send(fw, beyond)[1], static_cast<int>(SimPieceStatus::OutOfRange));
}

TEST(SimFirmware, ReadAnswerCarriesThePieceFromA8) {
  SimFirmware fw;
  // Each byte holds the low eight bits of its own address, so the last eight run from 0xF8 to 0xFF
  // and a piece read from a slightly wrong offset would differ.
  for (std::size_t i = 0; i < 4096; ++i) fw.state.macroMemory[i] = static_cast<std::uint8_t>(i);
  auto answer = send(fw, device::macroReadPieceFrame(4088, 8));
  ASSERT_EQ(answer.size(), 64u);
  EXPECT_EQ(answer[0], 12);
  EXPECT_EQ(Bytes(answer.begin() + 8, answer.begin() + 16),
            Bytes(fw.state.macroMemory.begin() + 4088, fw.state.macroMemory.end()));
}

TEST(SimFirmware, BlankMouseAndVersion) {
  SimFirmware fw;
  fw.makeBlank();
  EXPECT_EQ(fw.settings(), device::builtinMouseConfig());
  fw.setVersion(3, 1, 4);
  EXPECT_EQ(device::parseVersion(send(fw, device::versionFrame())), "3.1.4");
}

TEST(SimMouse, MemoryPersistsInItsFile) {
  // The time in milliseconds keeps the folder of one run apart from that of an earlier one.
  const auto dir = std::filesystem::temp_directory_path() / ("kt_sim_state_" + std::to_string(nowMs()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "sim_mouse.json";
  boost::asio::io_context io;
  {
    // The inner block ends this mouse's life before the next one reads the file, so whatever the
    // second mouse knows has come through the file.
    SimMouse mouse(io, SimModel::Wired);
    mouse.setStateFile(file);
    auto config = device::builtinMouseConfig();
    config.dpi2_value = 2222;
    const auto settings = device::writeSettingsFrame(config);
    mouse.receiveOutputReport(settings[0], Bytes(settings.begin() + 1, settings.end()));
    mouse.changeBattery(33, true);
    const Bytes data(3, 7);
    auto piece = device::macroWritePieceFrame(100, data.data(), data.size(), true);
    mouse.receiveOutputReport(piece[0], Bytes(piece.begin() + 1, piece.end()));
    // Without the commit the piece would not have reached the macro memory, and the check of byte
    // 101 would fail. The piece covers bytes 100 to 102.
    auto commit = device::macroCommitFrame();
    mouse.receiveOutputReport(commit[0], Bytes(commit.begin() + 1, commit.end()));
  }
  SimMouse again(io, SimModel::Wired);
  again.setStateFile(file);
  EXPECT_EQ(again.firmware().settings().dpi2_value, 2222);
  EXPECT_EQ(again.firmware().state.battery, 33);
  EXPECT_TRUE(again.firmware().state.charging);
  EXPECT_EQ(again.firmware().state.macroMemory[101], 7);

  // A file that is not a saved mouse gives a fresh mouse.
  { std::ofstream(file) << "{\"version\": 1}"; }
  // The file is valid JSON but lacks a mouse's state. The battery level of 80 is a fresh mouse's,
  // not the 33 saved earlier.
  SimMouse fresh(io, SimModel::Wired);
  fresh.setStateFile(file);
  EXPECT_EQ(fresh.firmware().state.battery, 80);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kt::sim
