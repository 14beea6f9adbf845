// What the program knows about the devices it talks to, read from resources/device_facts.json
// (compiled in as text, src/CMakeLists.txt): which vendor ids count as a mouse or a keyboard, how a connection is told
// to be on the cable or through the receiver, the settings a blank mouse is taken to have, the DPI range and values the
// views start from, and the ids of the simulated mouse. The build also writes the udev rule from the vendor list
// (packaging/packaging.cmake).
#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "records/model_parts.h"
#include "records/mouse_records.h"

namespace kt::device {

enum class DeviceType { Unknown, Mouse, Keyboard, Gamepad, Joystick };
const char* deviceTypeName(DeviceType type);  // "unknown", "mouse", ...

// The data file is not of the shape below; the message names the member.
struct DeviceFactsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct VendorFacts {
  int vendorId = 0;
  // The types whose vendor rule this id meets (classification: a vendor-defined collection
  // from such a vendor makes the device that type).
  std::vector<DeviceType> countsAs;
};

// A connection is on the cable when its ids are the wired ones; the first rule whose text the
// product name contains decides.
struct ConnectModeRule {
  std::string productNameContains;  // empty: every name (only the last rule)
  int wiredVendorId = 0;
  std::optional<int> wiredProductId;  // none: any product id
};

// The range the views show before a model file is loaded (the model file's own record), and
// what a stage report without a value shows.
struct DpiFacts : DpiInfo {
  // The value shown for a stage the mouse reports when the record has none, by stage.
  std::array<int, 6> fallbackStageValues{};
  // The value shown for a stage report outside stages 0 to 5.
  int valueWithoutStage = 0;
};

struct SimulatedMouseFacts {
  int wiredVendorId = 0;
  int receiverVendorId = 0;
  int productId = 0;
};

struct DeviceFacts {
  std::vector<VendorFacts> vendors;           // in file order
  std::vector<ConnectModeRule> connectModes;  // in file order; the last matches every name
  MouseConfig blankMouseSettings;             // every field present, no source JSON
  DpiFacts dpi;
  SimulatedMouseFacts simulatedMouse;

  bool vendorCountsAs(DeviceType type, int vendorId) const;
  const ConnectModeRule& connectModeRuleFor(std::string_view productName) const;
};

// Parses and checks the data file's text. Throws DeviceFactsError.
DeviceFacts parseDeviceFacts(std::string_view text);

// The data file the build compiled in, parsed on first use (also from static initialisers:
// the text is a constant). Throws DeviceFactsError when it is malformed; the device tests
// read it, so such a file does not get past them.
const DeviceFacts& deviceFacts();

}  // namespace kt::device
