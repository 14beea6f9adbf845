// The catalogue and the model files shipped in the embedded file table.
#include <gtest/gtest.h>

#include "model/device_catalog.h"

namespace kt::device {
namespace {

// The lookup has no failure result: the known name, an unrelated one and the empty string all end
// at an entry, so callers need no check for a missing model. Printing the name tells which of the
// four failed.
TEST(DeviceCatalog, EveryProductNameGetsTheN6ModelFile) {
  for (const char* name : {"KT508WX", "USB DONGLE", "", "Some other mouse"})
    EXPECT_EQ(findCatalogEntry(name).configFile, "mouse_info_n6") << name;
}

// A catalogue of two models, the second the fallback, each check failing on one member.
const char* const kTwoModels = R"({"fallback": "B", "models": [
  {"id": "A4", "displayName": "A four", "modelFile": "mouse_info_a4", "picture": "mouse_a4", "buttons": [
    {"name": "left", "label": "leftButton", "keepsFunction": true}, {"name": "right", "label": "rightButton"},
    {"name": "middle", "label": "middleButton"}, {"name": "back", "label": "backButton", "otherLabels": ["backward"]}]},
  {"id": "B", "displayName": "B", "modelFile": "mouse_info_b", "picture": "mouse_b", "buttons": [
    {"name": "right", "label": "rightButton"}]}]})";

// "The A4 mouse" holds the id "A4" but not the display name "A four", so it is the id that is
// looked for inside the product name. "Another" holds neither "A4" nor "B" and therefore lands on
// the fallback.
TEST(DeviceCatalog, ACatalogueNamesItsModelsButtonsAndFallback) {
  const auto catalog = parseDeviceCatalog(kTwoModels);
  ASSERT_EQ(catalog.entries.size(), 2u);
  EXPECT_EQ(catalog.find("The A4 mouse").displayName, "A four");
  EXPECT_EQ(catalog.find("Another").id, "B");
  // This is a reference into the parsed catalogue, which must stay alive as long as it is used.
  const auto& a4 = catalog.entries[0];
  ASSERT_EQ(a4.buttons.size(), 4u);
  // The label itself comes first and the other labels follow it in their listed order.
  EXPECT_EQ(a4.buttons[3].labels(), (std::vector<std::string>{"backButton", "backward"}));
  // The result is the index of the button marked as keeping its function, 0 for "left" here; a
  // model that marks none gives nullopt, not index 0.
  EXPECT_EQ(fixedButton(a4.buttons), 0);
  EXPECT_EQ(fixedButton(catalog.entries[1].buttons), std::nullopt);
}

// The refusal's message, or "accepted".
std::string catalogueRefusal(const std::string& text) {
  // Only ModelFileError is turned into text. Any other exception escapes and fails the calling
  // test, so a malformed catalogue has to be refused with this one type.
  try {
    (void)parseDeviceCatalog(text);
    // A catalogue that parses yields a word no expected message contains, so the caller's search
    // fails and prints it.
    return "accepted";
  } catch (const ModelFileError& e) { return e.what(); }
}

TEST(DeviceCatalog, AMalformedCatalogueNamesTheMember) {
  // Messages are matched by a part of their text, so the wording around that part may change
  // freely.
  for (const auto& [text, message] : {std::pair{"not json", "not valid JSON"}, std::pair{"[]", "must be a JSON object"},
                                      std::pair{R"({"fallback": "B", "models": []})", "\"models\" must list"}})
    EXPECT_NE(catalogueRefusal(text).find(message), std::string::npos) << catalogueRefusal(text);
  // One piece of the good catalogue replaced, and the message that names it.
  struct Case {
    // Must occur in kTwoModels; only its first occurrence is replaced.
    const char* piece;
    const char* instead;
    const char* message;
  };
  // The right button is listed in both models, but only in B is it followed directly by the
  // closing brackets. Pieces ending in "]}" therefore pick model B, which is why their messages
  // name models[1]. Replacing that piece by the brackets alone leaves an empty button list, and
  // the last case lists six, so both sides of the limit of 1 to 5 are tried.
  const Case cases[] = {
      {R"("fallback": "B")", R"("fallback": "C")", "\"fallback\" must be the id of a listed model"},
      {R"("mouse_info_a4")", R"("../mouse")", "\"models[0].modelFile\" must be lower-case"},
      {R"("picture": "mouse_a4")", R"("picture": "404")", "\"models[0].picture\" must be lower-case"},
      {R"("keepsFunction": true)", R"("keepsFunction": 1)", "\"models[0].buttons[0].keepsFunction\" must be true"},
      {R"(["backward"])", R"("backward")", "\"models[0].buttons[3].otherLabels\" must be a list"},
      {R"("displayName": "B")", R"("displayName": "")", "\"models[1].displayName\" must be a non-empty text"},
      {R"("id": "B")", R"("id": "A4")", "\"models[1].id\" names two models"},
      {R"({"name": "right", "label": "rightButton"}]})", R"({"name": "right", "label": "x", "colour": 1}]})",
       "\"models[1].buttons[0].colour\" is not a member"},
      {R"({"name": "right", "label": "rightButton"}]})",
       R"({"name": "right", "label": "rightButton"}, {"name": "right", "label": "x"}]})",
       "\"models[1].buttons[1].name\" names two buttons"},
      {R"({"name": "right", "label": "rightButton"}]})", R"({"name": "right", "label": "x", "keepsFunction": true},
        {"name": "left", "label": "x", "keepsFunction": true}]})",
       "\"models[1].buttons\" may keep the function of one button at most"},
      {R"({"name": "right", "label": "rightButton"}]})", R"({"name": "1", "label": "x"}]})",
       "\"models[1].buttons[0].name\" must be lower-case"},
      {R"({"name": "right", "label": "rightButton"}]})", "]}", "\"models[1].buttons\" must list 1 to 5 buttons"},
      {R"({"name": "right", "label": "rightButton"}]})",
       R"({"name": "a", "label": "x"}, {"name": "b", "label": "x"}, {"name": "c", "label": "x"},
        {"name": "d", "label": "x"}, {"name": "e", "label": "x"}, {"name": "f", "label": "x"}]})",
       "\"models[1].buttons\" must list 1 to 5 buttons"},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh copy, so edits do not add up and a refusal has one cause.
    std::string text = kTwoModels;
    const auto at = text.find(c.piece);
    // A piece that no longer matches after kTwoModels is edited stops the test here; replace()
    // would otherwise throw for a position past the end.
    ASSERT_NE(at, std::string::npos) << c.piece;
    text.replace(at, std::string_view(c.piece).size(), c.instead);
    const auto refusal = catalogueRefusal(text);
    EXPECT_NE(refusal.find(c.message), std::string::npos) << refusal << "\n" << text;
  }
}

// The two ASSERTs come first because the later lines dereference the result and index its keys.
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
  // A layout entry may carry one side only: the missing position stays empty instead of becoming
  // 0.
  EXPECT_FALSE(defaults->keysLayout[0].keyLeft);
  EXPECT_EQ(defaults->keysLayout[0].keyRight, 235);
}

// The two layers fail differently: the file loaders throw ModelFileError, while loadModelDefaults
// turns a failed load or an incomplete document into an empty result.
TEST(DeviceCatalog, FailuresGiveNothing) {
  EXPECT_THROW(loadDataFile("./nothing.json"), ModelFileError);
  EXPECT_THROW(loadModelFile({"X", "X", "no_such_model", "", {}}), ModelFileError);
  // Stands in for the loader, ignores the entry and returns a readable document with one section
  // gone, so the empty result comes from the missing section and not from a failed load.
  auto withoutProfile = [](const DeviceCatalogEntry&) {
    auto doc = loadDataFile("./mouse_info_n6.json");
    doc.erase("DefaultProfile");
    return doc;
  };
  EXPECT_FALSE(loadModelDefaults("KT508WX", withoutProfile));
  // This loader throws from inside loadModelDefaults, which has to catch it. Only the file name
  // differs from the entry it was given.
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
  // The names are passed on exactly as the table holds them. EXPECT lets the loop go on, so one
  // run reports every file that does not load.
  for (const auto& name : modelFileTable()) EXPECT_NO_THROW(loadDataFile(name)) << name;
}

// The factory settings exist once per record that has its own meaning: a blank mouse's
// built-in record and each model file's factory profile. Each must be the one its record
// names (the built-in profile list is checked with the stores).
TEST(FactoryDefaults, EachCopyIsTheRecordItsOwnerNames) {
  using Json = nlohmann::ordered_json;
  // An ordered_json object compares its members in sequence, so the order written here is part of
  // what is checked, as well as the values.
  const Json blankMouse = {{"light_mode", 0},     {"report_rate", 3},   {"dpi_index", 2},      {"dpi_flag", 6},
                           {"dpi_count", 6},      {"dpi1_value", 800},  {"dpi2_value", 1600},  {"dpi3_value", 2400},
                           {"dpi4_value", 3200},  {"dpi5_value", 5000}, {"dpi6_value", 12000}, {"scroll_flag", 0},
                           {"lod_value", 1},      {"sensor_flag", 53},  {"key_respond", 8},    {"sleep_light", 10},
                           {"highspeed_mode", 0}, {"wakeup_flag", 1},   {"move_light_flag", 0}};
  EXPECT_EQ(Json(builtinMouseConfig()), blankMouse);

  // Differs from the blank record in the selected stage (1, not 2), in stages 2, 3 and 5 and in
  // sensor_flag.
  const Json n6 = {{"light_mode", 0},     {"report_rate", 3},   {"dpi_index", 1},      {"dpi_flag", 6},
                   {"dpi_count", 6},      {"dpi1_value", 800},  {"dpi2_value", 1200},  {"dpi3_value", 1600},
                   {"dpi4_value", 3200},  {"dpi5_value", 6400}, {"dpi6_value", 12000}, {"scroll_flag", 0},
                   {"lod_value", 1},      {"sensor_flag", 0},   {"key_respond", 8},    {"sleep_light", 10},
                   {"highspeed_mode", 0}, {"wakeup_flag", 1},   {"move_light_flag", 0}};
  // Here light_mode stands last, as in the file's own record; moving it to the front would make
  // the comparison fail. Stage 6 is 8000, not 12000.
  const Json w612 = {{"report_rate", 3},   {"dpi_index", 2},       {"dpi_flag", 6},      {"dpi_count", 6},
                     {"dpi1_value", 800},  {"dpi2_value", 1600},   {"dpi3_value", 2400}, {"dpi4_value", 3200},
                     {"dpi5_value", 5000}, {"dpi6_value", 8000},   {"scroll_flag", 0},   {"lod_value", 1},
                     {"sensor_flag", 0},   {"key_respond", 8},     {"sleep_light", 10},  {"highspeed_mode", 0},
                     {"wakeup_flag", 1},   {"move_light_flag", 0}, {"light_mode", 0}};
  for (const auto& [file, expected] :
       {std::pair{"./mouse_info_n6.json", n6}, std::pair{"./mouse_info_w612.json", w612}}) {
    const auto profile = loadDataFile(file).at("DefaultProfile");
    EXPECT_EQ(profile.at("defaultConfig"), expected) << file;
    // The third number has one bit per button, 1, 2, 4, 8, 16 for indexes 0 to 4. The closing
    // texts do not follow the index: backward has "107" and forward "106".
    const std::vector<MouseKey> buttons = {
        MouseKey::make(0, 32, 1, 0, 0, "leftButton", "102"), MouseKey::make(1, 32, 2, 0, 0, "rightButton", "104"),
        MouseKey::make(2, 32, 4, 0, 0, "middleButton", "105"), MouseKey::make(3, 32, 8, 0, 0, "backward", "107"),
        MouseKey::make(4, 32, 16, 0, 0, "forward", "106")};
    EXPECT_EQ(mouseKeysFromJson(profile.at("mouseKeys")), buttons) << file;
  }
}

}  // namespace
}  // namespace kt::device
