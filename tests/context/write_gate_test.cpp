// The write gate: what reaches the mouse's wire when a caller asks the device context (the one
// road of every write) for settings or bindings the mouse cannot take, and what a stored or
// imported file's odd values become.
#include <gtest/gtest.h>

#include "context/device_context.h"
#include "protocol/mouse_frames.h"
#include "protocol/mouse_protocol.h"
#include "model/write_gate.h"
#include "sim_fixture.h"
#include "temp_dir.h"

namespace kt::device {
namespace {

using Fields = std::vector<std::pair<const char*, std::int64_t>>;

// A connected device context over a fresh simulated mouse, its wire cleared after connecting.
struct GateFixture : testing::SimFixture {
  testing::TempDir dir;
  context::KvStore kv{dir / "store.sqlite3"};
  i18n::Translator translator{"en_US"};
  std::shared_ptr<sim::SimMouse> mouse = plug();
  std::shared_ptr<context::DeviceContext> ctx = context::DeviceContext::create(link, kv, translator);

  GateFixture() { grantAll(); }
  bool connect() {
    std::vector<HidFilter> filters{{0xFF01, 0x10}};
    const bool connected = testing::runCoroutine(io, ctx->connectMouse(filters, "KT508WX"));
    mouse->clearWireLog();
    return connected;
  }
  void written(context::DeviceContext::Written w) { testing::runCoroutine(io, w->wait()); }
  const std::vector<Bytes>& wire() const { return mouse->wireLog(); }
};

MouseConfig modelDefaults() {
  auto defaults = loadModelDefaults("KT508WX");
  EXPECT_TRUE(defaults);
  return defaults ? defaults->config : MouseConfig{};
}

const SettingsLimits kModelLimits{200, 12000, {125, 250, 500, 1000}};

MouseConfig with(MouseConfig c, const Fields& fields) {
  for (auto [name, value] : fields) *c.field(name) = value;
  return c;
}

// The settings frame's byte for a field, at the test's own positions: report rate and stage
// go out plus one (F10, F12), DPI stage s as two bytes from F(13+2s).
std::int64_t wireValue(const Bytes& frame, const std::string& field) {
  if (field == "report_rate") return frame.at(10) - 1;
  if (field == "dpi_index") return frame.at(12) - 1;
  if (field.starts_with("dpi") && field.ends_with("_value")) {
    const auto stage = static_cast<std::size_t>(field[3] - '1');
    return frame.at(13 + 2 * stage) | frame.at(14 + 2 * stage) << 8;
  }
  ADD_FAILURE() << "no wire position for " << field;
  return -1;
}

struct SettingsCase {
  const char* name;
  Fields wanted;             // over the model's defaults
  const char* refusedField;  // named in the refusal, or nullptr when it goes out
  Fields onWire;             // what the frame carries when it goes out
};

class SettingsGate : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsGate, RefusesWhatTheMouseCannotTakeBeforeAnythingIsSent) {
  const auto& c = GetParam();
  GateFixture f;
  ASSERT_TRUE(f.connect());
  const auto config = with(modelDefaults(), c.wanted);
  if (c.refusedField) {
    try {
      f.written(f.ctx->writeSettings(config));
      FAIL() << "the write went through";
    } catch (const WriteRefused& e) {
      EXPECT_NE(std::string(e.what()).find(c.refusedField), std::string::npos) << e.what();
    }
    EXPECT_TRUE(f.wire().empty());
    return;
  }
  f.written(f.ctx->writeSettings(config));
  ASSERT_EQ(f.wire().size(), 1u);
  for (auto [field, value] : c.onWire) EXPECT_EQ(wireValue(f.wire()[0], field), value) << field;
}

INSTANTIATE_TEST_SUITE_P(
    WriteGate, SettingsGate,
    ::testing::Values(
        SettingsCase{"model_defaults", {}, nullptr, {{"report_rate", 3}, {"dpi1_value", 800}, {"dpi6_value", 12000}}},
        SettingsCase{"report_rate_201", {{"report_rate", 201}}, "report_rate", {}},
        SettingsCase{"report_rate_minus_1", {{"report_rate", -1}}, "report_rate", {}},
        SettingsCase{"stage_count_0", {{"dpi_count", 0}}, "dpi_count", {}},
        SettingsCase{"stage_count_7", {{"dpi_count", 7}}, "dpi_count", {}},
        SettingsCase{"stage_6", {{"dpi_index", 6}}, "dpi_index", {}},
        // The DPI view's sorting may select a stage beyond the count: that goes out.
        SettingsCase{"stage_beyond_the_count", {{"dpi_count", 4}, {"dpi_index", 5}}, nullptr, {{"dpi_index", 5}}},
        SettingsCase{"dpi_65535", {{"dpi1_value", 65535}}, "dpi1_value", {}},
        SettingsCase{"dpi_above_the_model", {{"dpi2_value", 12001}}, "dpi2_value", {}},
        SettingsCase{"dpi_below_the_model", {{"dpi3_value", 50}}, "dpi3_value", {}},
        SettingsCase{"dpi_0", {{"dpi1_value", 0}}, "dpi1_value", {}},
        SettingsCase{"model_ends",
                     {{"dpi1_value", 200}, {"dpi2_value", 12000}},
                     nullptr,
                     {{"dpi1_value", 200}, {"dpi2_value", 12000}}},
        // Stages beyond the count are not used: one outside the range keeps what the mouse holds.
        SettingsCase{"unused_stage", {{"dpi_count", 3}, {"dpi5_value", 50}}, nullptr, {{"dpi5_value", 6400}}},
        SettingsCase{"scroll_2", {{"scroll_flag", 2}}, "scroll_flag", {}},
        SettingsCase{"wake_16", {{"wakeup_flag", 16}}, "wakeup_flag", {}},
        SettingsCase{"sleep_300", {{"sleep_light", 300}}, "sleep_light", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteGate, AMissingFieldKeepsWhatTheMouseHoldsNeverZero) {
  GateFixture f;
  ASSERT_TRUE(f.connect());
  // What the mouse held when it was read.
  MouseConfig partial = with(MouseConfig{}, {{"dpi_count", 3}});
  f.written(f.ctx->writeSettings(partial));
  EXPECT_EQ(wireValue(f.wire().back(), "report_rate"), 3);
  EXPECT_EQ(wireValue(f.wire().back(), "dpi1_value"), 800);
  // After a write: what the mouse holds now.
  f.written(f.ctx->writeSettings(with(modelDefaults(), {{"report_rate", 1}, {"dpi1_value", 1000}})));
  f.mouse->clearWireLog();
  f.written(f.ctx->writeSettings(partial));
  EXPECT_EQ(wireValue(f.wire().back(), "report_rate"), 1);
  EXPECT_EQ(wireValue(f.wire().back(), "dpi1_value"), 1000);
}

// What a raw write left in the mouse: a field not being changed goes back as it is while the
// mouse can take it, and as the model's default (named) where it cannot.
TEST(WriteGate, AHeldValueGoesBackOnlyWhereTheMouseCanTakeIt) {
  GateFixture f;
  auto firmware = f.mouse->firmware().settings();
  firmware.dpi_count = 0;
  firmware.report_rate = 9;
  firmware.dpi2_value = 150;  // below the model's range
  firmware.sleep_light = 7;
  f.mouse->firmware().setSettings(firmware);
  ASSERT_TRUE(f.connect());
  auto held = f.ctx->state().mouseConfigInfo;
  ASSERT_TRUE(held);
  ASSERT_EQ(held->report_rate, 9);
  held->sleep_light = 5;
  f.written(f.ctx->writeSettings(*held));
  ASSERT_EQ(f.wire().size(), 1u);
  EXPECT_EQ(wireValue(f.wire()[0], "report_rate"), 3);  // the model's default
  EXPECT_EQ(wireValue(f.wire()[0], "dpi2_value"), *modelDefaults().dpi2_value);
  EXPECT_EQ(f.mouse->firmware().settings().dpi_count, 6);
  EXPECT_EQ(f.mouse->firmware().settings().sleep_light, 5);

  // The gate names them; a held value the mouse can take is no repair, and a new value out
  // of range is still refused.
  const auto current = with(modelDefaults(), {{"dpi_count", 0}, {"report_rate", 9}, {"sleep_light", 7}});
  const auto gated =
      gateSettings(with(current, {{"sleep_light", 5}}), current, modelDefaults(), kModelLimits, OutOfRange::Refuse);
  EXPECT_EQ(gated.repaired, (std::vector<std::string>{"report_rate", "dpi_count"}));
  EXPECT_EQ(gated.value.dpi_count, modelDefaults().dpi_count);
  EXPECT_TRUE(gated.replaced.empty());
  EXPECT_THROW(
      gateSettings(with(current, {{"dpi1_value", 150}}), current, modelDefaults(), kModelLimits, OutOfRange::Refuse),
      WriteRefused);
  EXPECT_TRUE(gateSettings(modelDefaults(), modelDefaults(), modelDefaults(), kModelLimits, OutOfRange::Refuse)
                  .repaired.empty());
}

struct BindingCase {
  const char* name;
  int slot;
  std::array<std::int64_t, 4> binding;  // type, code1, code2, code3
  bool refused;
};

class BindingGate : public ::testing::TestWithParam<BindingCase> {};

TEST_P(BindingGate, OnlyTypesTheApplicationWritesAndTheLeftClickOnSlotZero) {
  const auto& c = GetParam();
  GateFixture f;
  ASSERT_TRUE(f.connect());
  std::vector<MouseKey> keys;
  for (int s = 0; s < kButtonCount; ++s) keys.push_back(MouseKey::make(s, 32, 1 << s, 0, 0));
  auto& k = keys[static_cast<std::size_t>(c.slot)];
  k.type = c.binding[0];
  k.code1 = c.binding[1];
  k.code2 = c.binding[2];
  k.code3 = c.binding[3];
  if (c.refused) {
    EXPECT_THROW(f.written(f.ctx->writeBindings(keys)), WriteRefused);
    EXPECT_TRUE(f.wire().empty());
    return;
  }
  f.written(f.ctx->writeBindings(keys));
  ASSERT_EQ(f.wire().size(), 1u);
  const auto at = static_cast<std::size_t>(8 + 4 * c.slot);
  const Bytes& frame = f.wire()[0];
  EXPECT_EQ((std::array<std::int64_t, 4>{frame.at(at), frame.at(at + 1), frame.at(at + 2), frame.at(at + 3)}),
            c.binding);
}

INSTANTIATE_TEST_SUITE_P(
    WriteGate, BindingGate,
    ::testing::Values(BindingCase{"left_click", 0, {32, 1, 0, 0}, false},
                      BindingCase{"left_as_nothing", 0, {0, 0, 0, 0}, true},
                      BindingCase{"left_as_a_key", 0, {16, 0, 4, 0}, true}, BindingCase{"key", 1, {16, 1, 6, 0}, false},
                      BindingCase{"multimedia", 2, {48, 0xE9, 0, 0}, false},
                      BindingCase{"macro", 3, {112, 2, 0, 3}, false}, BindingCase{"dpi_step", 4, {240, 1, 3, 0}, false},
                      BindingCase{"mouse_function", 1, {33, 56, 255, 0}, false},
                      BindingCase{"type_255", 1, {255, 0, 0, 0}, true}, BindingCase{"type_0", 2, {0, 0, 0, 0}, true},
                      BindingCase{"code_past_a_byte", 3, {16, 300, 4, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A model with fewer buttons, or another fixed one: the gate takes the catalogue's rule, and the
// frame still has the mouse's five button slots, those without a button at the firmware's
// factory binding.
TEST(WriteGate, TheModelsButtonsDecideWhatIsGatedAndTheFrameKeepsFiveSlots) {
  const auto key = [](int slot, int type, int code1) { return MouseKey::make(slot, type, code1, 0, 0); };
  const std::vector<MouseKey> four = {key(0, 32, 1), key(1, 16, 0), key(2, 33, 85), key(3, 48, 0xE9)};
  const ButtonRule fourButtons{4, 0, leftClickBinding()};
  EXPECT_EQ(gateBindings(four, {}, OutOfRange::Refuse, fourButtons).value, four);
  EXPECT_THROW(gateBindings({four.begin(), four.begin() + 3}, {}, OutOfRange::Refuse, fourButtons), WriteRefused);
  EXPECT_THROW(gateBindings(four, {}, OutOfRange::Refuse), WriteRefused) << "five buttons by default";

  const auto frame = writeBindingsFrame(four, 4);
  const auto slotAt = [&](int s) {
    const auto at = static_cast<std::size_t>(8 + 4 * s);
    return std::array<int, 4>{frame.at(at), frame.at(at + 1), frame.at(at + 2), frame.at(at + 3)};
  };
  EXPECT_EQ(slotAt(3), (std::array<int, 4>{48, 0xE9, 0, 0}));
  EXPECT_EQ(slotAt(4), (std::array<int, 4>{32, 16, 0, 0}));
  EXPECT_EQ(slotAt(5), (std::array<int, 4>{33, 85, 0, 0}));
  EXPECT_THROW(writeBindingsFrame(four, 5), std::invalid_argument);
  EXPECT_THROW(writeBindingsFrame(four, 6), std::invalid_argument);

  // The fixed button is the one the rule names, with its own binding; nothing else is pinned.
  const ButtonRule fixedSecond{4, 1, key(1, 16, 0)};
  auto changed = four;
  changed[0] = key(0, 16, 4);
  EXPECT_EQ(gateBindings(changed, {}, OutOfRange::Refuse, fixedSecond).value[0], changed[0]);
  changed[1] = key(1, 16, 5);
  try {
    gateBindings(changed, {}, OutOfRange::Refuse, fixedSecond);
    ADD_FAILURE() << "the fixed button changed";
  } catch (const WriteRefused& refused) {
    EXPECT_EQ(refused.field, "button 1");
    EXPECT_STREQ(refused.what(), "button 1 always keeps its own function");
  }
  const auto kept = gateBindings(changed, {}, OutOfRange::KeepFallback, fixedSecond);
  EXPECT_EQ(kept.value[1].code1, 0);
  EXPECT_EQ(kept.replaced, std::vector<std::string>{"button 1"});
}

// A stored or imported profile: what the mouse cannot take keeps the current value and is named.
TEST(WriteGate, AFileKeepsTheCurrentValueWhereItsOwnCannotBeTaken) {
  const auto current = with(modelDefaults(), {{"report_rate", 2}, {"dpi1_value", 900}});
  const auto gated = gateSettings(
      with(MouseConfig{},
           {{"report_rate", 9}, {"dpi1_value", 50000}, {"dpi2_value", 50}, {"dpi3_value", 0}, {"dpi4_value", 4000}}),
      current, modelDefaults(), kModelLimits, OutOfRange::KeepFallback);
  EXPECT_EQ(gated.value.report_rate, 2);
  EXPECT_EQ(gated.value.dpi1_value, 900);
  EXPECT_EQ(gated.value.dpi2_value, current.dpi2_value);
  EXPECT_EQ(gated.value.dpi3_value, current.dpi3_value);
  EXPECT_EQ(gated.value.dpi4_value, 4000);
  EXPECT_EQ(gated.value.sleep_light, current.sleep_light);  // missing: the current value
  EXPECT_EQ(gated.replaced, (std::vector<std::string>{"report_rate", "dpi1_value", "dpi2_value", "dpi3_value"}));

  std::vector<MouseKey> currentKeys;
  for (int s = 0; s < kButtonCount; ++s) currentKeys.push_back(MouseKey::make(s, 32, 1 << s, 0, 0));
  currentKeys[1] = MouseKey::make(1, 16, 0, 0x3E, 0);
  auto fromFile = currentKeys;
  fromFile[0] = MouseKey::make(0, 0, 0, 0, 0);
  fromFile[1] = MouseKey::make(1, 255, 0, 0, 0);
  fromFile[2] = MouseKey::make(2, 48, 0xE9, 0, 0);
  const auto keys = gateBindings(fromFile, currentKeys, OutOfRange::KeepFallback);
  EXPECT_EQ(keys.value[0].type, 32);
  EXPECT_EQ(keys.value[0].code1, 1);
  EXPECT_EQ(keys.value[1].type, 16);
  EXPECT_EQ(keys.value[1].code2, 0x3E);
  EXPECT_EQ(keys.value[2].code1, 0xE9);
  EXPECT_EQ(keys.replaced, (std::vector<std::string>{"button 0", "button 1"}));
}

}  // namespace
}  // namespace kt::device
