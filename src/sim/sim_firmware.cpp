#include "sim/sim_firmware.h"

#include <algorithm>
#include <stdexcept>

#include "device/device_catalog.h"
#include "device/mouse_frames.h"

namespace kt::sim {

namespace {

constexpr std::size_t kAnswerSize = 63;
constexpr std::size_t kReadAnswerSize = 64;  // a macro read answer carries 56 bytes from A8 on
constexpr std::uint8_t kMacroReportId = 6;
constexpr std::uint8_t kMacroWrite = 13;
constexpr std::uint8_t kMacroCommit = 16;
constexpr std::uint8_t kMacroRead = 12;
constexpr std::uint8_t kMacroErase = 15;

// Frame positions of the settings the mouse keeps.
constexpr std::size_t kLightModePos = 9;
constexpr std::size_t kReportRatePos = 10;
constexpr std::size_t kDpiCountPos = 11;
constexpr std::size_t kDpiIndexPos = 12;
// Positions the write-settings command stores: 10-24 (rate, stages, DPI values) and 48-54.
bool isStoredSettingsPos(std::size_t pos) { return (pos >= 10 && pos <= 24) || (pos >= 48 && pos <= 54); }

std::uint8_t at(const Bytes& frame, std::size_t i) { return i < frame.size() ? frame[i] : 0; }

Bytes hexBytes(const nlohmann::json& j, const char* name, std::size_t size) {
  auto bytes = parseHex(j.at(name).get<std::string>());
  if (!bytes || bytes->size() != size)
    throw std::runtime_error(std::string("\"") + name + "\" must hold " + std::to_string(size) + " bytes in hex");
  return *bytes;
}

}  // namespace

nlohmann::json SimMouseState::toJson() const {
  return {{"version", version},           {"battery", battery},
          {"charging", charging},         {"bindings", toHex(bindings)},
          {"settings", toHex(settings)},  {"macroMemory", toHex(macroMemory)}};
}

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
  auto defaults = device::modelDefaultsOf(device::loadModelFile(device::fallbackCatalogEntry()));
  auto bindings = device::writeBindingsFrame(defaults.keys);
  std::copy(bindings.begin() + device::kFirstBindingByte, bindings.begin() + device::kFirstBindingByte + 4 * device::kBindingSlots,
            state.bindings.begin() + device::kFirstBindingByte);
  setSettings(defaults.config);
  setLightMode(static_cast<std::uint8_t>(defaults.config.light_mode.value_or(0)));
}

void SimFirmware::setVersion(int major, int minor, int patch) {
  state.version = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

void SimFirmware::setBinding(int slot, std::uint8_t type, std::uint8_t c1, std::uint8_t c2, std::uint8_t c3) {
  const auto pos = static_cast<std::size_t>(device::kFirstBindingByte + 4 * slot);
  state.bindings[pos] = type;
  state.bindings[pos + 1] = c1;
  state.bindings[pos + 2] = c2;
  state.bindings[pos + 3] = c3;
}

std::array<std::uint8_t, 4> SimFirmware::binding(int slot) const {
  const auto pos = static_cast<std::size_t>(device::kFirstBindingByte + 4 * slot);
  return {state.bindings[pos], state.bindings[pos + 1], state.bindings[pos + 2], state.bindings[pos + 3]};
}

void SimFirmware::setSettings(const device::MouseConfig& config) {
  auto frame = device::writeSettingsFrame(config);
  for (std::size_t pos = 0; pos < frame.size(); ++pos)
    if (isStoredSettingsPos(pos)) state.settings[pos] = frame[pos];
}

device::MouseConfig SimFirmware::settings() const {
  return *device::parseMouseConfig(readAnswer(device::readSettingsFrame(), state.settings));
}

Bytes SimFirmware::readAnswer(const Bytes& frame, const Bytes& stored) const {
  auto reply = echo(frame, kAnswerSize);
  for (std::size_t k = 7; k < kAnswerSize; ++k) reply[k] = stored[k + 1];
  return reply;
}

void SimFirmware::makeBlank() { std::fill(state.settings.begin(), state.settings.end(), 0); }

void SimFirmware::eraseMacroMemory() {
  std::fill(state.macroMemory.begin(), state.macroMemory.end(), 0xFF);
  staged_.reset();
}

Bytes SimFirmware::echo(const Bytes& frame, std::size_t size) const {
  // Answer byte 0 is the command's first data byte; the header the command carried follows.
  Bytes reply(size, 0);
  for (std::size_t i = 1; i < frame.size() && i - 1 < size; ++i) reply[i - 1] = frame[i];
  return reply;
}

std::optional<Bytes> SimFirmware::answer(const Bytes& frame, bool& changed) {
  if (frame.empty()) return std::nullopt;
  if (frame[0] == device::kMouseReportId) {
    if (auto reply = answerMouseCommand(frame, changed)) return reply;
  } else if (frame[0] == kMacroReportId) {
    if (auto reply = answerMacroMemory(frame, changed)) return reply;
  }
  // Commands this firmware does not know are echoed, as the mouse does.
  return echo(frame, kAnswerSize);
}

std::optional<Bytes> SimFirmware::answerMouseCommand(const Bytes& frame, bool& changed) {
  namespace Cmd = device::MouseCommand;
  switch (at(frame, 1)) {
    case Cmd::Version: {
      auto reply = echo(frame, kAnswerSize);
      // Digits of "major.minor.patch", one byte each; a part of more digits sends its last.
      std::array<char, 3> digits{'0', '0', '0'};
      std::size_t part = 0;
      for (char c : state.version) {
        if (c == '.') {
          if (++part == digits.size()) break;
        } else {
          digits[part] = c;
        }
      }
      reply[22] = static_cast<std::uint8_t>(digits[0]);
      reply[23] = static_cast<std::uint8_t>(digits[1]);
      reply[24] = static_cast<std::uint8_t>(digits[2]);
      return reply;
    }
    case Cmd::Battery: {
      auto reply = echo(frame, kAnswerSize);
      reply[7] = static_cast<std::uint8_t>(state.battery);
      reply[8] = state.charging ? 1 : 0;
      return reply;
    }
    case Cmd::ReadBindings:
    case Cmd::ReadSettings: {
      return readAnswer(frame, at(frame, 1) == Cmd::ReadBindings ? state.bindings : state.settings);
    }
    case Cmd::WriteBindings: {
      for (std::size_t pos = device::kFirstBindingByte; pos < device::kFirstBindingByte + 4 * device::kBindingSlots; ++pos)
        state.bindings[pos] = at(frame, pos);
      changed = true;
      return echo(frame, kAnswerSize);
    }
    case Cmd::WriteSettings: {
      for (std::size_t pos = 0; pos < state.settings.size(); ++pos)
        if (isStoredSettingsPos(pos)) state.settings[pos] = at(frame, pos);
      changed = true;
      return echo(frame, kAnswerSize);
    }
    case Cmd::LightMode:
      state.settings[kLightModePos] = at(frame, 10);
      changed = true;
      return echo(frame, kAnswerSize);
    case kMacroWrite:
      return writePiece(frame);
    case kMacroCommit:
      if (staged_) {
        state.macroMemory = std::move(*staged_);
        staged_.reset();
        changed = true;
      }
      return echo(frame, kAnswerSize);
  }
  return std::nullopt;
}

Bytes SimFirmware::writePiece(const Bytes& frame) {
  const std::size_t n = at(frame, 4);
  const std::size_t address = at(frame, 5) | (at(frame, 6) << 8);
  // The checksum covers n, the address, the spare byte and the data; 0 means "not given",
  // as the raw write sends it.
  unsigned sum = 0;
  for (std::size_t i = 4; i < 8 + n; ++i) sum += at(frame, i);
  const std::uint8_t checksum = at(frame, 3);
  if (checksum != 0 && checksum != (sum & 0xFF)) {
    lastPiece_ = SimPieceStatus::BadChecksum;
  } else if (address + n > kSimMacroMemorySize || 8 + n > frame.size()) {
    lastPiece_ = SimPieceStatus::OutOfRange;
  } else {
    if (!staged_) staged_ = state.macroMemory;
    std::copy_n(frame.begin() + 8, n, staged_->begin() + static_cast<std::ptrdiff_t>(address));
    lastPiece_ = SimPieceStatus::Accepted;
  }
  auto reply = echo(frame, kAnswerSize);
  reply[1] = static_cast<std::uint8_t>(lastPiece_);
  return reply;
}

std::optional<Bytes> SimFirmware::answerMacroMemory(const Bytes& frame, bool& changed) {
  switch (at(frame, 1)) {
    case kMacroRead: {
      const std::size_t n = std::min<std::size_t>(at(frame, 2), 56);
      const std::size_t address = at(frame, 3) | (at(frame, 4) << 8);
      auto reply = echo(frame, kReadAnswerSize);
      std::fill(reply.begin() + 7, reply.end(), 0);
      for (std::size_t i = 0; i < n && address + i < kSimMacroMemorySize; ++i) reply[8 + i] = state.macroMemory[address + i];
      return reply;
    }
    case kMacroErase:
      eraseMacroMemory();
      changed = true;
      return echo(frame, kAnswerSize);
  }
  return std::nullopt;
}

Bytes SimFirmware::stageReport() const {
  Bytes report(kAnswerSize, 0);
  report[0] = 250;
  report[8] = state.settings[kDpiIndexPos];
  report[9] = state.settings[kReportRatePos];
  return report;
}

Bytes SimFirmware::pressDpiButton() {
  const int count = state.settings[kDpiCountPos] == 0 ? 6 : std::min<int>(state.settings[kDpiCountPos], 6);
  const int stage = state.settings[kDpiIndexPos];  // 1-based on the wire
  state.settings[kDpiIndexPos] = static_cast<std::uint8_t>(stage >= count || stage < 1 ? 1 : stage + 1);
  return stageReport();
}

Bytes SimFirmware::changeReportRate(int index) {
  state.settings[kReportRatePos] = static_cast<std::uint8_t>(index + 1);
  return stageReport();
}

Bytes SimFirmware::changeBattery(int level, bool charging) {
  state.battery = level;
  state.charging = charging;
  Bytes report(kAnswerSize, 0);
  report[0] = device::MouseCommand::Battery;
  report[7] = static_cast<std::uint8_t>(level);
  report[8] = charging ? 1 : 0;
  return report;
}

Bytes SimFirmware::statusReport(int status) const {
  Bytes report(kAnswerSize, 0);
  report[0] = 240;
  report[1] = 237;
  report[8] = static_cast<std::uint8_t>(status);
  return report;
}

Bytes SimFirmware::matchReport() const {
  Bytes report(kAnswerSize, 0);
  report[0] = 19;
  report[1] = 226;
  return report;
}

}  // namespace kt::sim
