// The state descriptions: the page's types are written from them and match the file the pages
// import; records read what has their form and keep the rest; an undescribed name is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "records/model_parts.h"
#include "views/device_page.h"
#include "views/state_description.h"
#include "views/view_states.h"
#include "views_fixture.h"

namespace kt::views {
namespace {

TEST(ViewStates, ThePagesTypesAreTheDescribedOnes) {
  const std::string path = std::string(KT_SOURCE_DIR) + "/web/src/lib/view-states.ts";
  const std::string written = viewStatesTypeScript();
  // With the variable set, the file is rewritten before it is compared. The temporary stream
  // closes at the end of this statement, so the read below sees the complete text.
  if (std::getenv("KT_WRITE_VIEW_STATES")) std::ofstream(path, std::ios::binary) << written;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The comparison is byte for byte, hence the binary streams; a file that cannot be opened reads
  // as empty text and fails here.
  EXPECT_EQ(text.str(), written) << path
                                 << " differs from the view models' descriptions: run scripts/write-view-states";
  // Every view's state interface is there, with its nested records.
  for (const char* name : {"HomeState", "FrameState", "KeysState", "MacroEditorState", "MacroLibraryState", "DpiState",
                           "PerfState", "SettingsState", "ProfileState", "CalloutLayout", "BatteryShown",
                           "DeviceContextState", "MacroEditorStateChanges"})
    EXPECT_NE(written.find(std::string("export interface ") + name + " {"), std::string::npos) << name;
}

TEST(ViewStates, TypeScriptFollowsTheCppTypes) {
  TsTypes types;
  EXPECT_EQ(tsTypeOf<std::optional<std::vector<int>>>(types), "number[] | null");
  // The parentheses matter: without them the array would apply to null alone.
  EXPECT_EQ(tsTypeOf<std::vector<std::optional<std::string>>>(types), "(string | null)[]");
  EXPECT_EQ(tsTypeOf<std::vector<device::DpiStage>>(types), "DpiStage[]");
  // Asking for the type name of a record also adds its interface to types, fields included.
  EXPECT_NE(types.text().find("  dpiValue: number;\n"), std::string::npos) << types.text();
}

// The result is false as soon as a value present has the wrong form, while a missing key does not
// count against it. With only max 8000 given, min stays 100 and the read still counts as whole.
TEST(Records, ReadWhatHasTheirFormAndKeepTheRest) {
  struct Case {
    const char* json;
    bool readWhole;
    int min, max;
    std::vector<int> marks;
  };
  const Case cases[] = {
      {R"({"min":200,"max":8000,"sliderMarks":[200,1000]})", true, 200, 8000, {200, 1000}},
      {R"({"max":8000})", true, 100, 8000, {}},                      // missing: kept
      {R"({"min":"200","max":8000.5})", false, 100, 900, {}},        // a text, a fraction: kept
      {R"({"min":1e12})", false, 100, 900, {}},                      // past what an int holds
      {R"({"sliderMarks":[1,"x",3]})", false, 100, 900, {1, 0, 3}},  // a bad item is a blank one
      {R"([1,2])", false, 100, 900, {}},
  };
  for (const auto& c : cases) {
    // The starting 100 and 900 differ from the values in the JSON, which tells a kept field from
    // one that was read.
    device::DpiInfo info{100, 900, 6, 1, {}};
    EXPECT_EQ(kt::readRecordJson(OrderedJson::parse(c.json), info), c.readWhole) << c.json;
    EXPECT_EQ(info.min, c.min) << c.json;
    EXPECT_EQ(info.max, c.max) << c.json;
    EXPECT_EQ(info.sliderMarks, c.marks) << c.json;
  }
  device::KeyLayout layout;
  kt::readRecordJson(OrderedJson::parse(R"({"keyRight":235,"keyTop":12})"), layout);
  const auto json = kt::recordJson(layout);
  EXPECT_EQ(json["keyRight"], 235);
  EXPECT_TRUE(json["keyLeft"].is_null());
  // The input names keyRight first, yet keyTop is written first: the output order comes from the
  // record, not from what was read.
  EXPECT_EQ(json.begin().key(), "keyTop");
}

class Described : public DescribedViewModel<Described> {
 public:
  explicit Described(DevicePage& page) : DescribedViewModel(page.io(), "described") {}
  // The static local is built once and shared by every instance, so it holds member pointers
  // rather than values.
  static const StateDescription<Described>& description() {
    static const auto d = StateDescription<Described>("DescribedState").field("a", &Described::a);
    return d;
  }
  // Passes an arbitrary name on to changed(), so the test can try one the description lacks.
  void announce(const std::string& name) { changed(name); }
  int a = 4;
};

TEST(ViewStates, OnlyDescribedFieldsAreAnnouncedAndSent) {
  PageFixture f;
  DevicePage page(f.io, f.link, f.store, f.translator, f.sink);
  auto& view = page.view<Described>();
  EXPECT_EQ(view.snapshot(), (Json{{"a", 4}}));
  EXPECT_NO_THROW(view.announce("a"));
  // The refusal comes from the call itself, before the loop runs, so no drain is needed to see it.
  EXPECT_THROW(view.announce("b"), std::logic_error);
}

}  // namespace
}  // namespace kt::views
