#include "protocol/mouse_frames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "records/device_facts.h"

namespace kt::device {

namespace {

template <std::size_t N>
Bytes frameWith(const std::array<std::uint8_t, N>& header) {
  static_assert(N <= kCommandFrameSize);
  Bytes frame(kCommandFrameSize, 0);
  std::copy(header.begin(), header.end(), frame.begin());
  return frame;
}

void putBytes(Bytes& frame, int slot, const std::array<std::uint8_t, kBindingBytes.size()>& bytes) {
  const auto at = kFirstBindingByte + kBindingBytes.size() * static_cast<std::size_t>(slot);
  std::copy(bytes.begin(), bytes.end(), frame.begin() + static_cast<std::ptrdiff_t>(at));
}

void putBinding(Bytes& frame, int slot, const MouseKey& key) {
  std::array<std::uint8_t, kBindingBytes.size()> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = wireByte(key.*kBindingBytes[i].field);
  putBytes(frame, slot, bytes);
}

// Answer byte A(k), 0 when the answer is shorter.
std::uint8_t a(const Bytes& answer, std::size_t k) { return k < answer.size() ? answer[k] : 0; }

// The fixed slots 5-7 of a written binding list: DPI loop, wheel one step up and down.
constexpr std::array<std::array<std::uint8_t, 4>, 3> kFixedSlots = {{{33, 85, 0, 0}, {33, 56, 1, 0}, {33, 56, 255, 0}}};
// The firmware's factory bindings of its five button slots (left, right, middle, backward,
// forward): what its reset gives them, and what a slot without a button of the model keeps.
constexpr std::uint8_t kMouseButtonType = 32;
constexpr std::array<std::uint8_t, kButtonCount> kFactoryButtons = {1, 2, 4, 8, 16};

}  // namespace

Bytes versionFrame() { return frameWith(CommandHeader::Version); }
Bytes batteryFrame() { return frameWith(CommandHeader::Battery); }
Bytes readBindingsFrame() { return frameWith(CommandHeader::ReadBindings); }
Bytes readSettingsFrame() { return frameWith(CommandHeader::ReadSettings); }

Bytes writeBindingsFrame(const std::vector<MouseKey>& keys, std::size_t buttons) {
  if (buttons > static_cast<std::size_t>(kButtonCount))
    throw std::invalid_argument("the mouse has " + std::to_string(kButtonCount) + " button slots, not " +
                                std::to_string(buttons));
  if (keys.size() < buttons)
    throw std::invalid_argument("the mouse needs " + std::to_string(buttons) + " bindings, but only " +
                                std::to_string(keys.size()) + " were given");
  auto frame = frameWith(CommandHeader::WriteBindings);
  for (int s = 0; s < kButtonCount; ++s) {
    const auto slot = static_cast<std::size_t>(s);
    if (slot < buttons) putBinding(frame, s, keys[slot]);
    else putBytes(frame, s, {kMouseButtonType, kFactoryButtons[slot], 0, 0});
  }
  for (std::size_t i = 0; i < kFixedSlots.size(); ++i)
    putBytes(frame, kButtonCount + static_cast<int>(i), kFixedSlots[i]);
  return frame;
}

Bytes factoryBindingsFrame() {
  auto frame = frameWith(CommandHeader::WriteBindings);
  for (int s = 0; s < kButtonCount; ++s)
    putBytes(frame, s, {kMouseButtonType, kFactoryButtons[static_cast<std::size_t>(s)], 0, 0});
  return frame;
}

Bytes lightModeFrame(std::uint8_t mode) {
  auto frame = frameWith(CommandHeader::LightMode);
  frame[kLightModeByte] = mode;
  return frame;
}

Bytes writeSettingsFrame(const MouseConfig& c) {
  auto frame = frameWith(CommandHeader::WriteSettings);
  for (const auto& f : settingsFields()) {
    if (!f.written) continue;
    const auto& v = c.*f.member;
    // Frame byte F(k+1) carries what the read gives in A(k).
    auto& byte = frame[f.answerByte + 1];
    switch (f.encoding) {
      case SettingsEncoding::Byte: byte = wireByte(v); break;
      case SettingsEncoding::IndexPlusOne:
      case SettingsEncoding::StagePlusOne: byte = wireByte(v ? IntField(*v + 1) : IntField()); break;
      case SettingsEncoding::Word: {
        const auto value = static_cast<std::uint64_t>(v.value_or(0));
        byte = static_cast<std::uint8_t>(value & 0xFF);
        frame[f.answerByte + 2] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
        break;
      }
      case SettingsEncoding::HighNibble: byte = static_cast<std::uint8_t>(byte | (wireByte(v) & 0x0F) << 4); break;
      case SettingsEncoding::LowNibble: byte = static_cast<std::uint8_t>(byte | (wireByte(v) & 0x0F)); break;
    }
  }
  return frame;
}

std::string parseVersion(const Bytes& answer) {
  if (answer.empty()) return "0.0.0";
  std::string version;
  for (std::size_t k = VersionAnswerByte::Major; k <= VersionAnswerByte::Patch; ++k) {
    const auto b = a(answer, k);
    if (!version.empty()) version += '.';
    version += (b >= '0' && b <= '9') ? static_cast<char>(b) : '0';
  }
  return version;
}

std::optional<std::vector<MouseKey>> parseMouseKeys(const Bytes& answer) {
  if (answer.empty() || answer[0] != MouseCommand::ReadBindings) return std::nullopt;
  std::vector<MouseKey> keys;
  for (int i = 0; i < kButtonCount; ++i) {
    const auto at = kFirstBindingAnswerByte + kBindingBytes.size() * static_cast<std::size_t>(i);
    auto key = MouseKey::make(i, 0, 0, 0, 0);
    for (std::size_t b = 0; b < kBindingBytes.size(); ++b) key.*kBindingBytes[b].field = a(answer, at + b);
    keys.push_back(std::move(key));
  }
  return keys;
}

std::optional<MouseConfig> parseMouseConfig(const Bytes& answer) {
  if (answer.empty() || answer[0] != MouseCommand::ReadSettings) return std::nullopt;
  bool allZero = true, allFull = true;
  namespace S = SettingsAnswerByte;
  for (auto k = S::FirstBlankMarker; k <= S::LastBlankMarker; ++k) {
    allZero = allZero && a(answer, k) == 0;
    allFull = allFull && a(answer, k) == 255;
  }
  if (allZero || allFull) return builtinMouseConfig();
  MouseConfig c;
  for (const auto& f : settingsFields()) {
    const std::int64_t byte = a(answer, f.answerByte);
    auto& v = c.*f.member;
    switch (f.encoding) {
      case SettingsEncoding::Byte: v = byte; break;
      case SettingsEncoding::IndexPlusOne: v = byte - 1; break;
      case SettingsEncoding::StagePlusOne: v = byte - 1 < 1 ? 0 : byte - 1; break;
      case SettingsEncoding::Word: v = validateDpiValue(byte | std::int64_t(a(answer, f.answerByte + 1)) << 8); break;
      case SettingsEncoding::HighNibble: v = (byte >> 4) & 0x0F; break;
      case SettingsEncoding::LowNibble: v = byte & 0x0F; break;
    }
  }
  return c;
}

std::int64_t validateDpiValue(std::optional<double> value) {
  if (!value || std::isnan(*value) || *value < 50) return 50;
  if (*value > 50000) return 50000;
  return static_cast<std::int64_t>(*value);
}

std::string connectModeOf(int vendorId, int productId, const std::string& productName) {
  const auto& rule = deviceFacts().connectModeRuleFor(productName);
  const bool wired = vendorId == rule.wiredVendorId && (!rule.wiredProductId || productId == *rule.wiredProductId);
  return wired ? kConnectModeWired : kConnectModeReceiver;
}

std::string hexPairs(const Bytes& frame) {
  std::string out;
  for (auto b : frame) {
    if (!out.empty()) out += ' ';
    out += toHex(std::span<const std::uint8_t>(&b, 1));
  }
  return out;
}

}  // namespace kt::device
