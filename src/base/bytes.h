// Byte lists and the small helpers the device link, the simulated mouse and the command line
// share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kt {

using Bytes = std::vector<std::uint8_t>;

// Lower-case hex without separators, as the wire log and the command line print it.
std::string toHex(std::span<const std::uint8_t> bytes);

// Parses hex text ("f0 03", "f003", "0xf0,0x03"); nothing when it is not hex.
std::optional<Bytes> parseHex(std::string_view text);

// Milliseconds of a monotonic clock; arrival times of input reports are kept in these.
std::int64_t nowMs();

}  // namespace kt
