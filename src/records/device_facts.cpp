/*
 * Turns the JSON text built into the program into a checked DeviceFacts record and answers lookups
 * on it. parseDeviceFacts hands each top-level member to its own parser. Those parsers use small
 * helpers that either return a checked value or throw DeviceFactsError with the path of the bad
 * member, so reading stops at the first fault. The lookups rely on what the parsers have enforced,
 * such as a last connect rule that matches every name. deviceFacts() parses the built-in text once
 * and shares the result.
 */
#include "records/device_facts.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <set>

namespace kt::device {

// resources/device_facts.json, written into the build by cmake/device_facts_text.cmake.
extern const std::string_view kDeviceFactsText;

// typeNamed compares the data file's words with these strings, so changing one also changes what
// the file must contain. Unknown leaves the switch and shares the final return with values outside
// the enum.
const char* deviceTypeName(DeviceType type) {
  switch (type) {
    case DeviceType::Mouse: return "mouse";
    case DeviceType::Keyboard: return "keyboard";
    case DeviceType::Gamepad: return "gamepad";
    case DeviceType::Joystick: return "joystick";
    case DeviceType::Unknown: break;
  }
  return "unknown";
}

namespace {

using Json = nlohmann::ordered_json;

// Being noreturn lets functions with a result, such as typeNamed, end in a call to it.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw DeviceFactsError("device_facts.json: " + where + ": " + what);
}

// Hands back the reference it was given, so a check can wrap an expression; the result lives only
// as long as the argument.
const Json& objectAt(const Json& value, const std::string& where) {
  if (!value.is_object()) fail(where, "must be a JSON object");
  return value;
}

const Json& arrayAt(const Json& value, const std::string& where) {
  if (!value.is_array() || value.empty()) fail(where, "must be a list that is not empty");
  return value;
}

// A misspelt member would otherwise be read as an absent one.
void onlyMembers(const Json& object, std::initializer_list<std::string_view> names, const std::string& where) {
  for (const auto& [key, value] : object.items())
    if (std::find(names.begin(), names.end(), key) == names.end()) fail(where, "unknown member \"" + key + "\"");
}

// A member that is present but null is returned like any other; the check applied to the result
// has to refuse it.
const Json& member(const Json& object, const std::string& name, const std::string& where) {
  auto it = object.find(name);
  if (it == object.end()) fail(where, "has no \"" + name + "\"");
  return *it;
}

// Both bounds are inclusive. 3.0 is refused because JSON holds it as a floating-point number. The
// cast at the end loses nothing, since the callers' limits go no higher than 1000000.
int wholeNumber(const Json& value, const std::string& where, std::int64_t low, std::int64_t high) {
  if (!value.is_number_integer()) fail(where, "must be a whole number");
  const auto n = value.get<std::int64_t>();
  if (n < low || n > high)
    fail(where, std::to_string(n) + " is outside " + std::to_string(low) + ".." + std::to_string(high));
  return static_cast<int>(n);
}

// Ids are written as USB shows them: "0x" and four hex digits.
int hexId(const Json& value, const std::string& where) {
  // A value that is not text becomes an empty string, so it fails the shape test below with the
  // same message.
  const auto text = value.is_string() ? value.get<std::string>() : std::string();
  // The length is tested first, so the two characters and begin() + 2 exist when they are reached.
  // The "x" must be lower case, while the digits may be either case.
  const bool shaped = text.size() == 6 && text[0] == '0' && text[1] == 'x' &&
                      std::all_of(text.begin() + 2, text.end(), [](unsigned char c) { return std::isxdigit(c); });
  if (!shaped) fail(where, "must be an id written \"0x\" and four hex digits");
  // Four hex digits reach at most 65535, so stoi cannot overflow here: "0x00ff" is cut to "00ff"
  // and gives 255.
  return std::stoi(text.substr(2), nullptr, 16);
}

DeviceType typeNamed(const Json& value, const std::string& where) {
  // Unknown is left out of the candidates, so a file that says "unknown" is refused.
  for (auto type : {DeviceType::Mouse, DeviceType::Keyboard, DeviceType::Gamepad, DeviceType::Joystick})
    if (value.is_string() && value.get<std::string>() == deviceTypeName(type)) return type;
  fail(where, "must be \"mouse\", \"keyboard\", \"gamepad\" or \"joystick\"");
}

std::vector<VendorFacts> parseVendors(const Json& list) {
  std::vector<VendorFacts> vendors;
  // Ids are compared as numbers, so "0x00AB" and "0x00ab" count as the same vendor.
  std::set<int> seen;
  // arrayAt runs before any element is touched, so a value that is no list, or an empty one, fails
  // here and not at list[i].
  for (std::size_t i = 0; i < arrayAt(list, "vendors").size(); ++i) {
    const std::string where = "vendors[" + std::to_string(i) + "]";
    const auto& entry = objectAt(list[i], where);
    // "about" is accepted but not stored.
    onlyMembers(entry, {"vendorId", "countsAs", "about"}, where);
    VendorFacts vendor;
    vendor.vendorId = hexId(member(entry, "vendorId", where), where + ".vendorId");
    if (!seen.insert(vendor.vendorId).second) fail(where, "vendor id listed twice");
    const auto& types = arrayAt(member(entry, "countsAs", where), where + ".countsAs");
    for (std::size_t t = 0; t < types.size(); ++t) {
      auto type = typeNamed(types[t], where + ".countsAs[" + std::to_string(t) + "]");
      if (std::find(vendor.countsAs.begin(), vendor.countsAs.end(), type) != vendor.countsAs.end())
        fail(where + ".countsAs", "a type listed twice");
      vendor.countsAs.push_back(type);
    }
    vendors.push_back(std::move(vendor));
  }
  return vendors;
}

std::vector<ConnectModeRule> parseConnectModes(const Json& list) {
  std::vector<ConnectModeRule> rules;
  const auto count = arrayAt(list, "connectModes").size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string where = "connectModes[" + std::to_string(i) + "]";
    const auto& entry = objectAt(list[i], where);
    onlyMembers(entry, {"productNameContains", "wiredVendorId", "wiredProductId", "about"}, where);
    ConnectModeRule rule;
    // In a list of one rule the first is also the last, so that rule must have no
    // "productNameContains".
    const bool last = i + 1 == count;
    if (auto it = entry.find("productNameContains"); it != entry.end()) {
      if (!it->is_string() || it->get<std::string>().empty())
        fail(where + ".productNameContains", "must be a text that is not empty");
      if (last) fail(where, "the last rule decides every other name and has no \"productNameContains\"");
      rule.productNameContains = it->get<std::string>();
      // The first match wins, so a text that contains an earlier one could never decide. "Pro"
      // followed by "Pro Max" is refused, while "Pro Max" followed by "Pro" is accepted. An exact
      // repeat is caught too. The earlier texts are never empty, because only the last rule may go
      // without one.
      for (const auto& earlier : rules)
        if (rule.productNameContains.find(earlier.productNameContains) != std::string::npos)
          fail(where, "never reached: every name containing \"" + rule.productNameContains +
                          "\" also contains the earlier \"" + earlier.productNameContains + "\"");
    } else if (!last) {
      fail(where, "only the last rule may match every name");
    }
    rule.wiredVendorId = hexId(member(entry, "wiredVendorId", where), where + ".wiredVendorId");
    // An absent member leaves the optional empty, but one present as null goes to hexId and fails.
    if (auto it = entry.find("wiredProductId"); it != entry.end())
      rule.wiredProductId = hexId(*it, where + ".wiredProductId");
    rules.push_back(std::move(rule));
  }
  return rules;
}

MouseConfig parseBlankSettings(const Json& record) {
  const std::string where = "blankMouseSettings";
  objectAt(record, where);
  const auto& names = MouseConfig::fieldNames();
  // The settings table supplies the names at run time, so onlyMembers, which takes a fixed list,
  // cannot be used. The same names are required below, so the record must hold exactly these
  // fields.
  for (const auto& [key, value] : record.items())
    if (std::find(names.begin(), names.end(), key) == names.end()) fail(where, "unknown member \"" + key + "\"");
  MouseConfig config;
  for (auto name : names) {
    const std::string field(name);
    *config.field(name) = wholeNumber(member(record, field, where), where + "." + field, 0, 0xFFFF);
  }
  return config;
}

// The order of the reads matters: min bounds max, defaultCount bounds defaultSelected, and min and
// max bound the marks and stage values.
DpiFacts parseDpi(const Json& dpiObject) {
  const auto& dpi = objectAt(dpiObject, "dpi");
  onlyMembers(dpi, {"startingRange", "fallbackStageValues", "valueWithoutStage"}, "dpi");
  const auto& range = objectAt(member(dpi, "startingRange", "dpi"), "dpi.startingRange");
  const std::string r = "dpi.startingRange";
  onlyMembers(range, {"min", "max", "defaultCount", "defaultSelected", "sliderMarks"}, r);
  DpiFacts facts;
  facts.min = wholeNumber(member(range, "min", r), r + ".min", 1, 1000000);
  facts.max = wholeNumber(member(range, "max", r), r + ".max", facts.min + 1, 1000000);
  facts.defaultCount = wholeNumber(member(range, "defaultCount", r), r + ".defaultCount", 1, 6);
  // An index from 0: with a defaultCount of 6 it may be 0 to 5.
  facts.defaultSelected =
      wholeNumber(member(range, "defaultSelected", r), r + ".defaultSelected", 0, facts.defaultCount - 1);
  const auto& marks = arrayAt(member(range, "sliderMarks", r), r + ".sliderMarks");
  for (std::size_t i = 0; i < marks.size(); ++i) {
    // Each mark must be above the one before. With min 100, marks 100 and 400 pass: the first
    // bound is 100, the second 101. A second 100 would fail, and nothing can follow a mark equal
    // to max.
    const int low = facts.sliderMarks.empty() ? facts.min : facts.sliderMarks.back() + 1;
    facts.sliderMarks.push_back(
        wholeNumber(marks[i], r + ".sliderMarks[" + std::to_string(i) + "] (rising, in the range)", low, facts.max));
  }
  const auto& fallback = member(dpi, "fallbackStageValues", "dpi");
  // The exact size is required, so the loop below stays inside the fixed array and leaves no stage
  // at 0.
  if (!fallback.is_array() || fallback.size() != facts.fallbackStageValues.size())
    fail("dpi.fallbackStageValues", "must list one value per stage (6)");
  for (std::size_t i = 0; i < fallback.size(); ++i)
    facts.fallbackStageValues[i] =
        wholeNumber(fallback[i], "dpi.fallbackStageValues[" + std::to_string(i) + "]", facts.min, facts.max);
  facts.valueWithoutStage =
      wholeNumber(member(dpi, "valueWithoutStage", "dpi"), "dpi.valueWithoutStage", facts.min, facts.max);
  return facts;
}

// All three ids are required; a missing one throws in member() and does not stay at 0.
SimulatedMouseFacts parseSimulatedMouse(const Json& simObject) {
  const std::string where = "simulatedMouse";
  const auto& sim = objectAt(simObject, where);
  onlyMembers(sim, {"wiredVendorId", "receiverVendorId", "productId"}, where);
  SimulatedMouseFacts facts;
  facts.wiredVendorId = hexId(member(sim, "wiredVendorId", where), where + ".wiredVendorId");
  facts.receiverVendorId = hexId(member(sim, "receiverVendorId", where), where + ".receiverVendorId");
  facts.productId = hexId(member(sim, "productId", where), where + ".productId");
  return facts;
}

}  // namespace

// False for a vendor id that is not listed.
bool DeviceFacts::vendorCountsAs(DeviceType type, int vendorId) const {
  return std::any_of(vendors.begin(), vendors.end(), [&](const VendorFacts& v) {
    return v.vendorId == vendorId && std::find(v.countsAs.begin(), v.countsAs.end(), type) != v.countsAs.end();
  });
}

// Tries the rules in file order, matching case exactly. It needs at least one rule, which
// parseConnectModes ensures. The reference points into this record, so it must not outlive it or a
// change to connectModes.
const ConnectModeRule& DeviceFacts::connectModeRuleFor(std::string_view productName) const {
  for (const auto& rule : connectModes)
    if (productName.find(rule.productNameContains) != std::string_view::npos) return rule;
  return connectModes.back();  // not reached: the last rule's empty text is in every name
}

DeviceFacts parseDeviceFacts(std::string_view text) {
  Json document;
  try {
    // The library's own exception is turned into DeviceFactsError, so callers have one type to
    // catch for bad syntax and bad content.
    document = Json::parse(text);
  } catch (const Json::exception& e) {
    throw DeviceFactsError(std::string("device_facts.json is not valid JSON: ") + e.what());
  }
  objectAt(document, "the document");
  onlyMembers(document, {"vendors", "connectModes", "blankMouseSettings", "dpi", "simulatedMouse"}, "the document");
  DeviceFacts facts;
  facts.vendors = parseVendors(member(document, "vendors", "the document"));
  facts.connectModes = parseConnectModes(member(document, "connectModes", "the document"));
  facts.blankMouseSettings = parseBlankSettings(member(document, "blankMouseSettings", "the document"));
  facts.dpi = parseDpi(member(document, "dpi", "the document"));
  facts.simulatedMouse = parseSimulatedMouse(member(document, "simulatedMouse", "the document"));
  return facts;
}

const DeviceFacts& deviceFacts() {
  // The static is initialised once, even when threads race for it. If parsing throws, it stays
  // unset and the next call parses again. Nothing the parser calls may call deviceFacts() or
  // builtinMouseConfig(), because re-entering this initialisation is undefined behaviour.
  static const DeviceFacts facts = parseDeviceFacts(kDeviceFactsText);
  return facts;
}

}  // namespace kt::device
