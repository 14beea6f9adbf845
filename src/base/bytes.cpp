/*
 * Converts bytes to hex text and back, and reads a monotonic clock. parseHex accepts what toHex
 * writes, except the empty text that an empty list gives.
 */
#include "base/bytes.h"

#include <cctype>
#include <chrono>

namespace kt {

std::string toHex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (auto b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

std::optional<Bytes> parseHex(std::string_view text) {
  std::string digits;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Separators are dropped wherever they stand, even inside a byte: "f 0" reads as f0.
    if (c == ' ' || c == ',' || c == ':' || c == '\t') continue;
    if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      // A "0x" prefix starts a new byte; a lone pending digit would be ambiguous.
      if (digits.size() % 2 != 0) return std::nullopt;
      ++i;
      continue;
    }
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    digits.push_back(c);
  }
  // Text without digits ("" or "0x") and an odd count ("f0 3") give nothing.
  if (digits.empty() || digits.size() % 2 != 0) return std::nullopt;
  Bytes out;
  out.reserve(digits.size() / 2);
  for (std::size_t i = 0; i < digits.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

std::int64_t nowMs() {
  using namespace std::chrono;
  // The clock's zero point is arbitrary, so only differences between two readings mean anything.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace kt
