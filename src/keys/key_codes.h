#pragma once

// Keyboard key codes as the mouse's macro memory and keyboard bindings use them, and the
// mapping from the physical key identifiers of keyboard events ("web codes") to those codes.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace kt::keys {

// The number of the key code that the web code maps to; none for unknown or empty codes.
// Exact and case-sensitive.
std::optional<int> keyCodeOfWebCode(std::string_view webCode);

// "KC_A" -> 4.
std::optional<int> keyCodeByName(std::string_view name);

// 4 -> "KC_A". Every listed number has exactly one name.
std::optional<std::string_view> keyCodeName(int code);

// Every named key code, in table order.
const std::vector<std::pair<std::string_view, int>>& keyCodeTable();

// Web code -> key code name, 126 entries in table order.
const std::vector<std::pair<std::string_view, std::string_view>>& webCodeKeys();

// The first web code that maps to the key code ("Comma" for 54, not "NumpadComma"), or none.
std::optional<std::string_view> webCodeOfKeyCode(int code);

// The key code name a web code maps to, or none.
std::optional<std::string_view> keyCodeNameOfWebCode(std::string_view webCode);

}  // namespace kt::keys
