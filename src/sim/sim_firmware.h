// The simulated mouse's firmware: what the mouse keeps (bindings, settings, battery, version,
// macro memory) and how it answers each command. No transport and no timing here; SimMouse
// puts this behind the HID interface.
//
// Settings and bindings are kept at the report positions the write commands use: the mouse
// answers a read with A(k) = stored byte at frame position k+1.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/bytes.h"
#include "records/mouse_records.h"

namespace kt::sim {

inline constexpr std::size_t kSimMacroMemorySize = 4096;

struct SimMouseState {
  std::string version = "2.0.1";  // three digits, sent as ASCII at A22-A24
  int battery = 80;
  bool charging = false;
  Bytes bindings = Bytes(64, 0);  // slot s at positions 8+4s .. 11+4s
  Bytes settings = Bytes(64, 0);  // the write-settings frame's positions; 9 holds the lighting mode
  Bytes macroMemory = Bytes(kSimMacroMemorySize, 0xFF);

  nlohmann::json toJson() const;
  // Throws std::runtime_error when the JSON is not a saved state.
  static SimMouseState fromJson(const nlohmann::json& j);
};

// What a write piece came to.
enum class SimPieceStatus : std::uint8_t { Accepted = 0, BadChecksum = 1, OutOfRange = 2 };

class SimFirmware {
 public:
  // A fresh mouse: version 2.0.1, battery 80 not charging, the factory bindings and settings
  // of the model file, erased macro memory.
  SimFirmware();

  SimMouseState state;

  // The answer to a frame (report id first), 64 data bytes for macro reads and 63 otherwise.
  // Sets `changed` when the mouse's memory changed.
  std::optional<Bytes> answer(const Bytes& frame, bool& changed);

  // Test controls for what the mouse keeps.
  void setVersion(int major, int minor, int patch);
  void setBinding(int slot, std::uint8_t type, std::uint8_t code1, std::uint8_t code2, std::uint8_t code3);
  std::array<std::uint8_t, 4> binding(int slot) const;
  void setSettings(const device::MouseConfig& config);  // as the write-settings command stores it
  device::MouseConfig settings() const;                 // as the application would read it
  void setLightMode(std::uint8_t mode) { state.settings[9] = mode; }
  // Settings bytes 13-15 all 0: the mouse reads as blank.
  void makeBlank();
  void eraseMacroMemory();
  // The status of the last write piece.
  SimPieceStatus lastPieceStatus() const { return lastPiece_; }

  // The mouse's own reports (data bytes). Pressing the DPI button moves to the next stage
  // (after the last in use, back to the first).
  Bytes pressDpiButton();
  Bytes changeReportRate(int index);
  Bytes changeBattery(int level, bool charging);
  Bytes statusReport(int status) const;
  Bytes matchReport() const;
  Bytes stageReport() const;  // the report of the current stage and report rate

 private:
  Bytes echo(const Bytes& frame, std::size_t size) const;
  // A read answer: the header echoed, then A(k) = stored[k+1] from A7 on.
  Bytes readAnswer(const Bytes& frame, const Bytes& stored) const;
  std::optional<Bytes> answerMouseCommand(const Bytes& frame, bool& changed);
  std::optional<Bytes> answerMacroMemory(const Bytes& frame, bool& changed);
  Bytes writePiece(const Bytes& frame);

  std::optional<Bytes> staged_;
  SimPieceStatus lastPiece_ = SimPieceStatus::Accepted;
};

}  // namespace kt::sim
