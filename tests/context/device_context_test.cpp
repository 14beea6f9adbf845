// The connect sequence, the resets and profile loading against the simulated mouse.
#include <gtest/gtest.h>

#include "context/device_context.h"
#include "model/write_gate.h"
#include "sim_fixture.h"
#include "temp_dir.h"

namespace kt::context {
namespace {

using namespace std::chrono_literals;

struct ContextFixture : testing::SimFixture {
  testing::TempDir dir;
  KvStore kv{dir / "store.sqlite3"};
  i18n::Translator translator{"en_US"};
  std::shared_ptr<sim::SimMouse> mouse = plug();
  std::shared_ptr<DeviceContext> ctx = DeviceContext::create(link, kv, translator);

  ContextFixture() { grantAll(); }

  bool connect(std::string productName = {}) {
    std::vector<device::HidFilter> filters{{0xFF01, 0x10}};
    return testing::runCoroutine(io, ctx->connectMouse(filters, productName));
  }
  // The command byte (F1) of every frame the mouse received, in order.
  std::vector<int> commandBytes() const {
    std::vector<int> out;
    for (const auto& frame : mouse->wireLog()) out.push_back(frame.at(1));
    return out;
  }
  const Bytes& lastFrame() const { return mouse->wireLog().back(); }
  void settle() { ASSERT_TRUE(drain()) << "the core stayed busy"; }
};

TEST(CompareVersions, PartsCompareAsNumbers) {
  struct Case {
    const char *a, *b;
    int result;
  };
  for (auto c :
       {Case{"1.9.9", "2.0.0", -1}, Case{"2.0.0", "2.0.0", 0}, Case{"10.0.0", "2.0.0", 1}, Case{"2.0.1", "2.0.0", 1},
        Case{"2.0", "2.0.0", 0}, Case{"2.0.0.5", "2.0.0", 0}, Case{"x.1", "2.0", 1}, Case{"0.0.0", "2.0.0", -1}})
    EXPECT_EQ(compareVersions(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

TEST(ConnectSequence, ReadsTheMouseInOrderAndStoresWhatItHolds) {
  ContextFixture f;
  ASSERT_TRUE(f.connect("KT508WX"));
  // Version, battery, bindings, settings: nothing else is sent while connecting.
  EXPECT_EQ(f.commandBytes(), (std::vector<int>{3, 48, 8, 14}));
  const auto& s = f.ctx->state();
  EXPECT_TRUE(s.deviceStatus);
  EXPECT_EQ(s.deviceName, "KT508WX");
  EXPECT_EQ(s.deviceId, "KT508WX");
  EXPECT_EQ(s.connectMode, "有线连接");
  EXPECT_EQ(s.deviceVersion, "2.0.1");
  EXPECT_EQ(s.dongleVersion, "2.0.1");
  EXPECT_TRUE(s.hasMacroType4);
  EXPECT_EQ(s.battery, 80);
  ASSERT_EQ(s.mouseKeys.size(), 5u);
  EXPECT_EQ(s.mouseKeys[0].keyName, "Left button");
  EXPECT_EQ(s.mouseKeys[0].lang, "102");
  ASSERT_TRUE(s.mouseConfigInfo);
  EXPECT_EQ(s.mouseConfigInfo->dpi1_value, 800);
  EXPECT_EQ(s.mouseDpi, s.mouseConfigInfo->dpi_index.value());

  auto stored = Json::parse(f.kv.get("kx_mouse_profiles_KT508WX").value());
  EXPECT_EQ(stored[0]["mouseKeys"], Json(s.mouseKeys));
  EXPECT_EQ(stored[0]["defaultConfig"], Json(*s.mouseConfigInfo));
}

TEST(ConnectSequence, MergesReadBindingsOverTheFactoryOnes) {
  ContextFixture f;
  auto& fw = f.mouse->firmware();
  fw.setBinding(0, 0, 9, 9, 9);    // unset: the factory record stays
  fw.setBinding(1, 255, 9, 9, 9);  // erased: the same
  fw.setBinding(2, 112, 2, 0, 3);  // the third macro of the library
  fw.setBinding(3, 112, 5, 0, 0);  // a position the library does not have
  fw.setBinding(4, 32, 1, 0, 0);   // forward button now clicks left
  Json macros = Json::array();
  for (auto name : {"first", "second", "third"})
    macros.push_back({{"name", name}, {"type", 0}, {"actions", Json::array()}});
  f.kv.set("macro_KT508WX", macros.dump());
  ASSERT_TRUE(f.connect());
  const auto& keys = f.ctx->state().mouseKeys;
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0], MouseKey::make(0, 32, 1, 0, 0, "leftButton", "102"));
  EXPECT_EQ(keys[1].type, 32);
  EXPECT_EQ(keys[1].code1, 2);
  EXPECT_EQ(keys[2].keyName, "third");
  EXPECT_EQ(keys[2].code3, 3);
  EXPECT_EQ(keys[2].lang, "105");
  EXPECT_EQ(keys[3].keyName, "Macro6");  // beyond the library: the name of the binding rule
  EXPECT_EQ(keys[4].keyName, "Left button");
  EXPECT_EQ(keys[4].index, 4);
  EXPECT_EQ(keys[4].lang, "106");

  // With two macros the third position has no macro either.
  ContextFixture g;
  g.mouse->firmware().setBinding(2, 112, 2, 0, 0);
  g.kv.set("macro_KT508WX", Json(Json::array({macros[0], macros[1]})).dump());
  ASSERT_TRUE(g.connect());
  EXPECT_EQ(g.ctx->state().mouseKeys[2].keyName, "Macro3");
}

TEST(ConnectSequence, OldFirmwareAndAFlatBatteryAndAMouseThatStaysSilent) {
  ContextFixture f;
  ASSERT_TRUE(f.connect());
  EXPECT_EQ(f.ctx->state().battery, 80);

  f.mouse->firmware().setVersion(1, 9, 9);
  f.mouse->firmware().state.battery = 0;
  ASSERT_TRUE(f.connect());
  EXPECT_FALSE(f.ctx->state().hasMacroType4);
  EXPECT_EQ(f.ctx->state().deviceVersion, "1.9.9");
  EXPECT_EQ(f.ctx->state().battery, 80) << "a level of 0 at connection must be ignored";

  // No answers at all: version 0.0.0, the model's bindings, the stored settings untouched.
  ContextFixture g;
  g.mouse->dropNextAnswers(100);
  ASSERT_TRUE(g.connect());
  EXPECT_EQ(g.ctx->state().deviceVersion, "0.0.0");
  EXPECT_FALSE(g.ctx->state().hasMacroType4);
  EXPECT_EQ(g.ctx->state().mouseKeys.at(1).keyName, "rightButton");
  EXPECT_FALSE(g.ctx->state().mouseConfigInfo);
  // The reads that got no answer are there for callers that ask.
  std::vector<std::string> silent;
  for (const auto& [operation, error] : g.ctx->linkFailures) {
    silent.push_back(operation);
    EXPECT_EQ(error.kind, device::LinkFailure::Timeout) << operation;
  }
  EXPECT_EQ(silent,
            (std::vector<std::string>{"getVersionInfo", "getBatteryInfo", "getMouseKeys", "getMouseConfigInfo"}));
  EXPECT_TRUE(f.ctx->linkFailures.empty());
}

// Stored lists that are valid JSON but unusual: the sequence connects, changes go to
// position 0 (refused quietly by an empty list), and no profile is made active.
TEST(ConnectSequence, ConnectsWithEmptyOrOddProfileLists) {
  struct Case {
    const char* name;
    std::function<Json()> list;
  };
  auto inactive = [](Json active) {
    Json profiles = builtinProfileList();
    profiles.push_back(profiles[0]);
    profiles[0]["active"] = active;
    profiles[1]["active"] = false;
    return profiles;
  };
  const std::vector<Case> cases = {
      {"empty", [] { return Json::array(); }},
      {"active is text", [&] { return inactive("yes"); }},
      {"active is a number", [&] { return inactive(1); }},
      {"active is null", [&] { return inactive(nullptr); }},
      {"none active", [&] { return inactive(false); }},
  };
  for (const auto& c : cases) {
    ContextFixture f;
    const Json stored = c.list();
    f.kv.set("kx_mouse_profiles_KT508WX", stored.dump());
    f.mouse->firmware().setBinding(0, 32, 2, 0, 0);
    ASSERT_TRUE(f.connect()) << c.name;
    EXPECT_EQ(f.ctx->state().profileIndex, 0) << c.name;
    auto after = Json::parse(f.kv.get("kx_mouse_profiles_KT508WX").value());
    ASSERT_EQ(after.size(), stored.size()) << c.name;
    for (std::size_t i = 0; i < stored.size(); ++i)
      EXPECT_EQ(after[i]["active"], stored[i]["active"]) << c.name << ": no profile may be made active";
    if (!stored.empty()) { EXPECT_EQ(after[0]["mouseKeys"][0]["code1"], 2) << c.name; }
  }
}

TEST(ConnectSequence, ProductNameRules) {
  {  // One device: taken whatever its name.
    ContextFixture f;
    EXPECT_TRUE(f.connect("some other mouse"));
    EXPECT_EQ(f.ctx->state().deviceName, "KT508WX");
  }
  {  // Two devices: the lower vendor id without a name, false when neither name matches.
    ContextFixture f;
    f.plug(sim::SimModel::Receiver);
    f.grantAll();
    EXPECT_TRUE(f.connect());
    EXPECT_EQ(f.ctx->state().deviceName, "KT508WX");
    EXPECT_TRUE(f.connect("USB DONGLE"));
    EXPECT_EQ(f.ctx->state().deviceName, "USB DONGLE");
    EXPECT_EQ(f.ctx->state().connectMode, "2.4G连接");
    EXPECT_FALSE(f.connect("nothing like it"));
  }
  {  // Nothing granted: false, nothing changes.
    testing::SimFixture bare;
    bare.plug();
    testing::TempDir dir;
    KvStore kv(dir / "s.sqlite3");
    i18n::Translator tr;
    auto ctx = DeviceContext::create(bare.link, kv, tr);
    std::vector<device::HidFilter> filters{{0xFF01, 0x10}};
    EXPECT_FALSE(testing::runCoroutine(bare.io, ctx->connectMouse(filters, "")));
    EXPECT_FALSE(ctx->state().deviceStatus);
  }
}

TEST(ConnectSequence, ChangesLandInTheProfileTheStoreMarksActive) {
  ContextFixture f;
  Json profiles = builtinProfileList();
  profiles.push_back(profiles[0]);
  profiles[0]["active"] = false;
  profiles[1]["name"] = "mine";
  f.kv.set("kx_mouse_profiles_KT508WX", profiles.dump());
  f.mouse->firmware().setBinding(0, 32, 2, 0, 0);
  ASSERT_TRUE(f.connect());
  EXPECT_EQ(f.ctx->state().profileIndex, 1);
  auto stored = Json::parse(f.kv.get("kx_mouse_profiles_KT508WX").value());
  EXPECT_EQ(stored[1]["mouseKeys"][0]["code1"], 2);
  EXPECT_EQ(stored[0]["mouseKeys"][0]["code1"], 1);
}

TEST(ConnectSequence, DamagedStoredValuesAreSetAsideAndTheSequenceGoesOn) {
  ContextFixture f;
  f.kv.set("mouse_macro", "{not json");
  f.kv.set("macro_KT508WX", "[oops");
  ASSERT_TRUE(f.connect());
  EXPECT_EQ(f.ctx->state().deviceVersion, "2.0.1");
  EXPECT_EQ(f.ctx->damagedStoreKeys, (std::vector<std::string>{"mouse_macro", "macro_KT508WX"}));
  EXPECT_EQ(f.kv.get("mouse_macro.corrupt"), "{not json");
  EXPECT_EQ(f.kv.get("macro_KT508WX.corrupt"), "[oops");
}

TEST(ConnectSequence, MouseReportsReachTheContextOnlyAfterConnecting) {
  ContextFixture f;
  ASSERT_TRUE(f.connect());
  std::set<std::string> announced;
  int announcements = 0;
  f.ctx->setOnChanged([&](const std::set<std::string>& fields) {
    announced.insert(fields.begin(), fields.end());
    ++announcements;
  });
  f.mouse->sendStrayReport(f.mouse->firmware().pressDpiButton());
  f.mouse->sendStrayReport(f.mouse->firmware().changeBattery(55, true));
  f.settle();
  EXPECT_EQ(f.ctx->state().mouseDpi, f.mouse->firmware().settings().dpi_index.value());
  EXPECT_EQ(f.ctx->state().battery, 55);
  EXPECT_EQ(f.ctx->state().chargeFlag, 1);
  EXPECT_TRUE(announced.count("mouseDpi") && announced.count("battery") && announced.count("chargeFlag"));
  EXPECT_LE(announcements, 2) << "changes of one loop turn are announced together";
}

TEST(Resets, SingleKeyAllKeysAndFactorySettings) {
  ContextFixture f;
  auto& fw = f.mouse->firmware();
  fw.setBinding(1, 16, 1, 4, 0);
  fw.setBinding(3, 48, 0xE9, 0, 0);
  MouseConfig custom = fw.settings();
  custom.sensor_flag = 53;
  custom.dpi_index = 4;
  fw.setSettings(custom);
  ASSERT_TRUE(f.connect());

  testing::runCoroutine(f.io, f.ctx->resetBinding(1)->wait());
  EXPECT_EQ(f.lastFrame()[1], 9);
  EXPECT_EQ(f.ctx->state().mouseKeys[1].code1, 2);
  EXPECT_EQ(f.ctx->state().mouseKeys[1].keyName, "rightButton");
  EXPECT_EQ(fw.binding(1), (std::array<std::uint8_t, 4>{32, 2, 0, 0}));
  EXPECT_EQ(fw.binding(3), (std::array<std::uint8_t, 4>{48, 0xE9, 0, 0})) << "other buttons are sent as they are";

  fw.setBinding(0, 16, 1, 4, 0);
  f.mouse->clearWireLog();
  testing::runCoroutine(f.io, f.ctx->resetAllBindings()->wait());
  EXPECT_EQ(f.commandBytes(), (std::vector<int>{9}));
  EXPECT_EQ(fw.binding(0), (std::array<std::uint8_t, 4>{32, 1, 0, 0}));
  EXPECT_EQ(fw.binding(5), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(f.ctx->state().mouseKeys.at(0).keyName, "leftButton");
  fw.setBinding(3, 48, 0xE9, 0, 0);

  testing::runCoroutine(f.io, f.ctx->restoreFactorySettings()->wait());
  const auto& s = f.ctx->state();
  ASSERT_TRUE(s.mouseConfigInfo);
  EXPECT_EQ(s.mouseConfigInfo->dpi_index, 1);
  EXPECT_EQ(s.mouseConfigInfo->dpi_flag, 6);
  EXPECT_EQ(s.mouseConfigInfo->sensor_flag, 0);
  EXPECT_EQ(fw.settings().sensor_flag, 0);
  EXPECT_EQ(fw.settings().dpi_index, 1);
  EXPECT_EQ(fw.binding(3), (std::array<std::uint8_t, 4>{32, 8, 0, 0}));
  auto stored = Json::parse(f.kv.get("kx_mouse_profiles_KT508WX").value());
  EXPECT_EQ(stored[s.profileIndex]["defaultConfig"], Json(*s.mouseConfigInfo));
  EXPECT_EQ(stored[s.profileIndex]["mouseKeys"], Json(s.mouseKeys));
}

TEST(LoadCustomProfile, SendsWhatIsThereInRangeAndNothingForWhatIsMissing) {
  ContextFixture f;
  ASSERT_TRUE(f.connect());
  auto sent = [&](const Json& profile) {
    f.mouse->clearWireLog();
    f.ctx->loadCustomProfile(profile.get<Profile>());
    f.settle();
    return f.commandBytes();
  };

  // Settings only, with values no mouse takes: those keep the current values; the rest goes.
  const auto before = *f.ctx->state().mouseConfigInfo;
  Json settingsOnly = {
      {"name", "imported"},
      {"defaultConfig", {{"report_rate", 9}, {"dpi1_value", 70000}, {"dpi_index", -3}, {"dpi2_value", 2000}}}};
  EXPECT_EQ(sent(settingsOnly), (std::vector<int>{15}));
  EXPECT_EQ(f.lastFrame()[10], *before.report_rate + 1);  // sent plus one
  EXPECT_EQ(f.lastFrame()[12], *before.dpi_index + 1);
  EXPECT_EQ(f.lastFrame()[13] | f.lastFrame()[14] << 8, *before.dpi1_value);
  EXPECT_EQ(f.lastFrame()[15] | f.lastFrame()[16] << 8, 2000);
  EXPECT_EQ(f.ctx->state().mouseConfigInfo->report_rate, before.report_rate);
  EXPECT_EQ(f.ctx->state().mouseConfigInfo->dpi2_value, 2000);

  // Bindings with the left button taken away and a type the application never writes: the
  // left button stays the left click, the other keeps its current binding.
  auto keys = Json(f.ctx->profile().profiles()[0])["mouseKeys"];
  keys[0]["type"] = 0;
  keys[0]["code1"] = 0;
  keys[1]["type"] = 255;
  EXPECT_EQ(sent(Json{{"name", "odd"}, {"mouseKeys", keys}}), (std::vector<int>{9}));
  EXPECT_EQ(f.lastFrame()[8], 32);
  EXPECT_EQ(f.lastFrame()[9], 1);
  EXPECT_EQ(f.lastFrame()[12], 32);
  EXPECT_EQ(f.lastFrame()[13], 2);

  // Too few bindings and no settings: nothing to send.
  Json fewKeys = {{"name", "broken"}, {"mouseKeys", Json::array({{{"index", 0}, {"type", 32}, {"code1", 1}}})}};
  EXPECT_TRUE(sent(fewKeys).empty());
  EXPECT_TRUE(sent(Json{{"name", "empty"}}).empty());

  // A whole profile: bindings, then settings, in that order.
  EXPECT_EQ(sent(f.ctx->profile().profiles()[0]), (std::vector<int>{9, 15}));
}

// A profile switch does not wait for the mouse. If the mouse then leaves (the context lets go
// of its device), the writes still in flight keep the device they were given until they end,
// and their failure is still told.
TEST(LoadCustomProfile, WritesInFlightOutliveTheDeviceLeaving) {
  ContextFixture f;
  ASSERT_TRUE(f.connect());
  f.ctx->linkFailures.clear();
  f.mouse->dropNextAnswers(2);
  f.ctx->loadCustomProfile(f.ctx->profile().profiles()[0]);
  f.ctx->disconnectMouse();
  ASSERT_TRUE(f.runUntil([&] { return f.ctx->linkFailures.size() == 2; }));
  EXPECT_EQ(f.ctx->linkFailures[0].first, "setMouseKeys");
  EXPECT_EQ(f.ctx->linkFailures[1].first, "setMouseConfigData");
}

// Every change takes one road: the gate, then the context, the active profile and the mouse.
// A refused change leaves all three as they were.
TEST(WriteRoad, ARefusedChangeLeavesContextProfileAndMouseAsTheyWere) {
  ContextFixture f;
  ASSERT_TRUE(f.connect());
  f.mouse->clearWireLog();
  const auto before = *f.ctx->state().mouseConfigInfo;
  const auto stored = f.ctx->profile().profiles()[f.ctx->activeProfilePosition()];
  auto wild = before;
  wild.report_rate = 201;
  EXPECT_THROW(f.ctx->writeSettings(wild), device::WriteRefused);
  auto keys = f.ctx->state().mouseKeys;
  keys[2].type = 255;
  EXPECT_THROW(f.ctx->writeBindings(keys), device::WriteRefused);
  EXPECT_EQ(*f.ctx->state().mouseConfigInfo, before);
  EXPECT_EQ(f.ctx->profile().profiles()[f.ctx->activeProfilePosition()], stored);
  EXPECT_TRUE(f.mouse->wireLog().empty());

  auto changed = before;
  changed.report_rate = 1;
  testing::runCoroutine(f.io, f.ctx->writeSettings(changed)->wait());
  ASSERT_EQ(f.mouse->wireLog().size(), 1u) << "the write completes when the mouse has answered it";
  EXPECT_EQ(f.lastFrame()[10], 2);  // sent plus one
  EXPECT_EQ(f.ctx->state().mouseConfigInfo->report_rate, 1);
  EXPECT_EQ(f.ctx->profile().profiles()[f.ctx->activeProfilePosition()].defaultConfig->report_rate, 1);
}

// A write that gets no answer fails for whoever waits, naming the operation and the cause;
// the profile keeps the change (the user made it), the context goes back to what the mouse
// holds, and a later write goes on.
TEST(WriteRoad, AWaitedWriteTheMouseDoesNotAnswerNamesTheFailure) {
  ContextFixture f;
  ASSERT_TRUE(f.connect());
  const auto heldKeys = f.ctx->state().mouseKeys;
  auto keys = heldKeys;
  keys[2].type = 32;
  keys[2].code1 = 8;  // the middle button goes back
  ASSERT_NE(keys, heldKeys);
  f.mouse->dropNextAnswers(1);
  try {
    testing::runCoroutine(f.io, f.ctx->writeBindings(keys)->wait());
    ADD_FAILURE() << "an unanswered write completed as if the mouse had it";
  } catch (const device::LinkFailed& e) {
    EXPECT_EQ(e.operation, "setMouseKeys");
    EXPECT_EQ(e.error.kind, device::LinkFailure::Timeout);
  }
  const auto held = *f.ctx->state().mouseConfigInfo;
  EXPECT_EQ(f.ctx->state().mouseKeys, heldKeys) << "the view would show a binding the mouse does not have";
  EXPECT_EQ(f.ctx->profile().profiles()[f.ctx->activeProfilePosition()].mouseKeys->at(2).code1, 8);

  // Several frames of one change (a factory reset): the first failure is named, and the
  // frames after it still went out.
  f.mouse->clearWireLog();
  f.mouse->dropNextAnswers(1);
  EXPECT_THROW(testing::runCoroutine(f.io, f.ctx->restoreFactorySettings()->wait()), device::LinkFailed);
  EXPECT_EQ(f.commandBytes(), (std::vector<int>{15, 9}));
  EXPECT_EQ(*f.ctx->state().mouseConfigInfo, held) << "the settings frame went unanswered";

  // An unanswered write followed by one the mouse takes: the later one is what the mouse and
  // the context hold, whichever ends first.
  auto first = held;
  first.sleep_light = 7;
  auto second = held;
  second.sleep_light = 9;
  f.mouse->dropNextAnswers(1);
  auto lost = f.ctx->writeSettings(first);
  auto taken = f.ctx->writeSettings(second);
  EXPECT_THROW(testing::runCoroutine(f.io, lost->wait()), device::LinkFailed);
  testing::runCoroutine(f.io, taken->wait());
  EXPECT_EQ(f.ctx->state().mouseConfigInfo->sleep_light, 9);
  // Both unanswered: the context goes back to the last the mouse answered, not to the first.
  f.mouse->dropNextAnswers(2);
  auto third = second;
  third.sleep_light = 11;
  auto fourth = second;
  fourth.sleep_light = 12;
  auto lostThird = f.ctx->writeSettings(third);
  auto lostFourth = f.ctx->writeSettings(fourth);
  EXPECT_THROW(testing::runCoroutine(f.io, lostThird->wait()), device::LinkFailed);
  EXPECT_THROW(testing::runCoroutine(f.io, lostFourth->wait()), device::LinkFailed);
  EXPECT_EQ(f.ctx->state().mouseConfigInfo->sleep_light, 9);
  EXPECT_EQ(f.ctx->profile().profiles()[f.ctx->activeProfilePosition()].defaultConfig->sleep_light, 12);

  // Without a mouse there is nothing to wait for.
  f.ctx->disconnectMouse();
  auto written = f.ctx->writeBindings(keys);
  EXPECT_TRUE(written->done());
  EXPECT_NO_THROW(testing::runCoroutine(f.io, written->wait()));
}

}  // namespace
}  // namespace kt::context

namespace kt::context {
namespace {

// The field list is one table: every announced name is a key of toJson, and toJson has a key
// for every listed name and nothing else.
TEST(DeviceContextFields, OneListDrivesSettersAnnouncementsAndJson) {
  ContextFixture f;
  const auto& names = DeviceContext::fieldNames();
  const std::set<std::string> listed(names.begin(), names.end());
  EXPECT_EQ(listed.size(), names.size());
  std::set<std::string> keys;
  const Json all = f.ctx->toJson();
  for (const auto& [key, value] : all.items()) keys.insert(key);
  EXPECT_EQ(keys, listed);

  std::set<std::string> announced;
  f.ctx->setOnChanged([&](const std::set<std::string>& fields) { announced.insert(fields.begin(), fields.end()); });
  f.ctx->setDeviceName("x");
  f.ctx->setMouseDPIInfo(device::DpiInfo{});
  f.ctx->setSelKeyIndex(3);
  f.ctx->setMacroProfiles(Json::array({1}));
  f.settle();
  EXPECT_EQ(announced, (std::set<std::string>{"deviceName", "mouseDPIInfo", "selKeyIndex", "macroProfiles"}));
  const auto json = f.ctx->toJson(announced);
  EXPECT_EQ(json["deviceName"], "x");
  EXPECT_EQ(json["selKeyIndex"], 3);
  EXPECT_EQ(json["macroProfiles"], Json::array({1}));
  EXPECT_EQ(f.ctx->toJson({"mouseConfigInfo"})["mouseConfigInfo"], Json(nullptr));
  EXPECT_EQ(DeviceState().mouseDPIInfo.max, 12000);
  EXPECT_EQ(json["mouseDPIInfo"]["sliderMarks"], Json::array());
}

}  // namespace
}  // namespace kt::context
