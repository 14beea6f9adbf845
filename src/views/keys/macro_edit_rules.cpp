/*
 * Holds the rules for editing a macro's events as functions that keep no state between calls,
 * apart from the random engine behind the event ids. Field text passes through leadingInteger and
 * clampDelay to become a delay; the event makers all go through newAction, so each event gets its
 * own id. List functions take and return whole lists or indexes, leaving the caller's list alone.
 */
#include "views/keys/macro_edit_rules.h"

#include <algorithm>
#include <array>
#include <limits>
#include <random>

#include "protocol/macro_image.h"
#include "records/macro_records.h"

namespace kt::views {

std::int64_t clampDelay(std::int64_t ms) { return std::clamp(ms, kMinDelayMs, kMaxDelayMs); }

std::int64_t leadingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t value = 0;
  constexpr auto limit = std::numeric_limits<std::int64_t>::max();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // Tests before multiplying, so the value stops at the largest 64-bit number instead of
    // overflowing, and further digits keep it there. Negating that limit is still in range.
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  return negative ? -value : value;
}

// Zero is replaced before clamping, otherwise an empty field would give 1 instead of 50. "12ms"
// gives 12, "-5" gives 1 and "70000" gives 65535.
std::int64_t committedDelay(std::string_view text) {
  auto value = leadingInteger(text);
  return clampDelay(value == 0 ? kFallbackDelayMs : value);
}

// Skips UTF-8 continuation bytes (binary 10xxxxxx), so the nine bytes of "未命名" count as 3.
std::size_t textLength(std::string_view text) {
  std::size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

std::string newActionId() {
  // One engine per thread, so no lock is needed; it is seeded on the thread's first call.
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    auto word = engine();
    for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping, 36 characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 0x0F];
  }
  return out;
}

namespace {
device::MacroAction newAction(int type, std::string action) {
  device::MacroAction made;
  made.id = newActionId();
  made.type = type;
  made.action = std::move(action);
  return made;
}
}  // namespace

device::MacroAction newMouseAction() {
  auto made = newAction(ActionType::Mouse, "mousedown");
  made.webCode = std::string();
  return made;
}

device::MacroAction newKeyAction() {
  auto made = newAction(ActionType::Key, "keydown");
  // An empty string marks a key not chosen yet; pairedKeyEvent finds no partner for such an event.
  made.webCode = std::string();
  return made;
}

device::MacroAction newDelayAction() {
  auto made = newAction(ActionType::Delay, "time");
  made.delay = 0;
  return made;
}

device::MacroAction keyAction(const std::string& webCode, bool down) {
  auto made = newAction(ActionType::Key, down ? "keydown" : "keyup");
  made.webCode = webCode;
  return made;
}

// Stores `ms` as given, without clampDelay.
device::MacroAction delayAction(std::int64_t ms) {
  auto made = newAction(ActionType::Delay, "");
  made.delay = ms;
  return made;
}

// Searches forward from a press and backward from a release, counting nested events of the same
// key. For down, down, up, up of one key, index 0 pairs with 3: index 1 raises the depth to 1,
// index 2 lowers it to 0, index 3 ends the search.
std::optional<std::size_t> pairedKeyEvent(const std::vector<device::MacroAction>& actions, std::size_t at) {
  if (at >= actions.size() || actions[at].type.value_or(0) != ActionType::Key) return std::nullopt;
  const auto* code = std::get_if<std::string>(&actions[at].webCode);
  if (!code || code->empty()) return std::nullopt;
  const bool down = actions[at].action == "keydown";
  int depth = 0;
  const auto step = [down](std::size_t i) { return down ? i + 1 : i - 1; };
  for (std::size_t i = step(at); i < actions.size(); i = step(i)) {  // i wraps past 0 and ends
    const auto& a = actions[i];
    const auto* other = std::get_if<std::string>(&a.webCode);
    if (a.type.value_or(0) != ActionType::Key || !other || *other != *code) continue;
    if ((a.action == "keydown") == down) {
      ++depth;
    } else if (depth-- == 0) {
      return i;
    }
  }
  return std::nullopt;
}

std::vector<device::MacroAction> movedAction(std::vector<device::MacroAction> list, std::size_t from, std::size_t to) {
  if (from >= list.size() || to >= list.size() || from == to) return list;
  auto moving = std::move(list[from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  // `to` is the event's final index, with no shift for the removal: moving A in A B C D from 0 to
  // 2 gives B C A D.
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(to, list.size())), std::move(moving));
  return list;
}

std::string recordedWebCode(std::string_view code, std::string_view key) {
  if (code.empty() && key == "Shift") return "ShiftRight";
  return std::string(code);
}

std::vector<int> offeredModes(bool hasMacroType4) {
  return hasMacroType4 ? std::vector<int>{2, 4, 3, 0} : std::vector<int>{2, 3, 0};
}

// Must accept exactly the modes offeredModes lists; change both together.
bool isOfferedMode(int mode, bool hasMacroType4) {
  return mode == 2 || mode == 3 || mode == 0 || (mode == 4 && hasMacroType4);
}

std::optional<std::size_t> macroMemoryNeeded(const std::vector<device::Macro>& library) {
  return device::macroImageSize(library);
}

}  // namespace kt::views
