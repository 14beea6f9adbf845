#include "protocol/macro_image.h"

#include <algorithm>
#include <array>

#include "protocol/mouse_protocol.h"
#include "keys/key_codes.h"

namespace kt::device {

namespace {

constexpr int kFirstModifierCode = 224;
// An event without a pause still gets a short one on the wire.
constexpr std::int64_t kMinimalPause = 2;

template <std::size_t N>
Bytes frameWith(const std::array<std::uint8_t, N>& header, std::size_t size = kCommandFrameSize) {
  Bytes frame(size, 0);
  std::copy(header.begin(), header.end(), frame.begin());
  return frame;
}

bool isMouseAction(const MacroAction& action) {
  return action.action == std::optional<std::string>("mousedown") ||
         action.action == std::optional<std::string>("mouseup");
}

}  // namespace

std::uint8_t mouseButtonBit(const MacroWebCode& webCode) {
  std::optional<std::int64_t> number;
  if (const auto* text = std::get_if<std::string>(&webCode)) {
    if (text->size() == 1 && (*text)[0] >= '0' && (*text)[0] <= '9') number = (*text)[0] - '0';
  } else if (const auto* n = std::get_if<std::int64_t>(&webCode)) {
    number = *n;
  }
  switch (number.value_or(-1)) {
    case 0: return 1;
    case 1: return 4;
    case 2: return 2;
    case 3: return 8;
    case 4: return 16;
    default: return 1;
  }
}

std::vector<MacroEvent> macroEvents(const Macro& macro) {
  std::vector<MacroEvent> events;
  for (const auto& action : macro.actions) {
    switch (action.type.value_or(0)) {
      case static_cast<int>(MacroActionType::Key): {
        MacroEvent e;
        const auto* webCode = std::get_if<std::string>(&action.webCode);
        e.code = (webCode ? keys::keyCodeOfWebCode(*webCode) : std::nullopt).value_or(0);
        e.press = action.action == std::optional<std::string>("keydown");
        e.mouse = isMouseAction(action);
        events.push_back(e);
        break;
      }
      case static_cast<int>(MacroActionType::MouseButton): {
        MacroEvent e;
        e.code = mouseButtonBit(action.webCode);
        e.press = action.action == std::optional<std::string>("mousedown");
        e.mouse = isMouseAction(action);
        events.push_back(e);
        break;
      }
      case static_cast<int>(MacroActionType::Delay): {
        // The image is built only from delays the rule takes (checkMacroDelays).
        if (!events.empty()) events.back().pause += macroDelayMs(action).value_or(0);
        break;
      }
      default: break;
    }
  }
  return events;
}

std::array<std::uint8_t, 4> encodeMacroEvent(const MacroEvent& e, bool last) {
  const auto pause = static_cast<std::uint64_t>(e.pause == 0 ? kMinimalPause : e.pause) & 0xFFFF;
  std::uint8_t flags;
  std::uint8_t value;
  if (e.code >= kFirstModifierCode) {
    flags = MacroEventFlag::Modifier;
    value = static_cast<std::uint8_t>(1u << ((e.code - kFirstModifierCode) & 7));
  } else {
    flags = e.mouse ? MacroEventFlag::MouseButton : MacroEventFlag::Key;
    value = static_cast<std::uint8_t>(e.code & 0xFF);
  }
  if (e.press) flags |= MacroEventFlag::Press;
  if (last) flags |= MacroEventFlag::Last;
  return {static_cast<std::uint8_t>(pause & 0xFF), static_cast<std::uint8_t>(pause >> 8), flags, value};
}

bool isMacroEvent(const MacroAction& action) {
  const auto type = action.type.value_or(0);
  return type == static_cast<int>(MacroActionType::Key) || type == static_cast<int>(MacroActionType::MouseButton);
}

std::size_t macroImageSize(const std::vector<Macro>& macros) {
  std::size_t size = kMacroFirstEventOffset;
  for (const auto& macro : macros)
    size += kMacroEventSize *
            static_cast<std::size_t>(std::count_if(macro.actions.begin(), macro.actions.end(), isMacroEvent));
  return size;
}

Bytes buildMacroImage(const std::vector<Macro>& macros) {
  checkMacroDelays(macros);
  Bytes image(kMacroFirstEventOffset, 0);
  image[kMacroTableSize + 2] = MacroEventFlag::Last;  // the empty event 0, 0, 128, 0
  std::size_t offset = kMacroFirstEventOffset;
  for (std::size_t p = 0; p < macros.size(); ++p) {
    const auto events = macroEvents(macros[p]);
    const std::size_t entry = events.empty() ? kMacroTableSize : offset;
    // A library longer than the table has no entry for the macros beyond it; the library view
    // never makes one, and their events still take room so the size check sees them.
    if (p < kMacroTableEntries) {
      image[2 * p] = static_cast<std::uint8_t>(entry & 0xFF);
      image[2 * p + 1] = static_cast<std::uint8_t>((entry >> 8) & 0xFF);
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
      const auto bytes = encodeMacroEvent(events[i], i + 1 == events.size());
      image.insert(image.end(), bytes.begin(), bytes.end());
    }
    offset += kMacroEventSize * events.size();
  }
  return image;
}

MacroImageTooLarge::MacroImageTooLarge(std::size_t neededBytes, std::size_t availableBytes)
    : std::runtime_error("the macro library needs " + std::to_string(neededBytes) +
                         " bytes of macro memory, but only " + std::to_string(availableBytes) +
                         " bytes fit; remove events or macros"),
      needed(neededBytes),
      available(availableBytes) {}

void checkMacroImageFits(std::size_t size, std::size_t baseAddress) {
  const std::size_t available = baseAddress >= kMacroMemorySize ? 0 : kMacroMemorySize - baseAddress;
  if (size > available) throw MacroImageTooLarge(size, available);
}

std::uint8_t pieceChecksum(const Bytes& body) {
  unsigned sum = 0;
  for (auto b : body) sum += b;
  return static_cast<std::uint8_t>(sum & 0xFF);
}

Bytes macroWritePieceFrame(std::size_t address, const std::uint8_t* bytes, std::size_t count, bool withChecksum) {
  namespace W = MacroWriteByte;
  auto frame = frameWith(CommandHeader::MacroWrite, std::max(kCommandFrameSize, W::Data + count));
  frame[W::Length] = static_cast<std::uint8_t>(count);
  frame[W::AddressLow] = static_cast<std::uint8_t>(address & 0xFF);
  frame[W::AddressHigh] = static_cast<std::uint8_t>((address >> 8) & 0xFF);
  std::copy_n(bytes, count, frame.begin() + W::Data);
  if (withChecksum) {
    // The body (n, address, spare byte, the bytes) is what the checksum covers.
    const Bytes body(frame.begin() + W::Length, frame.begin() + static_cast<std::ptrdiff_t>(W::Data + count));
    frame[W::Checksum] = pieceChecksum(body);
  }
  return frame;
}

Bytes macroCommitFrame() { return frameWith(CommandHeader::MacroCommit); }

Bytes macroReadPieceFrame(std::size_t address, std::size_t count) {
  namespace R = MacroReadByte;
  auto frame = frameWith(CommandHeader::MacroRead);
  frame[R::Length] = static_cast<std::uint8_t>(count);
  frame[R::AddressLow] = static_cast<std::uint8_t>(address & 0xFF);
  frame[R::AddressHigh] = static_cast<std::uint8_t>((address >> 8) & 0xFF);
  return frame;
}

Bytes macroEraseFrame() { return frameWith(CommandHeader::MacroErase); }

std::vector<MacroPiece> macroReadPieces(std::size_t address, std::size_t length) {
  std::vector<MacroPiece> pieces;
  for (std::size_t t = 0; t < length; t += kMacroPieceSize)
    pieces.push_back({address + t, std::min(kMacroPieceSize, length - t)});
  return pieces;
}

}  // namespace kt::device
