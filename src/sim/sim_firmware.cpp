/*
 * Decodes command frames and builds the answer bytes, working directly on the stored byte images
 * in `state`. `answer` picks a handler by report id, and the handler switches on the command byte;
 * a handler that does not know the command returns nothing, and `answer` then falls back to an
 * echo. Frame positions count the report id as byte 0 while answers leave it out, so answer byte k
 * lines up with frame byte k+1. Macro pieces collect in `staged_` and reach `state.macroMemory`
 * with a commit. The typed setters and the user actions change the same bytes that the read
 * commands send.
 */
#include "sim/sim_firmware.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "model/device_catalog.h"
#include "protocol/mouse_protocol.h"

namespace kt::sim {

namespace {

// The firmware's own reading of the frames, written down apart from the application's encoder
// so that a fault the encoder and its decoder share shows up as a difference here. Report ids
// and command bytes are the protocol's names; every byte position is the firmware's own.
namespace Cmd = device::MouseCommand;
namespace MemCmd = device::MacroMemoryCommand;

constexpr std::size_t kAnswerSize = 63;
constexpr std::size_t kReadAnswerSize = 64;  // a macro read answer carries 56 bytes from A8 on

// Frame positions of the settings the mouse keeps.
constexpr std::size_t kLightModePos = 9;
constexpr std::size_t kReportRatePos = 10;
constexpr std::size_t kDpiCountPos = 11;
constexpr std::size_t kDpiIndexPos = 12;
constexpr std::size_t kFirstDpiPos = 13;  // stage s: 13+2s low, 14+2s high
constexpr std::size_t kScrollPos = 48;
constexpr std::size_t kLodPos = 49;
constexpr std::size_t kSensorPos = 50;
constexpr std::size_t kKeyRespondPos = 51;
constexpr std::size_t kSleepPos = 52;
constexpr std::size_t kHighspeedPos = 53;
constexpr std::size_t kWakeMovePos = 54;  // wake-up method in the high 4 bits
// Positions the write-settings command stores: 10-24 (rate, stages, DPI values) and 48-54.
bool isStoredSettingsPos(std::size_t pos) { return (pos >= 10 && pos <= 24) || (pos >= 48 && pos <= 54); }

// Bindings: slot s at 8+4s .. 11+4s of the write frame; slots 5-7 are fixed by the firmware's
// own factory state.
constexpr std::size_t kFirstBindingPos = 8;
constexpr int kSlots = 8;
constexpr int kButtons = 5;
constexpr std::array<std::array<std::uint8_t, 4>, 3> kFactoryFixedSlots = {
    {{33, 85, 0, 0}, {33, 56, 1, 0}, {33, 56, 255, 0}}};

// Read answers: the header echoed, then A(k) = stored frame byte k+1 from A7 on.
constexpr std::size_t kFirstStoredAnswerByte = 7;
constexpr std::size_t kVersionDigitsAt = 22;
constexpr std::size_t kBatteryLevelAt = 7;
constexpr std::size_t kBatteryChargingAt = 8;

// Macro pieces: write F3 checksum, F4 n, F5-F6 address, F8.. bytes; read F2 n, F3-F4 address.
constexpr std::size_t kPieceChecksumPos = 3;
constexpr std::size_t kPieceLengthPos = 4;
constexpr std::size_t kPieceAddressPos = 5;
constexpr std::size_t kPieceDataPos = 8;
constexpr std::size_t kPieceStatusAt = 1;
constexpr std::size_t kReadLengthPos = 2;
constexpr std::size_t kReadAddressPos = 3;
constexpr std::size_t kReadDataAt = 8;
constexpr std::size_t kMaxPiece = 56;
// The light-mode command carries the mode at frame byte 10, but the stored settings keep it at
// byte 9. Byte 10 of the stored settings is the report rate, so the two positions must not be
// mixed up.
constexpr std::size_t kLightModeFramePos = 10;

// The mouse's own reports.
constexpr std::uint8_t kStageReport = 250;
// The stage sits elsewhere here than in a settings read answer, where stored byte 12 comes out as
// answer byte 11.
constexpr std::size_t kStageAt = 8;
constexpr std::size_t kRateAt = 9;
constexpr std::uint8_t kStatusMarker = 237;
constexpr std::size_t kStatusAt = 8;
constexpr std::uint8_t kMatchReport = 19;
constexpr std::uint8_t kMatchMarker = 226;

// Keeps the low byte without a range check, so 300 is stored as 44; an absent field is stored as
// 0.
void put(Bytes& bytes, std::size_t pos, const device::IntField& value) {
  bytes[pos] = static_cast<std::uint8_t>(value.value_or(0) & 0xFF);
}

// Bytes past the end of a short frame read as 0, so the handlers can index by position without
// checking the length. A truncated write command therefore stores zeros for the bytes it did not
// carry.
std::uint8_t at(const Bytes& frame, std::size_t i) { return i < frame.size() ? frame[i] : 0; }

// The exact size is required because the rest of the code indexes these buffers without bounds
// checks. The error thrown for a wrong size is not a JSON exception, so it passes through the
// catch in `fromJson` with its own text.
Bytes hexBytes(const nlohmann::json& j, const char* name, std::size_t size) {
  auto bytes = parseHex(j.at(name).get<std::string>());
  if (!bytes || bytes->size() != size)
    throw std::runtime_error(std::string("\"") + name + "\" must hold " + std::to_string(size) + " bytes in hex");
  return *bytes;
}

}  // namespace

// `staged_` lives outside the state, so macro pieces that are not yet committed are not saved.
nlohmann::json SimMouseState::toJson() const {
  return {{"version", version},          {"battery", battery},          {"charging", charging},
          {"bindings", toHex(bindings)}, {"settings", toHex(settings)}, {"macroMemory", toHex(macroMemory)}};
}

// Fills a local state and returns it once the last field has parsed, so a caller that assigns the
// result keeps its old state on failure.
SimMouseState SimMouseState::fromJson(const nlohmann::json& j) {
  try {
    SimMouseState s;
    s.version = j.at("version").get<std::string>();
    s.battery = j.at("battery").get<int>();
    s.charging = j.at("charging").get<bool>();
    s.bindings = hexBytes(j, "bindings", 64);
    s.settings = hexBytes(j, "settings", 64);
    s.macroMemory = hexBytes(j, "macroMemory", kSimMacroMemorySize);
    return s;
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("not a saved simulated mouse: ") + e.what());
  }
}

SimFirmware::SimFirmware() {
  // The factory state comes from the model file, as a factory reset by the application would.
  const auto& model = device::fallbackCatalogEntry();
  auto defaults = device::modelDefaultsOf(device::loadModelFile(model), model);
  // Stops at the shorter of five buttons and the model's keys; a slot without a key keeps its
  // initial zeros.
  for (int s = 0; s < kButtons && s < static_cast<int>(defaults.keys.size()); ++s) {
    const auto& k = defaults.keys[static_cast<std::size_t>(s)];
    auto byte = [](const device::IntField& v) { return static_cast<std::uint8_t>(v.value_or(0) & 0xFF); };
    setBinding(s, byte(k.type), byte(k.code1), byte(k.code2), byte(k.code3));
  }
  for (std::size_t i = 0; i < kFactoryFixedSlots.size(); ++i) {
    const auto& b = kFactoryFixedSlots[i];
    setBinding(kButtons + static_cast<int>(i), b[0], b[1], b[2], b[3]);
  }
  setSettings(defaults.config);
  // `setSettings` leaves the light mode byte alone, just as the write-settings command does, so it
  // needs its own call.
  setLightMode(static_cast<std::uint8_t>(defaults.config.light_mode.value_or(0)));
}

void SimFirmware::setVersion(int major, int minor, int patch) {
  state.version = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// The slot is not checked. Slots 0 to 7 are the ones the write-bindings command replaces; slot 2,
// for example, takes bytes 16 to 19.
void SimFirmware::setBinding(int slot, std::uint8_t type, std::uint8_t c1, std::uint8_t c2, std::uint8_t c3) {
  const auto pos = kFirstBindingPos + 4 * static_cast<std::size_t>(slot);
  state.bindings[pos] = type;
  state.bindings[pos + 1] = c1;
  state.bindings[pos + 2] = c2;
  state.bindings[pos + 3] = c3;
}

std::array<std::uint8_t, 4> SimFirmware::binding(int slot) const {
  const auto pos = kFirstBindingPos + 4 * static_cast<std::size_t>(slot);
  return {state.bindings[pos], state.bindings[pos + 1], state.bindings[pos + 2], state.bindings[pos + 3]};
}

void SimFirmware::setSettings(const device::MouseConfig& c) {
  auto& s = state.settings;
  // Rate and stage indexes count from 0 in the config and from 1 in the stored bytes. An absent
  // index stays absent so that `put` stores 0 for it; storing 1 would make it look like index 0.
  auto plusOne = [](const device::IntField& v) { return v ? device::IntField(*v + 1) : device::IntField(); };
  put(s, kReportRatePos, plusOne(c.report_rate));
  put(s, kDpiCountPos, c.dpi_count);
  put(s, kDpiIndexPos, plusOne(c.dpi_index));
  // The low byte comes first: 1600 is 0x0640, so stage 0 puts 0x40 at byte 13 and 0x06 at byte 14.
  for (int stage = 0; stage < 6; ++stage) {
    const auto value = c.dpiValue(stage).value_or(0);
    s[kFirstDpiPos + 2 * static_cast<std::size_t>(stage)] = static_cast<std::uint8_t>(value & 0xFF);
    s[kFirstDpiPos + 2 * static_cast<std::size_t>(stage) + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  }
  put(s, kScrollPos, c.scroll_flag);
  put(s, kLodPos, c.lod_value);
  put(s, kSensorPos, c.sensor_flag);
  put(s, kKeyRespondPos, c.key_respond);
  put(s, kSleepPos, c.sleep_light);
  put(s, kHighspeedPos, c.highspeed_mode);
  // Both values are cut to 4 bits before packing so that neither spills into the other: wake-up 1
  // and move-light 2 give 0x12.
  s[kWakeMovePos] =
      static_cast<std::uint8_t>(((c.wakeup_flag.value_or(0) & 0x0F) << 4) | (c.move_light_flag.value_or(0) & 0x0F));
}

device::MouseConfig SimFirmware::settings() const {
  const auto& s = state.settings;
  // A blank mouse: the bytes after the first DPI value's low byte all 0 or all 255.
  bool allZero = true, allFull = true;
  // Looks at bytes 14 to 16, which are the high byte of stage 0 and both bytes of stage 1. With
  // 800 (0x0320) in stage 0, byte 14 is 3 and the mouse does not count as blank.
  for (std::size_t pos = kFirstDpiPos + 1; pos <= kFirstDpiPos + 3; ++pos) {
    allZero = allZero && s[pos] == 0;
    allFull = allFull && s[pos] == 255;
  }
  // A blank mouse reports the built-in configuration as a whole, so none of its stored bytes show,
  // not even the light mode.
  if (allZero || allFull) return device::builtinMouseConfig();
  device::MouseConfig c;
  c.light_mode = s[kLightModePos];
  // A stored rate of 0 comes back as -1, whereas the stage index below is held at 0 or more.
  c.report_rate = std::int64_t(s[kReportRatePos]) - 1;
  c.dpi_count = s[kDpiCountPos];
  c.dpi_flag = s[kDpiCountPos];
  c.dpi_index = std::max<std::int64_t>(0, std::int64_t(s[kDpiIndexPos]) - 1);
  for (int stage = 0; stage < 6; ++stage)
    c.dpiValue(stage) = s[kFirstDpiPos + 2 * static_cast<std::size_t>(stage)] |
                        (s[kFirstDpiPos + 2 * static_cast<std::size_t>(stage) + 1] << 8);
  c.scroll_flag = s[kScrollPos];
  c.lod_value = s[kLodPos];
  c.sensor_flag = s[kSensorPos];
  c.key_respond = s[kKeyRespondPos];
  c.sleep_light = s[kSleepPos];
  c.highspeed_mode = s[kHighspeedPos];
  c.wakeup_flag = (s[kWakeMovePos] >> 4) & 0x0F;
  c.move_light_flag = s[kWakeMovePos] & 0x0F;
  return c;
}

// `stored` must hold 64 bytes, because the last answer byte, 62, takes stored byte 63. Bytes 0 to
// 6 remain the echo of the request.
Bytes SimFirmware::readAnswer(const Bytes& frame, const Bytes& stored) const {
  auto reply = echo(frame, kAnswerSize);
  for (std::size_t k = kFirstStoredAnswerByte; k < kAnswerSize; ++k) reply[k] = stored[k + 1];
  return reply;
}

void SimFirmware::makeBlank() { std::fill(state.settings.begin(), state.settings.end(), 0); }

// The staged copy holds the whole memory, so it has to go too; a later commit would otherwise
// bring back what was erased.
void SimFirmware::eraseMacroMemory() {
  std::fill(state.macroMemory.begin(), state.macroMemory.end(), 0xFF);
  staged_.reset();
}

Bytes SimFirmware::echo(const Bytes& frame, std::size_t size) const {
  // Answer byte 0 is the command's first data byte; the header the command carried follows.
  Bytes reply(size, 0);
  // A frame shorter than the answer leaves zeros at the end, and a longer one is cut off at
  // `size`.
  for (std::size_t i = 1; i < frame.size() && i - 1 < size; ++i) reply[i - 1] = frame[i];
  return reply;
}

// `changed` is set to true but never cleared here, so the caller must start it at false. An empty
// frame is the one case without an answer.
std::optional<Bytes> SimFirmware::answer(const Bytes& frame, bool& changed) {
  if (frame.empty()) return std::nullopt;
  if (frame[0] == device::ReportId::Mouse) {
    if (auto reply = answerMouseCommand(frame, changed)) return reply;
  } else if (frame[0] == device::ReportId::MacroMemory) {
    if (auto reply = answerMacroMemory(frame, changed)) return reply;
  }
  // Commands this firmware does not know are echoed, as the mouse does.
  return echo(frame, kAnswerSize);
}

std::optional<Bytes> SimFirmware::answerMouseCommand(const Bytes& frame, bool& changed) {
  switch (at(frame, 1)) {
    case Cmd::Version: {
      auto reply = echo(frame, kAnswerSize);
      // Digits of "major.minor.patch", one byte each; a part of more digits sends its last.
      std::array<char, 3> digits{'0', '0', '0'};
      std::size_t part = 0;
      // For "2.10.3" the second part takes '1' and then '0' over it, so '2', '0', '3' are sent.
      // Parts that are absent stay '0', and a third dot ends the loop before `part` can index past
      // the array.
      for (char c : state.version) {
        if (c == '.') {
          if (++part == digits.size()) break;
        } else {
          digits[part] = c;
        }
      }
      for (std::size_t i = 0; i < digits.size(); ++i)
        reply[kVersionDigitsAt + i] = static_cast<std::uint8_t>(digits[i]);
      return reply;
    }
    case Cmd::Battery: {
      auto reply = echo(frame, kAnswerSize);
      reply[kBatteryLevelAt] = static_cast<std::uint8_t>(state.battery);
      reply[kBatteryChargingAt] = state.charging ? 1 : 0;
      return reply;
    }
    case Cmd::ReadBindings:
    case Cmd::ReadSettings: {
      return readAnswer(frame, at(frame, 1) == Cmd::ReadBindings ? state.bindings : state.settings);
    }
    case Cmd::WriteBindings: {
      // Replaces all eight slots, bytes 8 to 39, including the three that the factory state fills
      // with fixed values.
      for (std::size_t pos = kFirstBindingPos; pos < kFirstBindingPos + 4 * kSlots; ++pos)
        state.bindings[pos] = at(frame, pos);
      changed = true;
      return echo(frame, kAnswerSize);
    }
    case Cmd::WriteSettings: {
      // Byte 9 and bytes 25 to 47 keep their stored values whatever the frame carries there, so a
      // settings write cannot alter the light mode.
      for (std::size_t pos = 0; pos < state.settings.size(); ++pos)
        if (isStoredSettingsPos(pos)) state.settings[pos] = at(frame, pos);
      changed = true;
      return echo(frame, kAnswerSize);
    }
    case Cmd::LightMode:
      state.settings[kLightModePos] = at(frame, kLightModeFramePos);
      changed = true;
      return echo(frame, kAnswerSize);
    case Cmd::MacroWrite: return writePiece(frame);
    case Cmd::MacroCommit:
      // A commit with nothing staged is echoed but does not count as a change. After the move the
      // optional still holds a moved-from buffer, so without the reset the next piece would be
      // copied into that instead of a fresh copy of the memory.
      if (staged_) {
        state.macroMemory = std::move(*staged_);
        staged_.reset();
        changed = true;
      }
      return echo(frame, kAnswerSize);
  }
  return std::nullopt;
}

// The checksum is tested before the range, so a piece that fails both reports BadChecksum. A piece
// must end within the memory and within its own frame; a 64-byte frame has room for 56 data bytes.
// A refused piece leaves `staged_` as it was, and `changed` is not involved because the state
// stays the same until the commit.
Bytes SimFirmware::writePiece(const Bytes& frame) {
  const std::size_t n = at(frame, kPieceLengthPos);
  const std::size_t address = at(frame, kPieceAddressPos) | (at(frame, kPieceAddressPos + 1) << 8);
  // The checksum covers n, the address, the spare byte and the data; 0 means "not given",
  // as the raw write sends it.
  unsigned sum = 0;
  // With n = 2, address 16, spare byte 0 and data 5 and 7, the sum is 2 + 16 + 0 + 0 + 5 + 7 = 30,
  // so the checksum byte must be 30 or 0.
  for (std::size_t i = kPieceLengthPos; i < kPieceDataPos + n; ++i) sum += at(frame, i);
  const std::uint8_t checksum = at(frame, kPieceChecksumPos);
  if (checksum != 0 && checksum != (sum & 0xFF)) {
    lastPiece_ = SimPieceStatus::BadChecksum;
  } else if (address + n > kSimMacroMemorySize || kPieceDataPos + n > frame.size()) {
    lastPiece_ = SimPieceStatus::OutOfRange;
  } else {
    // The first accepted piece starts from a copy of the current memory, so bytes that no piece
    // touches survive the commit.
    if (!staged_) staged_ = state.macroMemory;
    std::copy_n(frame.begin() + kPieceDataPos, n, staged_->begin() + static_cast<std::ptrdiff_t>(address));
    lastPiece_ = SimPieceStatus::Accepted;
  }
  auto reply = echo(frame, kAnswerSize);
  // The status replaces the echo of frame byte 2.
  reply[kPieceStatusAt] = static_cast<std::uint8_t>(lastPiece_);
  return reply;
}

std::optional<Bytes> SimFirmware::answerMacroMemory(const Bytes& frame, bool& changed) {
  switch (at(frame, 1)) {
    case MemCmd::Read: {
      // Data starts at byte 8 of a 64-byte answer, so a request for 200 bytes gets 56.
      const std::size_t n = std::min<std::size_t>(at(frame, kReadLengthPos), kMaxPiece);
      const std::size_t address = at(frame, kReadAddressPos) | (at(frame, kReadAddressPos + 1) << 8);
      auto reply = echo(frame, kReadAnswerSize);
      // Clears the echoed request bytes from byte 7 on, so that positions without data read as 0.
      std::fill(reply.begin() + kReadDataAt - 1, reply.end(), 0);
      // Stops at the end of the memory: address 4090 with n = 56 yields six bytes, and the rest of
      // the answer stays 0.
      for (std::size_t i = 0; i < n && address + i < kSimMacroMemorySize; ++i)
        reply[kReadDataAt + i] = state.macroMemory[address + i];
      return reply;
    }
    case MemCmd::Erase:
      eraseMacroMemory();
      changed = true;
      return echo(frame, kAnswerSize);
  }
  return std::nullopt;
}

// Stage and rate go out as stored, counting from 1.
Bytes SimFirmware::stageReport() const {
  Bytes report(kAnswerSize, 0);
  report[0] = kStageReport;
  report[kStageAt] = state.settings[kDpiIndexPos];
  report[kRateAt] = state.settings[kReportRatePos];
  return report;
}

Bytes SimFirmware::pressDpiButton() {
  // A stored count of 0 is taken as six stages, and larger counts are limited to the six that have
  // DPI bytes.
  const int count = state.settings[kDpiCountPos] == 0 ? 6 : std::min<int>(state.settings[kDpiCountPos], 6);
  const int stage = state.settings[kDpiIndexPos];  // 1-based on the wire
  // With four stages in use, 2 moves to 3 and 4 wraps to 1; a stored 0 also becomes 1.
  state.settings[kDpiIndexPos] = static_cast<std::uint8_t>(stage >= count || stage < 1 ? 1 : stage + 1);
  return stageReport();
}

Bytes SimFirmware::changeReportRate(int index) {
  state.settings[kReportRatePos] = static_cast<std::uint8_t>(index + 1);
  return stageReport();
}

// The report has the layout of a battery query's answer: the command at byte 0, the level at 7 and
// the charging flag at 8.
Bytes SimFirmware::changeBattery(int level, bool charging) {
  state.battery = level;
  state.charging = charging;
  Bytes report(kAnswerSize, 0);
  report[0] = Cmd::Battery;
  report[kBatteryLevelAt] = static_cast<std::uint8_t>(level);
  report[kBatteryChargingAt] = charging ? 1 : 0;
  return report;
}

// The status comes from the argument and is not kept in `state`, so later read commands do not
// reflect it.
Bytes SimFirmware::statusReport(int status) const {
  Bytes report(kAnswerSize, 0);
  report[0] = device::ReportId::Mouse;
  report[1] = kStatusMarker;
  report[kStatusAt] = static_cast<std::uint8_t>(status);
  return report;
}

Bytes SimFirmware::matchReport() const {
  Bytes report(kAnswerSize, 0);
  report[0] = kMatchReport;
  report[1] = kMatchMarker;
  return report;
}

}  // namespace kt::sim
