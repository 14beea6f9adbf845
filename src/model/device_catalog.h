// The catalogue of supported models (resources/models.json) and their model files: which model
// file describes a device, its buttons, and the parts of the model file the device context
// uses (button layout, DPI stages, factory bindings and settings). Both ship in the embedded
// file table; the catalogue is read strictly on first use, and a malformed one names its member.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/write_gate.h"
#include "records/model_parts.h"
#include "records/mouse_records.h"

namespace kt::device {

// One button of a model: the binding slot at its place in the list (the mouse's frame has
// kButtonCount slots; a model may have fewer buttons). Its factory function is the model file's
// binding at the same place.
struct ModelButton {
  std::string name;                      // the command line's word ("left")
  std::string label;                     // the text key the views name it by ("leftButton")
  std::vector<std::string> otherLabels;  // text keys it is also known by in commands ("backward")
  bool keepsFunction = false;            // its factory function cannot be changed (the left click)

  std::vector<std::string> labels() const {
    std::vector<std::string> all{label};
    all.insert(all.end(), otherLabels.begin(), otherLabels.end());
    return all;
  }
};

struct DeviceCatalogEntry {
  std::string id;           // tested against product names
  std::string displayName;  // shown for the device
  std::string configFile;   // model file name without directory and extension
  std::string picture;      // the picture under products/, without extension
  std::vector<ModelButton> buttons;
};

// The catalogue is not of the shape below; the message names the member.
struct ModelFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct DeviceCatalog {
  std::vector<DeviceCatalogEntry> entries;  // in file order
  std::size_t fallback = 0;                 // the entry every name without a match gets

  // The first entry whose id occurs in the name, else the fallback entry.
  const DeviceCatalogEntry& find(std::string_view productName) const;
};

// Parses and checks a catalogue's text. Throws ModelFileError.
DeviceCatalog parseDeviceCatalog(std::string_view text);

// The data's catalogue ("/models.json"), read on first use; throws ModelFileError when it is
// missing or malformed.
const std::vector<DeviceCatalogEntry>& deviceCatalog();
// The entry every product name without a match gets.
const DeviceCatalogEntry& fallbackCatalogEntry();
// The first entry whose id occurs in the name, else the fallback entry.
const DeviceCatalogEntry& findCatalogEntry(std::string_view productName);

// The names the model-file table loads ("./mouse_info_n6.json", "./keys.json", ...): the key
// tables and every model file the data holds.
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
  std::vector<ModelButton> buttons;  // the catalogue's, one per binding of `keys`
  std::vector<KeyLayout> keysLayout;
  std::vector<MouseKey> keys;  // DefaultProfile.mouseKeys
  MouseConfig config;          // DefaultProfile.defaultConfig
  std::vector<DpiStage> dpi;
  DpiInfo dpiConfig;
  ReportRates reportRates;  // reportRate
};

// The parts of a model file the device context uses, with the entry's buttons. Throws
// (ModelFileError, RecordFormatError or a JSON error) when the document lacks one of them, or
// when its bindings or callouts are not one per button.
ModelDefaults modelDefaultsOf(const nlohmann::ordered_json& document, const DeviceCatalogEntry& entry);

// The position of the button whose function cannot change, or nothing.
std::optional<int> fixedButton(const std::vector<ModelButton>& buttons);
// The write gate's rule for the model's buttons: its fixed button keeps its factory binding.
ButtonRule buttonRuleOf(const ModelDefaults& model);

using ModelFileLoader = std::function<nlohmann::ordered_json(const DeviceCatalogEntry&)>;

// The model's defaults for a product name, with the console lines of the device's
// `loadDefaultConfig`; nothing on any failure ("Failed to load mouse config:" on the console).
std::optional<ModelDefaults> loadModelDefaults(std::string_view productName,
                                               const ModelFileLoader& loader = loadModelFile);

}  // namespace kt::device
