// A model file (resources/mouse_info_*.json) as the catalogue reads it: the text parsed by
// loadDataFile's parseDataFileText, refused as loadModelFile refuses, and its parts taken by modelDefaultsOf,
// whose failures loadModelDefaults turns into "no defaults". Whatever the document, the
// reading either gives defaults or throws an exception the callers catch. The same text read
// as the catalogue (resources/models.json) gives a catalogue or ModelFileError, nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "model/device_catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    (void)kt::device::parseDeviceCatalog(text);
  } catch (const kt::device::ModelFileError&) {}
  nlohmann::ordered_json document;
  try {
    document = kt::device::parseDataFileText("./mouse_info_n6.json", text);
  } catch (const kt::device::ModelFileError&) {
    return 0;  // the only failure loadDataFile may report
  }
  if (document.is_null() || (document.is_object() && document.empty())) return 0;  // "Invalid config file format"
  try {
    const auto defaults = kt::device::modelDefaultsOf(document, kt::device::fallbackCatalogEntry());
    // The device context keeps these and sends them to the views.
    for (const auto& key : defaults.keys)
      (void)nlohmann::ordered_json(key).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    (void)nlohmann::ordered_json(defaults.config)
        .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  } catch (const std::exception&) {
    // loadModelDefaults logs it and gives nothing.
  }
  return 0;
}
