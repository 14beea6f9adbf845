// The mouse's command set at the byte level: the 64-byte frames the application sends (report
// id first) and the decoding of the answers (data bytes, report id not included). Pure
// functions, so every byte can be checked without a mouse.
//
// Answer byte A(k) sits at the report position of frame byte F(k+1): the mouse lays out its
// answers at the same positions the write commands use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "protocol/mouse_protocol.h"
#include "records/mouse_records.h"

namespace kt::device {

inline constexpr const char* kConnectModeWired = "有线连接";
inline constexpr const char* kConnectModeReceiver = "2.4G连接";

Bytes versionFrame();
Bytes batteryFrame();
Bytes readBindingsFrame();
// The button slots 0-4: the first `buttons` from the records (list position decides the slot,
// not `index`), any after them with the firmware's factory binding of the slot (a model with
// fewer buttons leaves them as a factory reset does); slots 5-7 DPI loop, wheel up, wheel
// down. Throws std::invalid_argument for fewer records than `buttons`, or `buttons` past 5.
Bytes writeBindingsFrame(const std::vector<MouseKey>& keys, std::size_t buttons = kButtonCount);
// Left, right, middle, backward, forward; slots 5-7 cleared.
Bytes factoryBindingsFrame();
Bytes lightModeFrame(std::uint8_t mode);
Bytes readSettingsFrame();
// Missing fields go out as 0 (for report_rate and dpi_index without the +1).
Bytes writeSettingsFrame(const MouseConfig& config);

// "2.0.1" from A22-A24; a byte that is not an ASCII digit counts as "0"; an empty answer
// gives "0.0.0". A0 is not tested.
std::string parseVersion(const Bytes& answer);
// Five bindings when A0 is 8, else nothing.
std::optional<std::vector<MouseKey>> parseMouseKeys(const Bytes& answer);
// The settings when A0 is 14; the built-in record for a blank mouse (A13-A15 all 0 or all 255).
std::optional<MouseConfig> parseMouseConfig(const Bytes& answer);

// Limits a DPI value to 50..50000; anything that is not a number gives 50.
std::int64_t validateDpiValue(std::optional<double> value);
inline std::int64_t validateDpiValue(std::int64_t value) {
  return validateDpiValue(std::optional<double>(double(value)));
}

// "有线连接" or "2.4G连接" by the product name and ids (the connect-mode rules of the device facts).
std::string connectModeOf(int vendorId, int productId, const std::string& productName);

// The 64 bytes as lower-case hex pairs separated by spaces (the console's form of a frame).
std::string hexPairs(const Bytes& frame);

}  // namespace kt::device
