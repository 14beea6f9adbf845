/*
 * Turns the JSON catalogue into checked entries once per process, then uses them to pick and load
 * the model file for a product name. Parsing goes top down through parseDeviceCatalog, entryOf and
 * buttonOf, each handing on a path such as "models[0].buttons[2]." so that an error can name the
 * exact member. Loading goes from findCatalogEntry through loadModelFile to modelDefaultsOf, which
 * checks the file against the entry's buttons. Failures travel as exceptions up to
 * loadModelDefaults, which logs them and returns nothing.
 */
#include "model/device_catalog.h"

#include <algorithm>

#include "base/console.h"
#include "embedded/embedded_files.h"
#include "protocol/mouse_protocol.h"

namespace kt::device {

namespace {

using Json = nlohmann::ordered_json;

// Expects the full path of the member, so callers join their own prefix and the name first.
[[noreturn]] void fail(const std::string& member, const std::string& problem) {
  throw ModelFileError("the catalogue's \"" + member + "\" " + problem);
}

// The reference points into `object`, so it is usable only while the parsed document lives.
const Json& member(const Json& object, const std::string& at, const char* name) {
  auto it = object.find(name);
  if (it == object.end()) fail(at + name, "is missing");
  return *it;
}

// Only the members listed (and "about", a note for the reader) may be there.
void onlyMembers(const Json& object, const std::string& at, std::initializer_list<std::string_view> names) {
  // Rejecting unknown names makes a misspelt optional member an error; otherwise "keepsFunctions"
  // would silently leave the button changeable.
  for (const auto& [name, value] : object.items()) {
    if (name == "about") continue;
    if (std::find(names.begin(), names.end(), name) == names.end()) fail(at + name, "is not a member it can have");
  }
}

std::string nonEmptyText(const Json& value, const std::string& member) {
  // The type test must come first, because get_ref throws a JSON type error on a value that is not
  // a string.
  if (!value.is_string() || value.get_ref<const std::string&>().empty()) fail(member, "must be a non-empty text");
  return value.get<std::string>();
}

std::string text(const Json& object, const std::string& at, const char* name) {
  return nonEmptyText(member(object, at, name), at + name);
}

// For items of a list, where the path gets an index instead of a name: "otherLabels" and 1 give
// "otherLabels[1]".
std::string text(const Json& list, const std::string& at, std::size_t i) {
  return nonEmptyText(list[i], at + "[" + std::to_string(i) + "]");
}

// A file or command-line name: lower-case letters, digits and "_", not only digits.
std::string word(const Json& object, const std::string& at, const char* name) {
  auto value = text(object, at, name);
  const bool plain = std::all_of(value.begin(), value.end(),
                                 [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
  // "n6" and "6_a" pass, "66" and "N6" do not. The empty text, for which both all_of tests would
  // be true, was already refused by text().
  if (!plain || std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
    fail(at + name, "must be lower-case letters, digits and \"_\", not only digits");
  return value;
}

ModelButton buttonOf(const Json& json, const std::string& at) {
  // `at` ends in a dot, ready for a member name; it is cut off here because the object itself is
  // at fault.
  if (!json.is_object()) fail(at.substr(0, at.size() - 1), "must be an object");
  onlyMembers(json, at, {"name", "label", "otherLabels", "keepsFunction"});
  // Braced initialisers run left to right, so a bad name is reported before a bad label.
  ModelButton button{word(json, at, "name"), text(json, at, "label"), {}, false};
  if (auto it = json.find("otherLabels"); it != json.end()) {
    if (!it->is_array()) fail(at + "otherLabels", "must be a list of text keys");
    for (std::size_t i = 0; i < it->size(); ++i) button.otherLabels.push_back(text(*it, at + "otherLabels", i));
  }
  if (auto it = json.find("keepsFunction"); it != json.end()) {
    if (!it->is_boolean()) fail(at + "keepsFunction", "must be true or false");
    button.keepsFunction = it->get<bool>();
  }
  return button;
}

// Builds one model and enforces the rules that span its buttons: their number, distinct names and
// at most one fixed function. The list order is kept, since a button's index is also its binding
// slot.
DeviceCatalogEntry entryOf(const Json& json, const std::string& at) {
  if (!json.is_object()) fail(at.substr(0, at.size() - 1), "must be an object");
  onlyMembers(json, at, {"id", "displayName", "modelFile", "picture", "buttons"});
  DeviceCatalogEntry entry{
      text(json, at, "id"), text(json, at, "displayName"), word(json, at, "modelFile"), word(json, at, "picture"), {}};
  const auto& buttons = member(json, at, "buttons");
  // The array test comes first because a JSON object also has a size and could pass the range
  // check.
  if (!buttons.is_array() || buttons.empty() || buttons.size() > static_cast<std::size_t>(kButtonCount))
    fail(at + "buttons", "must list 1 to " + std::to_string(kButtonCount) + " buttons (the mouse's binding slots)");
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const auto here = at + "buttons[" + std::to_string(i) + "].";
    auto button = buttonOf(buttons[i], here);
    // Names need to be unique only within one model; another model may use the same ones.
    for (const auto& other : entry.buttons)
      if (other.name == button.name) fail(here + "name", "names two buttons");
    entry.buttons.push_back(std::move(button));
  }
  // fixedButton returns just the first match, so a second button with this flag would be left
  // unprotected.
  if (std::count_if(entry.buttons.begin(), entry.buttons.end(), [](const auto& b) { return b.keepsFunction; }) > 1)
    fail(at + "buttons", "may keep the function of one button at most");
  return entry;
}

const DeviceCatalog& catalog() {
  // Initialised by the first caller, with other threads waiting for it. If the lambda throws, the
  // static stays uninitialised and the next call reads and parses again. Once built it never
  // changes, so references to its entries stay valid until the program's static objects are
  // destroyed.
  static const DeviceCatalog parsed = [] {
    std::optional<std::string> document;
    try {
      document = embedded::readDataFile("/models.json");
    } catch (const embedded::EmbeddedFileError& e) {
      throw ModelFileError(std::string("the catalogue cannot be read: ") + e.what());
    }
    if (!document) throw ModelFileError("the catalogue models.json is missing from the application's files");
    return parseDeviceCatalog(*document);
  }();
  return parsed;
}

}  // namespace

// The result holds copies of the texts, so it does not depend on `json` after the return.
DeviceCatalog parseDeviceCatalog(std::string_view document) {
  Json json;
  try {
    json = Json::parse(document);
  } catch (const Json::exception& e) {
    throw ModelFileError(std::string("the catalogue is not valid JSON: ") + e.what());
  }
  if (!json.is_object()) throw ModelFileError("the catalogue must be a JSON object");
  // The prefix is empty at the top level, so errors name plain members such as "models".
  onlyMembers(json, "", {"fallback", "models"});
  const auto& models = member(json, "", "models");
  if (!models.is_array() || models.empty()) fail("models", "must list at least one model");
  DeviceCatalog out;
  for (std::size_t i = 0; i < models.size(); ++i) {
    auto entry = entryOf(models[i], "models[" + std::to_string(i) + "].");
    for (const auto& other : out.entries)
      if (other.id == entry.id) fail("models[" + std::to_string(i) + "].id", "names two models");
    out.entries.push_back(std::move(entry));
  }
  // Resolved after the models, since it must match one of their ids exactly. An index is stored
  // rather than a pointer, so it still fits when the catalogue is copied or moved.
  const auto fallback = text(json, "", "fallback");
  auto it = std::find_if(out.entries.begin(), out.entries.end(), [&](const auto& e) { return e.id == fallback; });
  if (it == out.entries.end()) fail("fallback", "must be the id of a listed model");
  out.fallback = static_cast<std::size_t>(it - out.entries.begin());
  return out;
}

const std::vector<DeviceCatalogEntry>& deviceCatalog() { return catalog().entries; }

const DeviceCatalogEntry& fallbackCatalogEntry() { return catalog().entries[catalog().fallback]; }

std::optional<int> fixedButton(const std::vector<ModelButton>& buttons) {
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].keepsFunction) return static_cast<int>(i);
  return std::nullopt;
}

ButtonRule buttonRuleOf(const ModelDefaults& model) {
  ButtonRule rule;
  rule.count = model.buttons.size();
  rule.fixed = fixedButton(model.buttons);
  // modelDefaultsOf guarantees one binding per button; for defaults put together otherwise, at()
  // throws instead of reading past the end.
  if (rule.fixed) rule.fixedBinding = model.keys.at(static_cast<std::size_t>(*rule.fixed));
  return rule;
}

const DeviceCatalogEntry& DeviceCatalog::find(std::string_view productName) const {
  // The match is case-sensitive and file order decides. With ids "A1" and "A1 Pro" in that order,
  // the product "A1 Pro" gets the entry "A1", so the longer id has to be listed first.
  for (const auto& entry : entries)
    if (productName.find(entry.id) != std::string_view::npos) return entry;
  return entries.at(fallback);
}

const DeviceCatalogEntry& findCatalogEntry(std::string_view productName) { return catalog().find(productName); }

const std::vector<std::string>& modelFileTable() {
  // No operation reads the full-keyboard table keyinfos.json, so it is neither shipped nor listed.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out = {"./keys.json", "./newKeyInfos.json"};
    // The table's names carry a leading dot: "/mouse_info_n6.json" is listed as
    // "./mouse_info_n6.json".
    for (const auto& path : embedded::dataFilesIn("/"))
      if (path.starts_with("/mouse_info_")) out.push_back("." + path);
    std::sort(out.begin(), out.end());
    return out;
  }();
  return names;
}

nlohmann::ordered_json loadDataFile(std::string_view name) {
  // The lookup also protects the substr(2) below: each listed name starts with "./", so
  // "./keys.json" becomes "/keys.json", while a one-character name would make substr throw
  // std::out_of_range.
  const auto& table = modelFileTable();
  if (std::find(table.begin(), table.end(), name) == table.end())
    throw ModelFileError("\"" + std::string(name) + "\" is not a known data file");
  // Names are relative to the site root, where the embedded table keeps them.
  const std::string path = "/" + std::string(name.substr(2));
  std::optional<std::string> text;
  try {
    text = embedded::readDataFile(path);
  } catch (const embedded::EmbeddedFileError& e) {
    throw ModelFileError("\"" + std::string(name) + "\" cannot be decoded: " + e.what());
  }
  if (!text) throw ModelFileError("\"" + std::string(name) + "\" is missing from the application's files");
  return parseDataFileText(name, *text);
}

nlohmann::ordered_json parseDataFileText(std::string_view name, std::string_view text) {
  try {
    return nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::ordered_json::exception& e) {
    // Not only parse_error: a number too large for a double is out_of_range.
    throw ModelFileError("\"" + std::string(name) + "\" is not valid JSON: " + e.what());
  }
}

nlohmann::ordered_json loadModelFile(const DeviceCatalogEntry& entry) {
  try {
    // Parsing the catalogue does not check that the model file exists, so a wrong "modelFile"
    // first shows up here, as a name not in the table.
    auto document = loadDataFile("./" + entry.configFile + ".json");
    if (document.is_null() || (document.is_object() && document.empty()))
      throw ModelFileError("Invalid config file format for " + entry.displayName);
    return document;
  } catch (const std::exception& e) {
    logError("Failed to load config for " + entry.displayName + ": " + e.what());
    // A bare throw passes on the original exception with its own type.
    throw;
  }
}

ModelDefaults modelDefaultsOf(const nlohmann::ordered_json& document, const DeviceCatalogEntry& entry) {
  if (!document.is_object()) throw ModelFileError("a model file must be a JSON object");
  auto part = [](const nlohmann::ordered_json& object, const char* name) -> const nlohmann::ordered_json& {
    auto it = object.find(name);
    if (it == object.end()) throw ModelFileError(std::string("the model file has no \"") + name + "\"");
    return *it;
  };
  const auto& profile = part(document, "DefaultProfile");
  if (!profile.is_object()) throw ModelFileError("the model file's \"DefaultProfile\" must be a JSON object");
  ModelDefaults defaults;
  // The views' parts: what a member holds in another form keeps its starting value, as the
  // views drew nothing for it before.
  kt::readRecordJson(part(document, "keysLayout"), defaults.keysLayout);
  // A missing part is an error for the bindings and settings as well as for the views' parts; only
  // "reportRate" may be absent, which leaves its default.
  defaults.keys = mouseKeysFromJson(part(profile, "mouseKeys"));
  defaults.config = part(profile, "defaultConfig").get<MouseConfig>();
  kt::readRecordJson(part(document, "dpi"), defaults.dpi);
  kt::readRecordJson(part(document, "dpiConfig"), defaults.dpiConfig);
  if (auto it = document.find("reportRate"); it != document.end()) kt::readRecordJson(*it, defaults.reportRates);
  // A binding or a callout without a button (or a button without them) would be drawn, sent or
  // refused at random: the file and the catalogue must agree.
  const auto buttons = std::to_string(entry.buttons.size());
  if (defaults.keys.size() != entry.buttons.size())
    throw ModelFileError("the model file's \"DefaultProfile.mouseKeys\" must hold one binding per button of " +
                         entry.displayName + " (" + buttons + ")");
  // This also catches a "keysLayout" of the wrong form: the reader leaves the list empty, and an
  // entry from the catalogue has at least one button.
  if (defaults.keysLayout.size() != entry.buttons.size())
    throw ModelFileError("the model file's \"keysLayout\" must hold one callout per button of " + entry.displayName +
                         " (" + buttons + ")");
  defaults.buttons = entry.buttons;
  return defaults;
}

std::optional<ModelDefaults> loadModelDefaults(std::string_view productName, const ModelFileLoader& loader) {
  try {
    // The lookup is inside the try because it may be what first reads the catalogue, and a
    // malformed one must also end in an empty result.
    const auto& entry = findCatalogEntry(productName);
    logInfo("displayName " + entry.displayName);
    auto document = loader(entry);
    logInfo("defaultConfig " + document.dump());
    // loadModelFile has already refused null; this covers any other loader passed in.
    if (document.is_null()) throw ModelFileError("Invalid config file format for " + entry.displayName);
    return modelDefaultsOf(document, entry);
  } catch (const std::exception& e) {
    logError(std::string("Failed to load mouse config: ") + e.what());
    return std::nullopt;
  }
}

}  // namespace kt::device
