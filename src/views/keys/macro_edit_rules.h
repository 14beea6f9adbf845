// The rules of editing one macro's event list: delay values, new events, reordering, what a
// recorded key or button becomes, and how many bytes a library needs in the mouse's memory.
// Pure functions over the macro records.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include <vector>

#include "records/macro_records.h"
#include "protocol/macro_image.h"
#include "view_limits.h"

namespace kt::views {

using Json = nlohmann::ordered_json;

// What a delay field takes: the delay rule's range (records/macro_delays.h).
inline constexpr std::int64_t kMinDelayMs = device::kMacroMinDelayMs;
inline constexpr std::int64_t kMaxDelayMs = device::kMacroMaxDelayMs;
// The delay a committed empty (or zero) delay field becomes, and the standard delay at first.
inline constexpr std::int64_t kFallbackDelayMs = 50;
inline constexpr std::int64_t kStandardDelayMs = 50;

// A macro name holds 1 to 20 characters (counted as Unicode code points).
inline constexpr std::size_t kMaxMacroNameLength = limits::macroNameLength;
// What an emptied rename field names the macro.
inline constexpr const char* kUnnamedMacro = "未命名";

// The longest event list the editor holds: the key and button events the macro memory can
// take with nothing else in it ((4096 - 68) / 4 = 1007) with a delay between each two, 2013
// in all. Delays take no bytes of their own (they become the pause of the event before them).
inline constexpr std::size_t kMaxMacroEvents =
    (device::kMacroMemorySize - device::kMacroFirstEventOffset) / device::kMacroEventSize;
inline constexpr std::size_t kMaxEditorEntries = 2 * kMaxMacroEvents - 1;

// Event kinds and the stored `type` of each.
namespace ActionType {
inline constexpr int Key = 1;
inline constexpr int Delay = 2;
inline constexpr int Mouse = 3;
}  // namespace ActionType

std::int64_t clampDelay(std::int64_t ms);

// The whole number at the start of `text` (blanks and one sign allowed before the digits);
// 0 when the text does not start with one. Values too large for 64 bits saturate.
std::int64_t leadingInteger(std::string_view text);

// The delay a committed delay field gives: its leading number, 50 for 0, clamped to 1..65535.
std::int64_t committedDelay(std::string_view text);

// Number of code points of UTF-8 text (invalid bytes count one each).
std::size_t textLength(std::string_view text);

// A fresh random version-4 UUID, lower case.
std::string newActionId();

// New events as the insert menus make them: a mouse press and a key press waiting for their
// button or key, and a delay whose field opens at once.
device::MacroAction newMouseAction();
device::MacroAction newKeyAction();
device::MacroAction newDelayAction();

// The key event that pairs with the key event at `at`: for a press, the release of the same
// key that ends it (presses of that key in between nest), for a release the press it ends.
// Nothing for an event of no key or without its pair.
std::optional<std::size_t> pairedKeyEvent(const std::vector<device::MacroAction>& actions, std::size_t at);

// A key event of `webCode` ("keydown" or "keyup"), and a delay of `ms`.
device::MacroAction keyAction(const std::string& webCode, bool down);
device::MacroAction delayAction(std::int64_t ms);

// The list with the event at `from` taken out and put in at index `to` (of the original list).
std::vector<device::MacroAction> movedAction(std::vector<device::MacroAction> actions, std::size_t from,
                                             std::size_t to);

// The web code a recorded key stores: its code, or "ShiftRight" for a Shift key without one.
std::string recordedWebCode(std::string_view code, std::string_view key);

// The play modes the editor offers, in the order of its buttons.
std::vector<int> offeredModes(bool hasMacroType4);
bool isOfferedMode(int mode, bool hasMacroType4);

// Bytes the library's image takes in the mouse's macro memory; nothing when no image can be
// made of it.
std::optional<std::size_t> macroMemoryNeeded(const std::vector<device::Macro>& library);

}  // namespace kt::views
