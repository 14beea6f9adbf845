// Every report id, command byte and byte position of the mouse's protocol, in one place.
//
// Notation: F(k) is byte k of the 64-byte frame the application sends, F0 being the report id;
// A(k) is byte k of an input report's data (report id not included). Positions not listed are
// 0 in frames and carry nothing in answers. The mouse lays out its answers at the positions of
// the write commands, shifted by one: A(k) of a read answer is F(k+1) of the write.
//
// Command frames (report id 240 unless noted):
//   version          F1 3                          answer: A22-A24 ASCII digits major, minor, patch
//   battery          F1 48, F2-F7 165 11 46 1 1 1   answer and battery report: A7 level, A8 charging
//   read bindings    F1 8,  F2-F4 165 11 44         answer: A0 8, button i at A(7+4i)..A(10+4i)
//   write bindings   F1 9,  F2-F4 165 34 44         slot s at F(8+4s)..F(11+4s): type, code1-3
//   read settings    F1 14, F2-F7 165 11 46 1 1 1   answer: A0 14, the settings description's bytes
//   write settings   F1 15, F2-F7 174 10 47 1 1 1   F(k+1) = what the read gives at A(k)
//   lighting mode    F1 33, F4 3                    F10 mode
//   macro write      F1 13, F3 checksum or 0        F4 n, F5-F6 address little-endian, F8.. bytes
//   macro commit     F1 16, F2 165, F3 34, F7 5
//   macro read       report id 6, F1 12             F2 n, F3-F4 address; answer: n bytes from A8
//   macro erase      report id 6, F1 15, F2 4
// The mouse's own reports (A0, marker):
//   stage and rate   A0 250 (A8 208 is not one)     A8 stage + 1, A9 report rate + 1
//   battery          A0 48                          A7 level, A8 charging
//   mouse status     A0 240, A1 237                 A8 status
//   match            A0 19, A1 226
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "records/settings_description.h"

namespace kt::device {

inline constexpr std::size_t kCommandFrameSize = 64;
static_assert(kCommandFrameSize == 64, "the mouse takes output reports of exactly 64 bytes, report id included");

namespace ReportId {
inline constexpr std::uint8_t Mouse = 240;
inline constexpr std::uint8_t MacroMemory = 6;
}  // namespace ReportId

// F1 of each command; answers repeat it in A0.
namespace MouseCommand {
inline constexpr std::uint8_t Version = 3;
inline constexpr std::uint8_t ReadBindings = 8;
inline constexpr std::uint8_t WriteBindings = 9;
inline constexpr std::uint8_t MacroWrite = 13;
inline constexpr std::uint8_t ReadSettings = 14;
inline constexpr std::uint8_t WriteSettings = 15;
inline constexpr std::uint8_t MacroCommit = 16;
inline constexpr std::uint8_t LightMode = 33;
inline constexpr std::uint8_t Battery = 48;
}  // namespace MouseCommand

// F1 of the commands sent with report id 6.
namespace MacroMemoryCommand {
inline constexpr std::uint8_t Read = 12;
inline constexpr std::uint8_t Erase = 15;
}  // namespace MacroMemoryCommand

// The fixed leading bytes of each command, report id first.
namespace CommandHeader {
using Header = std::array<std::uint8_t, 8>;
inline constexpr std::array<std::uint8_t, 2> Version = {ReportId::Mouse, MouseCommand::Version};
inline constexpr Header Battery = {ReportId::Mouse, MouseCommand::Battery, 165, 11, 46, 1, 1, 1};
inline constexpr std::array<std::uint8_t, 5> ReadBindings = {ReportId::Mouse, MouseCommand::ReadBindings, 165, 11, 44};
inline constexpr std::array<std::uint8_t, 5> WriteBindings = {ReportId::Mouse, MouseCommand::WriteBindings, 165, 34,
                                                              44};
inline constexpr Header ReadSettings = {ReportId::Mouse, MouseCommand::ReadSettings, 165, 11, 46, 1, 1, 1};
inline constexpr Header WriteSettings = {ReportId::Mouse, MouseCommand::WriteSettings, 174, 10, 47, 1, 1, 1};
inline constexpr std::array<std::uint8_t, 5> LightMode = {ReportId::Mouse, MouseCommand::LightMode, 0, 0, 3};
inline constexpr std::array<std::uint8_t, 2> MacroWrite = {ReportId::Mouse, MouseCommand::MacroWrite};
inline constexpr Header MacroCommit = {ReportId::Mouse, MouseCommand::MacroCommit, 165, 34, 0, 0, 0, 5};
inline constexpr std::array<std::uint8_t, 2> MacroRead = {ReportId::MacroMemory, MacroMemoryCommand::Read};
inline constexpr std::array<std::uint8_t, 3> MacroErase = {ReportId::MacroMemory, MacroMemoryCommand::Erase, 4};
}  // namespace CommandHeader

// Bindings: eight slots of four bytes (type, code1, code2, code3); five are the buttons.
inline constexpr int kButtonCount = 5;
inline constexpr int kBindingSlots = 8;
inline constexpr std::size_t kFirstBindingByte = 8;        // write: slot s at F(8+4s)
inline constexpr std::size_t kFirstBindingAnswerByte = 7;  // read: button i at A(7+4i)
static_assert(kFirstBindingByte + 4 * kBindingSlots <= kCommandFrameSize);

// The settings' positions are in their description (records/settings_description.h). A13-A15
// all 0 or all 255: the mouse is blank.
namespace SettingsAnswerByte {
inline constexpr std::size_t FirstBlankMarker = 13;
inline constexpr std::size_t LastBlankMarker = 15;
}  // namespace SettingsAnswerByte

namespace VersionAnswerByte {
inline constexpr std::size_t Major = 22;
inline constexpr std::size_t Patch = 24;
}  // namespace VersionAnswerByte

inline constexpr std::size_t kLightModeByte = 10;  // F10 of the lighting-mode command

namespace MacroWriteByte {
inline constexpr std::size_t Checksum = 3;
inline constexpr std::size_t Length = 4;  // the checksummed body starts here
inline constexpr std::size_t AddressLow = 5;
inline constexpr std::size_t AddressHigh = 6;
inline constexpr std::size_t Data = 8;
}  // namespace MacroWriteByte

namespace MacroReadByte {
inline constexpr std::size_t Length = 2;
inline constexpr std::size_t AddressLow = 3;
inline constexpr std::size_t AddressHigh = 4;
}  // namespace MacroReadByte

namespace MacroReadAnswerByte {
inline constexpr std::size_t Data = 8;
}  // namespace MacroReadAnswerByte

inline constexpr std::size_t kMacroPieceSize = 56;
static_assert(MacroWriteByte::Data + kMacroPieceSize == kCommandFrameSize, "a full write piece fills the frame");

// The mouse's own reports: A0, and A1 where a marker tells them apart.
namespace OwnReport {
inline constexpr std::uint8_t Stage = 250;
inline constexpr std::uint8_t StageExcluded = 208;  // at A8: not a stage change
inline constexpr std::uint8_t Battery = MouseCommand::Battery;
inline constexpr std::uint8_t Status = ReportId::Mouse;
inline constexpr std::uint8_t StatusMarker = 237;
inline constexpr std::uint8_t Match = 19;
inline constexpr std::uint8_t MatchMarker = 226;
}  // namespace OwnReport

namespace OwnReportByte {
inline constexpr std::size_t Marker = 1;
inline constexpr std::size_t BatteryLevel = 7;
inline constexpr std::size_t BatteryCharging = 8;
inline constexpr std::size_t Stage = 8;
inline constexpr std::size_t ReportRate = 9;
inline constexpr std::size_t Status = 8;
}  // namespace OwnReportByte

}  // namespace kt::device
