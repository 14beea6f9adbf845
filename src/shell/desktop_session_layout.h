// The layout a session without an X server (Wayland) types with, as its desktop reports it:
// GNOME's input sources (the one in use), else the compositor's XKB_DEFAULT_LAYOUT and
// XKB_DEFAULT_VARIANT (wlroots compositors, Weston), else KDE's kxkbrc. Names are checked with
// keys::isLayoutName; anything else says nothing. GTK thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kt::shell {

// An input source as GNOME keeps it: ("xkb", "fr+bepo") -> "fr(bepo)"; other kinds (input
// methods) have no keyboard layout.
std::optional<std::string> layoutOfInputSource(std::string_view type, std::string_view id);

// The first layout of kxkbrc's LayoutList with its VariantList's variant, when the file says
// to use its layouts (Use=true).
std::optional<std::string> layoutOfKxkbrc(const std::string& text);

// "de" with "nodeadkeys" -> "de(nodeadkeys)": the first of each comma-separated list.
std::optional<std::string> layoutOfNames(std::string_view layouts, std::string_view variants);

// Calls `changed` with the session's layout now and again when GNOME's input sources change
// (the others are read once). Used where GDK's display is not an X display.
void followSessionLayout(std::function<void(std::optional<std::string>)> changed);

}  // namespace kt::shell
