// The catalogue of supported models and their model files: which model file describes a
// device, and the parts of it the device context uses (button layout, DPI stages, factory
// bindings and settings). Model files ship in the embedded file table.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "records/model_parts.h"
#include "records/mouse_records.h"

namespace kt::device {

struct DeviceCatalogEntry {
  std::string id;           // tested against product names
  std::string displayName;  // shown for the device
  std::string configFile;   // model file name without directory and extension
};

const std::vector<DeviceCatalogEntry>& deviceCatalog();
// The entry every product name without a match gets.
const DeviceCatalogEntry& fallbackCatalogEntry();
// The first entry whose id occurs in the name, else the fallback entry.
const DeviceCatalogEntry& findCatalogEntry(std::string_view productName);

// A data file of the model-file table failed to load.
struct ModelFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The names the model-file table loads ("./mouse_info_n6.json", "./keys.json", ...).
const std::vector<std::string>& modelFileTable();
// Loads and parses a file of the table by its name. Throws ModelFileError for a name not in
// the table, a file missing from the embedded files, or text that is not JSON.
nlohmann::ordered_json loadDataFile(std::string_view name);
// The text of the data file `name` parsed; throws ModelFileError when it is not JSON.
nlohmann::ordered_json parseDataFileText(std::string_view name, std::string_view text);

// The entry's model file ("./" + configFile + ".json"). Writes "Failed to load config for
// <displayName>:" to the console and throws ModelFileError on any failure; a missing or empty
// document fails with "Invalid config file format for <displayName>".
nlohmann::ordered_json loadModelFile(const DeviceCatalogEntry& entry);

struct ModelDefaults {
  std::vector<KeyLayout> keysLayout;
  std::vector<MouseKey> keys;  // DefaultProfile.mouseKeys
  MouseConfig config;          // DefaultProfile.defaultConfig
  std::vector<DpiStage> dpi;
  DpiInfo dpiConfig;
  ReportRates reportRates;  // reportRate
};

// The parts of a model file the device context uses. Throws (ModelFileError, RecordFormatError
// or a JSON error) when the document lacks one of them.
ModelDefaults modelDefaultsOf(const nlohmann::ordered_json& document);

using ModelFileLoader = std::function<nlohmann::ordered_json(const DeviceCatalogEntry&)>;

// The model's defaults for a product name, with the console lines of the device's
// `loadDefaultConfig`; nothing on any failure ("Failed to load mouse config:" on the console).
std::optional<ModelDefaults> loadModelDefaults(std::string_view productName,
                                               const ModelFileLoader& loader = loadModelFile);

}  // namespace kt::device
