#include "model/device_catalog.h"

#include <algorithm>

#include "base/console.h"
#include "embedded/embedded_files.h"

namespace kt::device {

const std::vector<DeviceCatalogEntry>& deviceCatalog() {
  static const std::vector<DeviceCatalogEntry> catalog = {{"KT508WX", "KT508WX", "mouse_info_n6"}};
  return catalog;
}

const DeviceCatalogEntry& fallbackCatalogEntry() {
  static const DeviceCatalogEntry fallback{"KT508WX", "KT508WX", "mouse_info_n6"};
  return fallback;
}

const DeviceCatalogEntry& findCatalogEntry(std::string_view productName) {
  for (const auto& entry : deviceCatalog())
    if (productName.find(entry.id) != std::string_view::npos) return entry;
  return fallbackCatalogEntry();
}

const std::vector<std::string>& modelFileTable() {
  // No operation reads the full-keyboard table keyinfos.json, so it is neither shipped nor listed.
  static const std::vector<std::string> names = {"./keys.json", "./mouse_info_n6.json", "./mouse_info_w612.json",
                                                 "./newKeyInfos.json"};
  return names;
}

nlohmann::ordered_json loadDataFile(std::string_view name) {
  const auto& table = modelFileTable();
  if (std::find(table.begin(), table.end(), name) == table.end())
    throw ModelFileError("\"" + std::string(name) + "\" is not a known data file");
  // Names are relative to the site root, where the embedded table keeps them.
  const std::string path = "/" + std::string(name.substr(2));
  std::optional<std::string> text;
  try {
    text = embedded::readFile(path);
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
    auto document = loadDataFile("./" + entry.configFile + ".json");
    if (document.is_null() || (document.is_object() && document.empty()))
      throw ModelFileError("Invalid config file format for " + entry.displayName);
    return document;
  } catch (const std::exception& e) {
    logError("Failed to load config for " + entry.displayName + ": " + e.what());
    throw;
  }
}

ModelDefaults modelDefaultsOf(const nlohmann::ordered_json& document) {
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
  defaults.keys = mouseKeysFromJson(part(profile, "mouseKeys"));
  defaults.config = part(profile, "defaultConfig").get<MouseConfig>();
  kt::readRecordJson(part(document, "dpi"), defaults.dpi);
  kt::readRecordJson(part(document, "dpiConfig"), defaults.dpiConfig);
  if (auto it = document.find("reportRate"); it != document.end()) kt::readRecordJson(*it, defaults.reportRates);
  return defaults;
}

std::optional<ModelDefaults> loadModelDefaults(std::string_view productName, const ModelFileLoader& loader) {
  try {
    const auto& entry = findCatalogEntry(productName);
    logInfo("displayName " + entry.displayName);
    auto document = loader(entry);
    logInfo("defaultConfig " + document.dump());
    if (document.is_null()) throw ModelFileError("Invalid config file format for " + entry.displayName);
    return modelDefaultsOf(document);
  } catch (const std::exception& e) {
    logError(std::string("Failed to load mouse config: ") + e.what());
    return std::nullopt;
  }
}

}  // namespace kt::device
