/*
 * Translates between typed mouse data and raw bytes, with no state and no I/O. Builders start from
 * a zero-filled frame of fixed size, so a byte they do not set goes out as 0. Settings reads and
 * writes share the same position constants and field table, which keeps both directions in step.
 * Decoders read missing bytes as 0, so a short answer gives zeros rather than an out-of-range
 * access.
 */
#include "device/mouse_frames.h"

#include <cmath>
#include <stdexcept>

#include "device/command_channel.h"

namespace kt::device {

namespace {

// The caller must pass no more bytes than the frame holds; the copy does not check.
Bytes frameWith(std::initializer_list<std::uint8_t> leading) {
  Bytes frame(kCommandFrameSize, 0);
  std::size_t i = 0;
  for (auto b : leading) frame[i++] = b;
  return frame;
}

// Each slot is a record of four bytes, so slot 2 starts 8 bytes after slot 0. The slot is not
// range-checked; the callers here go up to 7.
void putBinding(Bytes& frame, int slot, std::uint8_t type, std::uint8_t c1, std::uint8_t c2, std::uint8_t c3) {
  const auto at = static_cast<std::size_t>(kFirstBindingByte + 4 * slot);
  frame[at] = type;
  frame[at + 1] = c1;
  frame[at + 2] = c2;
  frame[at + 3] = c3;
}

// Answer byte A(k), 0 when the answer is shorter.
std::uint8_t a(const Bytes& answer, std::size_t k) { return k < answer.size() ? answer[k] : 0; }

// Settings layout: answer byte read from and frame byte written to, by field; light_mode and
// dpi_flag are read but never written, and report_rate, dpi_index, wakeup_flag and
// move_light_flag have encodings of their own.
struct ByteField {
  // A pointer to member lets one loop handle all plain fields, both for reading and for writing.
  IntField MouseConfig::*member;
  std::size_t answerByte;
};
// The positions are those of the answer; the writer adds 1. So dpi_count is read from A(10) and
// written to F(11).
constexpr ByteField kPlainBytes[] = {
    {&MouseConfig::dpi_count, 10},   {&MouseConfig::scroll_flag, 47}, {&MouseConfig::lod_value, 48},
    {&MouseConfig::sensor_flag, 49}, {&MouseConfig::key_respond, 50}, {&MouseConfig::sleep_light, 51},
    {&MouseConfig::highspeed_mode, 52},
};
constexpr std::size_t kReportRateByte = 9;
constexpr std::size_t kDpiIndexByte = 11;
constexpr std::size_t kFirstDpiByte = 12;  // stage s: A(12+2s) low, A(13+2s) high
// Two flags share this byte: wakeup_flag in the high four bits, move_light_flag in the low four.
constexpr std::size_t kWakeMoveByte = 53;

}  // namespace

Bytes versionFrame() { return frameWith({kMouseReportId, MouseCommand::Version}); }
Bytes batteryFrame() { return frameWith({kMouseReportId, MouseCommand::Battery, 165, 11, 46, 1, 1, 1}); }
Bytes readBindingsFrame() { return frameWith({kMouseReportId, MouseCommand::ReadBindings, 165, 11, 44}); }
Bytes readSettingsFrame() { return frameWith({kMouseReportId, MouseCommand::ReadSettings, 165, 11, 46, 1, 1, 1}); }

// Only the first five keys are used and their order decides the slot; further keys are ignored.
Bytes writeBindingsFrame(const std::vector<MouseKey>& keys) {
  if (keys.size() < static_cast<std::size_t>(kButtonCount))
    throw std::invalid_argument("the mouse needs five bindings, but only " + std::to_string(keys.size()) + " were given");
  auto frame = frameWith({kMouseReportId, MouseCommand::WriteBindings, 165, 34, 44});
  for (int s = 0; s < kButtonCount; ++s) {
    const auto& k = keys[static_cast<std::size_t>(s)];
    putBinding(frame, s, wireByte(k.type), wireByte(k.code1), wireByte(k.code2), wireByte(k.code3));
  }
  // Slots 5 to 7 get these fixed records on every write, whatever the caller passed.
  putBinding(frame, 5, 33, 85, 0, 0);
  putBinding(frame, 6, 33, 56, 1, 0);
  putBinding(frame, 7, 33, 56, 255, 0);
  return frame;
}

Bytes factoryBindingsFrame() {
  auto frame = frameWith({kMouseReportId, MouseCommand::WriteBindings, 165, 34, 44});
  // Button s gets the value 1 << s, so slot 3 gets 8. Slots 5 to 7 stay 0 here, unlike in
  // writeBindingsFrame.
  const std::uint8_t buttons[kButtonCount] = {1, 2, 4, 8, 16};
  for (int s = 0; s < kButtonCount; ++s) putBinding(frame, s, 32, buttons[s], 0, 0);
  return frame;
}

Bytes lightModeFrame(std::uint8_t mode) {
  auto frame = frameWith({kMouseReportId, MouseCommand::LightMode, 0, 0, 3});
  frame[10] = mode;
  return frame;
}

Bytes writeSettingsFrame(const MouseConfig& c) {
  auto frame = frameWith({kMouseReportId, MouseCommand::WriteSettings, 174, 10, 47, 1, 1, 1});
  // Frame byte F(k+1) carries what the read gives in A(k).
  auto plusOne = [](const IntField& v) { return v ? IntField(*v + 1) : IntField(); };
  frame[kReportRateByte + 1] = wireByte(plusOne(c.report_rate));
  frame[kDpiIndexByte + 1] = wireByte(plusOne(c.dpi_index));
  for (const auto& f : kPlainBytes) frame[f.answerByte + 1] = wireByte(c.*f.member);
  for (int s = 0; s < 6; ++s) {
    // Low byte first: 1600 is 0x0640, so stage 0 puts 0x40 in F(13) and 0x06 in F(14). An unset
    // stage is written as 0.
    const auto value = static_cast<std::uint64_t>(c.dpiValue(s).value_or(0));
    frame[kFirstDpiByte + 2 * s + 1] = static_cast<std::uint8_t>(value & 0xFF);
    frame[kFirstDpiByte + 2 * s + 2] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  }
  // Flags 1 and 2 give 0x12; the masks keep either flag from spilling into the other's half.
  frame[kWakeMoveByte + 1] =
      static_cast<std::uint8_t>(((wireByte(c.wakeup_flag) & 0x0F) << 4) | (wireByte(c.move_light_flag) & 0x0F));
  return frame;
}

std::string parseVersion(const Bytes& answer) {
  if (answer.empty()) return "0.0.0";
  std::string version;
  // The bytes are ASCII digits: '1', '0', '7' give "1.0.7". A byte that is no digit, or lies past
  // the end, counts as '0'.
  for (std::size_t k = 22; k <= 24; ++k) {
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
    // Binding 0 is read from A(7) to A(10), binding 4 from A(23) to A(26).
    const auto at = static_cast<std::size_t>(7 + 4 * i);
    keys.push_back(MouseKey::make(i, a(answer, at), a(answer, at + 1), a(answer, at + 2), a(answer, at + 3)));
  }
  return keys;
}

std::optional<MouseConfig> parseMouseConfig(const Bytes& answer) {
  if (answer.empty() || answer[0] != MouseCommand::ReadSettings) return std::nullopt;
  const auto b13 = a(answer, 13), b14 = a(answer, 14), b15 = a(answer, 15);
  // A(13) is the high byte of stage 0, and A(14) and A(15) are stage 1. All 0 or all 255 there
  // counts as no stored settings, as does an answer that ends before them.
  if ((b13 == 0 && b14 == 0 && b15 == 0) || (b13 == 255 && b14 == 255 && b15 == 255)) return builtinMouseConfig();
  MouseConfig c;
  c.light_mode = a(answer, 8);
  // A raw 0 becomes -1, which plusOne turns back into 0 on writing.
  c.report_rate = std::int64_t(a(answer, kReportRateByte)) - 1;
  for (const auto& f : kPlainBytes) c.*f.member = a(answer, f.answerByte);
  c.dpi_flag = a(answer, 10);
  // Raw 0 and 1 both give index 0; raw 3 gives 2.
  const std::int64_t stage = std::int64_t(a(answer, kDpiIndexByte)) - 1;
  c.dpi_index = stage < 1 ? 0 : stage;
  for (int s = 0; s < 6; ++s) {
    const auto low = a(answer, kFirstDpiByte + 2 * s), high = a(answer, kFirstDpiByte + 2 * s + 1);
    // Clamping applies here too, so a stage stored as 0 is reported as 50.
    c.dpiValue(s) = validateDpiValue(std::int64_t(low | (high << 8)));
  }
  const auto wakeMove = a(answer, kWakeMoveByte);
  c.wakeup_flag = (wakeMove >> 4) & 0x0F;
  c.move_light_flag = wakeMove & 0x0F;
  return c;
}

std::int64_t validateDpiValue(std::optional<double> value) {
  // NaN needs its own test because comparisons with it are false, and it would reach the integer
  // cast. 49.9 gives 50, 800.7 gives 800 and 60000 gives 50000.
  if (!value || std::isnan(*value) || *value < 50) return 50;
  if (*value > 50000) return 50000;
  return static_cast<std::int64_t>(*value);
}

// One tested name contains another, so the longer is tried first; the other way round its branch
// would never be reached. An unlisted name is judged by vendor alone, and whatever does not match
// counts as receiver.
std::string connectModeOf(int vendorId, int productId, const std::string& productName) {
  auto contains = [&](const char* text) { return productName.find(text) != std::string::npos; };
  bool wired;
  if (contains("R4 V2")) {
    wired = vendorId == 0x3837 && productId == 0x418C;
  } else if (contains("B5k Pro")) {
    wired = vendorId == 0x3837 && productId == 0x4013;
  } else if (contains("B5k")) {
    wired = vendorId == 0x3837 && productId == 0x4012;
  } else {
    wired = vendorId == 0xA8A4;
  }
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
