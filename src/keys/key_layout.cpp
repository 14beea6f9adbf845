/*
 * Hands out keyboard layouts and answers from their tables which label a key prints and which
 * keystrokes type a text. `KeyLayout::named` checks the name, has `readLayoutTables` fill the
 * tables and keeps the layout in a process-wide cache. `fromPageMap` starts from a copy of the US
 * tables and replaces labels alone. One UTF-8 reader serves both the page's labels and the text to
 * type.
 */
#include "keys/key_layout.h"

#include <mutex>
#include <regex>

#include "base/utf8.h"
#include "keys/key_codes.h"

namespace kt::keys {

namespace {

// Reads one UTF-8 character at `at`, advancing past it; nothing for a malformed sequence.
std::optional<char32_t> nextCharacter(std::string_view text, std::size_t& at) {
  // `at` must lie inside the text, and it moves only on success. For "é", bytes C3 A9, the lead
  // leaves 3 and the second byte makes (3 << 6) | 0x29 = 0xE9.
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t extra = 0;
  char32_t c = lead;
  if (lead >= 0xF8) {
    return std::nullopt;
  } else if (lead >= 0xF0) {
    extra = 3, c = lead & 0x07;
  } else if (lead >= 0xE0) {
    extra = 2, c = lead & 0x0F;
  } else if (lead >= 0xC0) {
    extra = 1, c = lead & 0x1F;
  } else if (lead >= 0x80) {
    return std::nullopt;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (at + extra >= text.size()) return std::nullopt;
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  at += extra + 1;
  return c;
}

}  // namespace

std::string characterText(char32_t c) {
  std::string out;
  appendUtf8(out, c);
  return out;
}

UntypeableCharacter::UntypeableCharacter(std::string ch, std::string layout)
    : KeyLayoutError("the layout \"" + layout + "\" cannot type \"" + ch + "\""), character(std::move(ch)) {}

// The whole name must match, so a variant ends in its closing parenthesis, which the Linux reader
// counts on when it cuts the variant out.
bool isLayoutName(std::string_view name) {
  static const std::regex pattern("[a-z]{2,8}(\\([a-z0-9_]{1,32}\\))?");
  return std::regex_match(name.begin(), name.end(), pattern);
}

// The Windows tables pair their characters with these keys by position, so a key added or moved
// here must be matched there.
const std::vector<TypingKey>& typingKeys() {
  static const std::vector<TypingKey> keys = [] {
    std::vector<std::pair<int, int>> codes;  // key code, evdev code
    // The kernel numbers the letter keys by their place on the board, row by row.
    constexpr int letterEvdev[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (int i = 0; i < 26; ++i) codes.emplace_back(4 + i, letterEvdev[i]);
    // i = 1 gives key code 30 with evdev 2, i = 10 gives 39 with 11.
    for (int i = 1; i <= 10; ++i) codes.emplace_back(29 + i, 1 + i);  // 1 ... 9, 0
    const std::vector<std::pair<int, int>> rest = {{45, 12}, {46, 13},  {47, 26},   {48, 27}, {49, 43},
                                                   {51, 39}, {52, 40},  {53, 41},   {54, 51}, {55, 52},
                                                   {56, 53}, {135, 89}, {137, 124}, {44, 57}};
    codes.insert(codes.end(), rest.begin(), rest.end());
    std::vector<TypingKey> all;
    for (const auto& [keyCode, evdev] : codes) all.push_back({webCodeOfKeyCode(keyCode).value_or(""), keyCode, evdev});
    return all;
  }();
  return keys;
}

std::shared_ptr<const KeyLayout> KeyLayout::named(std::string_view name) {
  if (!isLayoutName(name)) throw KeyLayoutError("\"" + std::string(name) + "\" is not a keyboard layout");
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const KeyLayout>, std::less<>> read;
  // Held while the tables are read, so threads asking for the same new name read it once;
  // `readLayoutTables` must not call back into `named`. A read that throws caches nothing, and the
  // next call tries again.
  std::lock_guard lock(mutex);
  if (auto it = read.find(name); it != read.end()) return it->second;
  auto layout = std::make_shared<const KeyLayout>(std::string(name), readLayoutTables(std::string(name)));
  read.emplace(std::string(name), layout);
  return layout;
}

std::shared_ptr<const KeyLayout> KeyLayout::fromPageMap(const std::map<std::string, std::string>& labels) {
  Tables tables = us()->tables_;
  for (const auto& key : typingKeys()) {
    auto it = labels.find(std::string(key.webCode));
    if (it == labels.end() || it->second.empty() || key.keyCode == 44) continue;
    std::size_t at = 0;
    const auto c = nextCharacter(it->second, at);
    if (!c || at != it->second.size()) continue;  // one character, or the US label stays
    tables.labels[key.keyCode] = characterText(upperCase(*c));
  }
  return std::make_shared<const KeyLayout>("page", std::move(tables));
}

std::optional<std::string> KeyLayout::labelOf(int keyCode) const {
  if (auto it = tables_.labels.find(keyCode); it != tables_.labels.end()) return it->second;
  return std::nullopt;
}

std::vector<Keystroke> KeyLayout::typingOf(std::string_view text) const {
  std::vector<Keystroke> strokes;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const auto c = nextCharacter(text, at);
    if (!c) throw KeyLayoutError("the text is not UTF-8");
    auto it = tables_.typing.find(*c);
    // `at` is already past the character, so `start` marks where its bytes begin. Strokes gathered
    // so far are dropped with the exception.
    if (it == tables_.typing.end()) throw UntypeableCharacter(std::string(text.substr(start, at - start)), name_);
    strokes.insert(strokes.end(), it->second.begin(), it->second.end());
  }
  return strokes;
}

char32_t upperCase(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  // 0xF7 is the division sign; subtracting 0x20 would turn it into the multiplication sign.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1 letters
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;             // Cyrillic
  // These capitals lie 0x50 below, not 0x20: U+0451 becomes U+0401.
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

}  // namespace kt::keys
