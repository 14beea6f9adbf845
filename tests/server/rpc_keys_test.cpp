// The button assignment view's methods over a session: the view follows the page's context,
// assignments reach the mouse, and every malformed request is refused without a change.
#include <gtest/gtest.h>

#include "protocol/mouse_frames.h"
#include "protocol/mouse_protocol.h"
#include "server/rpc_page.h"
#include "session_fixture.h"

namespace kt::server {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::SessionFixture;

struct KeysFixture : SessionFixture {
  std::shared_ptr<sim::SimMouse> mouse;

  void SetUp() override {
    mouse = sim.plug();
    grantAll();
    ASSERT_TRUE(call("frame.open", {{"productName", "KT508WX"}}).contains("result"));
    ASSERT_TRUE(sim.drain());
    ASSERT_TRUE(session->devicePage()->ctx().state().deviceStatus);
    ASSERT_TRUE(call("keys.state").contains("result"));
    mouse->clearWireLog();
    sent.clear();
  }

  std::vector<Bytes> bindingWrites() const {
    std::vector<Bytes> out;
    for (const auto& frame : mouse->wireLog())
      if (frame.at(0) == device::ReportId::Mouse && frame.at(1) == device::MouseCommand::WriteBindings)
        out.push_back(frame);
    return out;
  }
  std::vector<int> slot(const Bytes& frame, int s) const {
    std::vector<int> out;
    for (int i = 0; i < 4; ++i)
      out.push_back(frame.at(device::kFirstBindingByte + static_cast<std::size_t>(4 * s + i)));
    return out;
  }
  const std::vector<device::MouseKey>& bindings() { return session->devicePage()->ctx().state().mouseKeys; }
  std::vector<std::string> noticeTitles() const {
    std::vector<std::string> out;
    for (const auto& n : events("notice")) out.push_back(n["title"]);
    return out;
  }
};

// Where a row named `name` is in a palette of the state, as the page would send it.
json rowOf(const json& state, const std::string& palette, const std::string& name) {
  // keys.assignRow takes indices, and finding them by name keeps a test independent of the order
  // of groups and rows. The first match wins.
  for (const auto& p : state["palettes"]) {
    if (p["id"] != palette) continue;
    for (std::size_t g = 0; g < p["groups"].size(); ++g)
      for (std::size_t r = 0; r < p["groups"][g]["rows"].size(); ++r)
        if (p["groups"][g]["rows"][r]["name"] == name) return {{"palette", palette}, {"group", g}, {"row", r}};
  }
  // ADD_FAILURE marks the test as failed without returning, which a fatal assertion couldn't do in
  // a function that returns a value.
  ADD_FAILURE() << "no row " << name;
  return json::object();
}

using KeysWithoutPage = SessionFixture;

// Uses the plain session, where no frame.open was sent; reading the state and changing keys are
// both refused with the same code.
TEST_F(KeysWithoutPage, NeedAnOpenDevicePage) {
  EXPECT_EQ(call("keys.state")["error"]["code"], RpcErrorCode::NoDevicePage);
  EXPECT_EQ(call("keys.resetAllMouseKeys")["error"]["code"], RpcErrorCode::NoDevicePage);
}

TEST_F(KeysFixture, AClickedRowReachesTheMouseAndTheViewFollowsTheContext) {
  auto state = call("keys.state")["result"];
  ASSERT_EQ(state["callouts"].size(), 5u);
  EXPECT_EQ(state["allAtDefault"], true);

  EXPECT_TRUE(answeredNull(call("keys.setSelKeyIndex", {{"position", 1}})));
  auto answer = call("keys.assignRow", rowOf(state, "systemKey", "scrollUp"));
  EXPECT_EQ(answer["result"], true) << answer.dump();
  ASSERT_TRUE(sim.drain());

  auto writes = bindingWrites();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(slot(writes[0], 1), (std::vector<int>{33, 56, 1, 0}));
  // The session speaks the stored language, zh_CN on a first start.
  EXPECT_EQ(noticeTitles(), (std::vector<std::string>{"已设置：滚轮向上"}));
  // The binding changed in the context; the view hears of it from there.
  json callouts, allAtDefault;
  for (const auto& change : events("keys.changed")) {
    if (change.contains("callouts")) callouts = change["callouts"];
    if (change.contains("allAtDefault")) allAtDefault = change["allAtDefault"];
  }
  ASSERT_TRUE(callouts.is_array());
  EXPECT_EQ(callouts[1]["label"], "滚轮向上");
  EXPECT_EQ(allAtDefault, false);

  // Restoring it through the menu: the selection goes, the default comes back.
  mouse->clearWireLog();
  EXPECT_EQ(call("keys.resetSingleKey", {{"position", 1}})["result"], true);
  ASSERT_TRUE(sim.drain());
  EXPECT_EQ(session->devicePage()->ctx().state().selKeyIndex, -1);
  writes = bindingWrites();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(slot(writes[0], 1), (std::vector<int>{32, 2, 0, 0}));
}

TEST_F(KeysFixture, DropsTakeTheDragTextAndOnlyAFunctionChangesAnything) {
  EXPECT_TRUE(answeredNull(call("keys.setSelKeyIndex", {{"position", 2}})));
  const std::string f5 = R"({"type":16,"keyName":"F5","code1":0,"code2":62,"code3":0})";
  EXPECT_EQ(call("keys.dropOnCallout", {{"position", 3}, {"data", f5}})["result"], true);
  ASSERT_TRUE(sim.drain());
  EXPECT_EQ(session->devicePage()->ctx().state().selKeyIndex, 2);  // a drop leaves the selection
  ASSERT_EQ(bindingWrites().size(), 1u);
  EXPECT_EQ(slot(bindingWrites()[0], 3), (std::vector<int>{16, 0, 62, 0}));

  mouse->clearWireLog();
  sent.clear();
  const std::string padded =
      R"({"type":16,"keyName":"F5","code1":0,"code2":62,"code3":0)" + std::string(5000, ' ') + "}";
  for (const std::string& data : {std::string(""), std::string("text/plain from elsewhere"), padded})
    EXPECT_EQ(call("keys.dropOnCallout", {{"position", 4}, {"data", data}})["result"], false) << data.substr(0, 40);
  // The left button refuses with its notice.
  EXPECT_EQ(call("keys.dropOnCallout", {{"position", 0}, {"data", f5}})["result"], false);
  ASSERT_TRUE(sim.drain());
  EXPECT_TRUE(mouse->wireLog().empty());
  EXPECT_EQ(noticeTitles(), (std::vector<std::string>{"左键不容许修改"}));
}

// A pressed key finds its keyboard palette row by the keyboard event's code (the row of the
// key's code), whose click the page then sends; keys without a row find none.
TEST_F(KeysFixture, APressedKeyFindsItsKeyboardRow) {
  auto state = call("keys.state")["result"];
  struct Case {
    const char* webCode;
    const char* row;  // null: no row
  };
  for (const auto& c : {Case{"KeyA", "A"}, Case{"F5", "F5"}, Case{"Escape", "Esc"}, Case{"NumpadEnter", "Num Enter"},
                        Case{"ShiftRight", "Right Shift"}, Case{"Digit0", "0"}, Case{"Comma", "，"},
                        Case{"AudioVolumeMute", nullptr}, Case{"", nullptr}, Case{"keya", nullptr}}) {
    auto answer = call("keys.keyboardRowOf", {{"webCode", c.webCode}});
    ASSERT_TRUE(answer.contains("result")) << c.webCode;
    if (!c.row) {
      EXPECT_TRUE(answer["result"].is_null()) << c.webCode;
      continue;
    }
    auto expected = rowOf(state, "keyboardKey", c.row);
    EXPECT_EQ(answer["result"], (json{{"group", expected["group"]}, {"row", expected["row"]}})) << c.webCode;
  }
  EXPECT_TRUE(mouse->wireLog().empty());
}

TEST_F(KeysFixture, MalformedRequestsAreRefusedWithoutAChange) {
  const json f5 = json::parse(R"({"type":16,"keyName":"F5","code1":0,"code2":62,"code3":0})");
  // Nothing is selected yet: a palette click has no target.
  EXPECT_EQ(call("keys.assignRow", {{"palette", "keyboardKey"}, {"group", 0}, {"row", 0}})["error"]["code"],
            RpcErrorCode::InvalidParams);
  ASSERT_TRUE(answeredNull(call("keys.setSelKeyIndex", {{"position", 1}})));
  struct Case {
    const char* method;
    json params;
  };
  for (const auto& c : {
           Case{"keys.state", {{"x", 1}}},
           Case{"keys.setSelKeyIndex", {{"position", 5}}},
           Case{"keys.setSelKeyIndex", {{"position", -2}}},
           Case{"keys.setSelKeyIndex", {{"position", "1"}}},
           Case{"keys.setSelKeyIndex", json::object()},
           Case{"keys.assignRow", {{"palette", "nope"}, {"group", 0}, {"row", 0}}},
           Case{"keys.assignRow", {{"palette", 3}, {"group", 0}, {"row", 0}}},
           Case{"keys.assignRow", {{"palette", "systemKey"}, {"group", 99}, {"row", 0}}},
           Case{"keys.assignRow", {{"palette", "systemKey"}, {"group", 0}, {"row", 99}}},
           Case{"keys.assignRow", {{"palette", "systemKey"}, {"group", -1}, {"row", 0}}},
           Case{"keys.assignRow", {{"palette", "systemKey"}, {"group", 0.5}, {"row", 0}}},
           Case{"keys.assignRow", {{"palette", "systemKey"}, {"group", 0}}},
           Case{"keys.keyboardRowOf", json::object()},
           Case{"keys.keyboardRowOf", {{"webCode", 5}}},
           Case{"keys.keyboardRowOf", {{"webCode", std::string(65, 'K')}}},
           Case{"keys.dropOnCallout", {{"position", 9}, {"data", f5.dump()}}},
           Case{"keys.dropOnCallout", {{"position", 2}, {"data", f5}}},  // the drag's text, not an object
           Case{"keys.dropOnCallout", {{"position", 2}}},
           Case{"keys.resetSingleKey", {{"position", 7}}},
           Case{"keys.resetSingleKey", {{"position", -1}}},
           Case{"keys.resetSingleKey", json::object()},
           Case{"keys.resetAllMouseKeys", {{"all", true}}},
       }) {
    auto answer = call(c.method, c.params);
    EXPECT_EQ(answer["error"]["code"], RpcErrorCode::InvalidParams) << c.method << " " << c.params.dump();
  }
  ASSERT_TRUE(sim.drain());
  EXPECT_TRUE(mouse->wireLog().empty());
  EXPECT_TRUE(events("notice").empty());
  EXPECT_EQ(session->devicePage()->ctx().state().selKeyIndex, 1);
  EXPECT_EQ(bindings()[1].type, 32);
  EXPECT_EQ(bindings()[1].code1, 2);
}

TEST_F(KeysFixture, RestoreAllAnswersAfterTheResetAndClearsTheSelection) {
  ASSERT_TRUE(answeredNull(call("keys.setSelKeyIndex", {{"position", 4}})));
  const std::string f5 = R"({"type":16,"keyName":"F5","code1":0,"code2":62,"code3":0})";
  ASSERT_EQ(call("keys.dropOnCallout", {{"position", 4}, {"data", f5}})["result"], true);
  ASSERT_TRUE(sim.drain());
  mouse->clearWireLog();
  EXPECT_EQ(call("keys.resetAllMouseKeys")["result"], true);
  EXPECT_EQ(session->devicePage()->ctx().state().selKeyIndex, -1);
  EXPECT_EQ(bindings()[4].code1, 16);
  ASSERT_EQ(bindingWrites().size(), 1u);
  EXPECT_EQ(bindingWrites()[0], device::factoryBindingsFrame());
  EXPECT_EQ(call("keys.state")["result"]["allAtDefault"], true);
}

}  // namespace
}  // namespace kt::server
