/*
 * Carries out one typed line on a simulated mouse and its backend. The first word picks the
 * control, and the answer is empty when it was carried out or the line was blank, else a usage
 * line or the list of controls. Arguments are checked before anything changes, so a rejected line
 * leaves the mouse as it was.
 */
#include "sim/sim_controls.h"

#include <charconv>
#include <optional>
#include <sstream>
#include <vector>

namespace kt::sim {

namespace {

std::vector<std::string> words(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// A whole decimal number within [low, high], else nothing.
std::optional<int> number(const std::string& text, int low, int high) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up: "80" gives 80, while "80%" stops at the percent sign and gives
  // nothing, as do "", "+5" and a number too large for int.
  if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

std::string applySimControl(SimBackend& backend, const std::shared_ptr<SimMouse>& mouse, std::string_view line) {
  const auto w = words(line);
  if (w.empty()) return {};
  const auto& command = w[0];
  // Blank lines have returned above, so this cannot wrap below zero.
  const auto argCount = w.size() - 1;
  auto usage = [&](const char* form) { return "usage: " + std::string(form); };

  if (command == "unplug" && argCount == 0) {
    backend.unplug(mouse);
    return {};
  }
  if (command == "plug" && argCount == 0) {
    if (!backend.isPlugged(mouse)) backend.plug(mouse);
    return {};
  }
  if (command == "mode") {
    if (argCount != 1 || (w[1] != "wired" && w[1] != "receiver")) return usage("mode wired|receiver");
    // Another cable or receiver is another device to the computer: out, then in as the other.
    backend.unplug(mouse);
    // The model changes while the mouse is out of the list. A mouse that was already unplugged
    // ends up plugged in too.
    mouse->setModel(w[1] == "wired" ? SimModel::Wired : SimModel::Receiver);
    backend.plug(mouse);
    return {};
  }
  if (command == "dpi-button" && argCount == 0) {
    mouse->pressDpiButton();
    return {};
  }
  if (command == "report-rate") {
    auto index = argCount == 1 ? number(w[1], 0, 3) : std::nullopt;
    if (!index) return usage("report-rate 0-3");
    mouse->changeReportRate(*index);
    return {};
  }
  if (command == "battery") {
    auto level = argCount >= 1 ? number(w[1], 0, 100) : std::nullopt;
    // "battery 80 charging" passes on 80 and true, "battery 80" 80 and false; "battery 80 full"
    // gets the usage line.
    if (!level || argCount > 2 || (argCount == 2 && w[2] != "charging")) return usage("battery 0-100 [charging]");
    mouse->changeBattery(*level, argCount == 2);
    return {};
  }
  if (command == "status") {
    auto status = argCount == 1 ? number(w[1], 0, 255) : std::nullopt;
    if (!status) return usage("status 0-255");
    mouse->sendMouseStatus(*status);
    return {};
  }
  if (command == "match" && argCount == 0) {
    mouse->sendMatch();
    return {};
  }
  if (command == "deny-open") {
    if (argCount != 1 || (w[1] != "on" && w[1] != "off")) return usage("deny-open on|off");
    // Only later open() calls are refused; a connection already held keeps writing.
    mouse->accessDenied = w[1] == "on";
    // Allowing it is the rule installed and applied: udev's change event follows.
    if (!mouse->accessDenied) backend.nodesChanged();
    return {};
  }
  if (command == "silent") {
    if (argCount != 1 || (w[1] != "on" && w[1] != "off")) return usage("silent on|off");
    mouse->silent = w[1] == "on";
    return {};
  }
  // Controls without arguments land here when given some, as in "unplug now".
  return "unknown control \"" + std::string(line) + "\"; the controls are:\n" + kSimControlHelp;
}

}  // namespace kt::sim
