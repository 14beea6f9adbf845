// The settings' description drives the frame encoder, the decoder and the write gate alike.
// The simulated mouse decodes the frames at its own positions, so a row whose byte, encoding
// or range is wrong shows here.
#include <gtest/gtest.h>

#include "context/device_context.h"
#include "records/settings_description.h"
#include "sim_fixture.h"
#include "temp_dir.h"

namespace kt::device {
namespace {

struct Fixture : testing::SimFixture {
  testing::TempDir dir;
  context::KvStore kv{dir / "store.sqlite3"};
  i18n::Translator translator{"en_US"};
  std::shared_ptr<sim::SimMouse> mouse = plug();
  std::shared_ptr<context::DeviceContext> ctx = context::DeviceContext::create(link, kv, translator);

  Fixture() {
    grantAll();
    std::vector<HidFilter> filters{{0xFF01, 0x10}};
    EXPECT_TRUE(testing::runCoroutine(io, ctx->connectMouse(filters, "KT508WX")));
    mouse->clearWireLog();
  }
};

// The written fields the mouse keeps, compared one by one (light_mode and dpi_flag are only read).
void expectSameWrittenFields(const MouseConfig& got, const MouseConfig& want, const std::string& where) {
  for (const auto& f : settingsFields()) {
    if (f.written) { EXPECT_EQ(got.*f.member, want.*f.member) << where << ": " << f.name; }
  }
}

TEST(SettingsDescription, EveryWrittenFieldReachesTheMouseAtItsByteAndReadsBackAndItsRangeIsTheGates) {
  for (const auto& field : settingsFields()) {
    if (!field.written) continue;
    SCOPED_TRACE(std::string(field.name));
    Fixture f;
    const auto held = *f.ctx->state().mouseConfigInfo;
    const auto range = rangeOf(field, f.ctx->settingsLimits());
    // An end of the range that is not what the mouse holds: a byte of the wrong row or
    // encoding would not carry it to the simulated mouse's own position.
    const std::int64_t value = held.*field.member == range.high ? range.low : range.high;
    auto wanted = held;
    wanted.*field.member = value;
    testing::runCoroutine(f.io, f.ctx->writeSettings(wanted)->wait());
    ASSERT_EQ(f.mouse->wireLog().size(), 1u);
    EXPECT_EQ(f.mouse->firmware().settings().*field.member, value);
    expectSameWrittenFields(f.mouse->firmware().settings(), wanted, "the simulated mouse");
    const auto read = testing::runCoroutine(f.io, f.ctx->connectedMouse()->getMouseConfigInfo());
    ASSERT_TRUE(read);
    expectSameWrittenFields(*read, wanted, "read back");

    // Past either end: refused by the one gate, naming the field and its range, with nothing sent.
    for (const auto outside : {range.low - 1, range.high + 1}) {
      f.mouse->clearWireLog();
      auto refused = held;
      refused.*field.member = outside;
      try {
        (void)f.ctx->writeSettings(refused);
        ADD_FAILURE() << outside << " went out";
      } catch (const WriteRefused& e) {
        EXPECT_EQ(e.field, field.name);
        EXPECT_EQ(e.value, std::to_string(outside));
        EXPECT_EQ(e.allowed, std::to_string(range.low) + "-" + std::to_string(range.high));
      }
      EXPECT_TRUE(f.mouse->wireLog().empty());
    }
  }
}

// The ranges that come from the model file are its own: its DPI range and one index per rate.
TEST(SettingsDescription, TheModelFileSetsTheDpiRangeAndTheReportRates) {
  Fixture f;
  const auto limits = f.ctx->settingsLimits();
  EXPECT_EQ(limits.dpiMin, 200);
  EXPECT_EQ(limits.dpiMax, 12000);
  EXPECT_EQ(limits.reportRates, (std::vector<int>{125, 250, 500, 1000}));
  const auto& rate = *settingsField("report_rate");
  EXPECT_EQ(choicesOf(rate, limits),
            (std::vector<OfferedChoice>{{0, "125", ""}, {1, "250", ""}, {2, "500", ""}, {3, "1000", ""}}));
  // A model listing two rates offers two indexes, and the gate takes no more.
  const SettingsLimits two{200, 12000, {500, 1000}};
  EXPECT_EQ(rangeOf(rate, two).high, 1);
  auto config = builtinMouseConfig();
  config.report_rate = 2;
  EXPECT_THROW(gateSettings(config, builtinMouseConfig(), builtinMouseConfig(), two, OutOfRange::Refuse), WriteRefused);
  // A model without rates: the wire's four indexes, and no words to offer.
  EXPECT_EQ(rangeOf(rate, SettingsLimits{}).high, 3);
  EXPECT_TRUE(choicesOf(rate, SettingsLimits{}).empty());
}

}  // namespace
}  // namespace kt::device
