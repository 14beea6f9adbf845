// The mouse's macro memory: the image the macro library becomes, the pieces it travels in, and
// the frames of the macro commands. Pure functions; the transfer itself is in MouseDevice.
//
// Image layout (offsets from the image start):
//   0   64 bytes   table: 32 entries, entry p = little-endian offset of macro p's first event
//                  (64 for a macro without events, 0 beyond the library's length)
//   64   4 bytes   the empty event: 0, 0, 128, 0
//   68   4/event   every macro's events, macro after macro, in playing order
// Event: pause low, pause high, flags (kind in bits 0-1: 1 modifier, 2 key, 3 mouse button;
// 64 press; 128 last of its macro), then the modifier bit, key code or button bit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "records/macro_delays.h"
#include "records/macro_records.h"
#include "protocol/mouse_protocol.h"

namespace kt::device {

inline constexpr std::size_t kMacroMemorySize = 4096;
inline constexpr std::size_t kMacroSlotSize = 2048;
inline constexpr std::size_t kMacroTableSize = 64;
inline constexpr std::size_t kMacroEventSize = 4;
inline constexpr std::size_t kMacroFirstEventOffset = kMacroTableSize + kMacroEventSize;
inline constexpr std::size_t kMacroTableEntries = 32;

namespace MacroEventFlag {
inline constexpr std::uint8_t Modifier = 1;
inline constexpr std::uint8_t Key = 2;
inline constexpr std::uint8_t MouseButton = 3;
inline constexpr std::uint8_t Press = 64;
inline constexpr std::uint8_t Last = 128;
}  // namespace MacroEventFlag

struct MacroEvent {
  int code = 0;  // key code (modifiers 224-231) or mouse button bit
  bool press = false;
  bool mouse = false;
  std::int64_t pause = 0;  // milliseconds after the event

  bool operator==(const MacroEvent&) const = default;
};

// The button bit of a mouse event's web code: "0"/0 left 1, "1" middle 4, "2" right 2,
// "3" backward 8, "4" forward 16; anything else left.
std::uint8_t mouseButtonBit(const MacroWebCode& webCode);

// A macro's actions as the mouse plays them; delays become the pause of the event before them
// (the delay rule's milliseconds: 0 or missing counting as 10), a delay before the first
// event is dropped.
std::vector<MacroEvent> macroEvents(const Macro& macro);
// Key and mouse-button events: the actions that take 4 bytes of the image.
bool isMacroEvent(const MacroAction& action);

// The 4 bytes of an event.
std::array<std::uint8_t, 4> encodeMacroEvent(const MacroEvent& event, bool last);

// The library's whole image (68 bytes for an empty library). Throws MacroDelayRefused, before
// anything is built, for a delay the rule does not take.
Bytes buildMacroImage(const std::vector<Macro>& macros);
// The image's size, whatever its delays hold.
std::size_t macroImageSize(const std::vector<Macro>& macros);

// An image that does not fit the memory from its slot on.
struct MacroImageTooLarge : std::runtime_error {
  MacroImageTooLarge(std::size_t needed, std::size_t available);
  std::size_t needed;
  std::size_t available;
};
// Throws MacroImageTooLarge when `size` bytes written at `baseAddress` pass the memory's end.
void checkMacroImageFits(std::size_t size, std::size_t baseAddress);

// Sum of the body's bytes modulo 256.
std::uint8_t pieceChecksum(const Bytes& body);

// Write-piece frame: 240, 13, 0, checksum (or 0), n, address low, address high, 0, bytes.
Bytes macroWritePieceFrame(std::size_t address, const std::uint8_t* bytes, std::size_t count, bool withChecksum);
Bytes macroCommitFrame();
// Read-piece frame: 6, 12, n, address low, address high.
Bytes macroReadPieceFrame(std::size_t address, std::size_t count);
Bytes macroEraseFrame();

// A piece of the memory that a read did not get.
struct MacroPiece {
  std::size_t address = 0;
  std::size_t length = 0;
  bool operator==(const MacroPiece&) const = default;
};

// A range of the memory as read back (the whole memory for getMacroData). Bytes of pieces
// without an answer are 0 and listed.
struct MacroMemoryRead {
  Bytes data;  // as many bytes as were asked for
  std::vector<MacroPiece> missing;
  bool complete() const { return missing.empty(); }
};

// The pieces a read of `length` bytes from `address` on is made of (56 bytes each, the last
// may be shorter); by default the whole memory: 0, 56, ... 4088.
std::vector<MacroPiece> macroReadPieces(std::size_t address = 0, std::size_t length = kMacroMemorySize);

}  // namespace kt::device
