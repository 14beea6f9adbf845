// The catalogue and the model files shipped in the embedded file table.
#include <gtest/gtest.h>

#include "model/device_catalog.h"

namespace kt::device {
namespace {

TEST(DeviceCatalog, EveryProductNameGetsTheN6ModelFile) {
  for (const char* name : {"KT508WX", "USB DONGLE", "", "Some other mouse"})
    EXPECT_EQ(findCatalogEntry(name).configFile, "mouse_info_n6") << name;
  EXPECT_EQ(deviceCatalog().size(), 1u);
}

TEST(DeviceCatalog, DefaultsOfTheKt508wx) {
  auto defaults = loadModelDefaults("KT508WX");
  ASSERT_TRUE(defaults);
  ASSERT_EQ(defaults->keys.size(), 5u);
  EXPECT_EQ(defaults->keys[3], MouseKey::make(3, 32, 8, 0, 0, "backward", "107"));
  EXPECT_EQ(defaults->config.dpi_index, 1);
  EXPECT_EQ(defaults->config.sensor_flag, 0);
  std::vector<int> dpi;
  for (const auto& stage : defaults->dpi) dpi.push_back(stage.dpiValue);
  EXPECT_EQ(dpi, (std::vector<int>{800, 1200, 1600, 3200, 6400, 12000}));
  EXPECT_EQ(defaults->dpiConfig.max, 12000);
  EXPECT_EQ(defaults->keysLayout.size(), 5u);
  EXPECT_FALSE(defaults->keysLayout[0].keyLeft);
  EXPECT_EQ(defaults->keysLayout[0].keyRight, 235);
}

// Checks each model file against its own rules: one of keyLeft/keyRight per button, stage
// colours with their 1a background, and factory settings that survive a round trip.
TEST(DeviceCatalog, ModelFilesAreWellFormed) {
  for (const char* name : {"./mouse_info_n6.json", "./mouse_info_w612.json"}) {
    auto doc = loadDataFile(name);
    EXPECT_EQ(doc.at("type"), "V1");
    for (const auto& key : doc.at("keysLayout")) EXPECT_NE(key.contains("keyLeft"), key.contains("keyRight")) << name;
    for (const auto& stage : doc.at("dpi")) {
      EXPECT_EQ(stage.at("dpiBgColor").get<std::string>(), stage.at("dpiColor").get<std::string>() + "1a");
      EXPECT_EQ(stage.at("key").get<std::string>(), std::to_string(stage.at("dpiIndex").get<int>()));
    }
    auto defaults = modelDefaultsOf(doc, fallbackCatalogEntry());
    nlohmann::ordered_json back = defaults.config;
    EXPECT_EQ(back, doc.at("DefaultProfile").at("defaultConfig")) << "member order and values survive";
  }
  auto w612 = loadDataFile("./mouse_info_w612.json");
  EXPECT_EQ(w612.at("name"), "Y9");
  EXPECT_EQ(w612.at("dpiConfig").at("defaultSelected"), 2);
  EXPECT_EQ(w612.at("reportRate").at("USB"), nlohmann::ordered_json({125, 500, 1000}));
}

TEST(DeviceCatalog, FailuresGiveNothing) {
  EXPECT_THROW(loadDataFile("./nothing.json"), ModelFileError);
  EXPECT_THROW(loadModelFile({"X", "X", "no_such_model", "", {}}), ModelFileError);
  auto withoutProfile = [](const DeviceCatalogEntry&) {
    auto doc = loadDataFile("./mouse_info_n6.json");
    doc.erase("DefaultProfile");
    return doc;
  };
  EXPECT_FALSE(loadModelDefaults("KT508WX", withoutProfile));
  auto failing = [](const DeviceCatalogEntry& e) -> nlohmann::ordered_json {
    return loadModelFile({e.id, e.displayName, "missing", e.picture, e.buttons});
  };
  EXPECT_FALSE(loadModelDefaults("KT508WX", failing));
}

}  // namespace
}  // namespace kt::device

namespace kt::device {
namespace {

TEST(DeviceCatalog, EveryListedDataFileIsShipped) {
  for (const auto& name : modelFileTable()) EXPECT_NO_THROW(loadDataFile(name)) << name;
}

// The factory settings exist once per record that has its own meaning: a blank mouse's
// built-in record and each model file's factory profile. Each must be the one its record
// names (the built-in profile list is checked with the stores).
TEST(FactoryDefaults, EachCopyIsTheRecordItsOwnerNames) {
  using Json = nlohmann::ordered_json;
  const Json blankMouse = {{"light_mode", 0},     {"report_rate", 3},   {"dpi_index", 2},      {"dpi_flag", 6},
                           {"dpi_count", 6},      {"dpi1_value", 800},  {"dpi2_value", 1600},  {"dpi3_value", 2400},
                           {"dpi4_value", 3200},  {"dpi5_value", 5000}, {"dpi6_value", 12000}, {"scroll_flag", 0},
                           {"lod_value", 1},      {"sensor_flag", 53},  {"key_respond", 8},    {"sleep_light", 10},
                           {"highspeed_mode", 0}, {"wakeup_flag", 1},   {"move_light_flag", 0}};
  EXPECT_EQ(Json(builtinMouseConfig()), blankMouse);

  const Json n6 = {{"light_mode", 0},     {"report_rate", 3},   {"dpi_index", 1},      {"dpi_flag", 6},
                   {"dpi_count", 6},      {"dpi1_value", 800},  {"dpi2_value", 1200},  {"dpi3_value", 1600},
                   {"dpi4_value", 3200},  {"dpi5_value", 6400}, {"dpi6_value", 12000}, {"scroll_flag", 0},
                   {"lod_value", 1},      {"sensor_flag", 0},   {"key_respond", 8},    {"sleep_light", 10},
                   {"highspeed_mode", 0}, {"wakeup_flag", 1},   {"move_light_flag", 0}};
  const Json w612 = {{"report_rate", 3},   {"dpi_index", 2},       {"dpi_flag", 6},      {"dpi_count", 6},
                     {"dpi1_value", 800},  {"dpi2_value", 1600},   {"dpi3_value", 2400}, {"dpi4_value", 3200},
                     {"dpi5_value", 5000}, {"dpi6_value", 8000},   {"scroll_flag", 0},   {"lod_value", 1},
                     {"sensor_flag", 0},   {"key_respond", 8},     {"sleep_light", 10},  {"highspeed_mode", 0},
                     {"wakeup_flag", 1},   {"move_light_flag", 0}, {"light_mode", 0}};
  for (const auto& [file, expected] :
       {std::pair{"./mouse_info_n6.json", n6}, std::pair{"./mouse_info_w612.json", w612}}) {
    const auto profile = loadDataFile(file).at("DefaultProfile");
    EXPECT_EQ(profile.at("defaultConfig"), expected) << file;
    const std::vector<MouseKey> buttons = {
        MouseKey::make(0, 32, 1, 0, 0, "leftButton", "102"), MouseKey::make(1, 32, 2, 0, 0, "rightButton", "104"),
        MouseKey::make(2, 32, 4, 0, 0, "middleButton", "105"), MouseKey::make(3, 32, 8, 0, 0, "backward", "107"),
        MouseKey::make(4, 32, 16, 0, 0, "forward", "106")};
    EXPECT_EQ(mouseKeysFromJson(profile.at("mouseKeys")), buttons) << file;
  }
}

}  // namespace
}  // namespace kt::device
