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

// Settings layout: answer byte read from and frame byte written to, by field; light_mode and
// dpi_flag are read but never written, and report_rate, dpi_index, wakeup_flag and
// move_light_flag have encodings of their own.
struct ByteField {
  IntField MouseConfig::*member;
  std::size_t answerByte;
};
namespace S = SettingsAnswerByte;
constexpr ByteField kPlainBytes[] = {
    {&MouseConfig::dpi_count, S::DpiCount},           {&MouseConfig::scroll_flag, S::ScrollFlag},
    {&MouseConfig::lod_value, S::LodValue},           {&MouseConfig::sensor_flag, S::SensorFlag},
    {&MouseConfig::key_respond, S::KeyRespond},       {&MouseConfig::sleep_light, S::SleepLight},
    {&MouseConfig::highspeed_mode, S::HighspeedMode},
};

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
  // Frame byte F(k+1) carries what the read gives in A(k).
  auto plusOne = [](const IntField& v) { return v ? IntField(*v + 1) : IntField(); };
  frame[S::ReportRate + 1] = wireByte(plusOne(c.report_rate));
  frame[S::DpiIndex + 1] = wireByte(plusOne(c.dpi_index));
  for (const auto& f : kPlainBytes) frame[f.answerByte + 1] = wireByte(c.*f.member);
  for (int s = 0; s < kDpiStages; ++s) {
    const auto value = static_cast<std::uint64_t>(c.dpiValue(s).value_or(0));
    frame[S::FirstDpi + 2 * s + 1] = static_cast<std::uint8_t>(value & 0xFF);
    frame[S::FirstDpi + 2 * s + 2] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  }
  frame[S::WakeupAndMoveLight + 1] =
      static_cast<std::uint8_t>(((wireByte(c.wakeup_flag) & 0x0F) << 4) | (wireByte(c.move_light_flag) & 0x0F));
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
  for (auto k = S::FirstBlankMarker; k <= S::LastBlankMarker; ++k) {
    allZero = allZero && a(answer, k) == 0;
    allFull = allFull && a(answer, k) == 255;
  }
  if (allZero || allFull) return builtinMouseConfig();
  MouseConfig c;
  c.light_mode = a(answer, S::LightMode);
  c.report_rate = std::int64_t(a(answer, S::ReportRate)) - 1;
  for (const auto& f : kPlainBytes) c.*f.member = a(answer, f.answerByte);
  c.dpi_flag = a(answer, S::DpiCount);
  const std::int64_t stage = std::int64_t(a(answer, S::DpiIndex)) - 1;
  c.dpi_index = stage < 1 ? 0 : stage;
  for (int s = 0; s < kDpiStages; ++s) {
    const auto low = a(answer, S::FirstDpi + 2 * s), high = a(answer, S::FirstDpi + 2 * s + 1);
    c.dpiValue(s) = validateDpiValue(std::int64_t(low | (high << 8)));
  }
  const auto wakeMove = a(answer, S::WakeupAndMoveLight);
  c.wakeup_flag = (wakeMove >> 4) & 0x0F;
  c.move_light_flag = wakeMove & 0x0F;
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
