// The macro editor's and library's methods over a session: a whole create-record-save round,
// and the answers to requests that are malformed or out of place, which change nothing.
#include "session_fixture.h"

namespace kt::server::testing {
namespace {

using MacroMethods = SessionFixture;

json keyInput(const char* code, bool down, double time, bool repeat = false) {
  return {{"kind", "key"}, {"down", down}, {"repeat", repeat}, {"code", code}, {"key", ""}, {"time", time}};
}

json inputs(std::initializer_list<json> list) {
  json array = json::array();
  for (const auto& input : list) array.push_back(input);
  return {{"inputs", array}};
}

TEST_F(MacroMethods, CreatingRecordingAndSavingOverRpc) {
  connectedPage();
  EXPECT_EQ(call("macroLibrary.state")["result"]["macros"], json::array());
  EXPECT_TRUE(answeredNull(call("macroLibrary.openCreate")));
  EXPECT_EQ(call("macroLibrary.checkName", {{"name", "Fire"}})["result"], (json{{"taken", false}}));
  EXPECT_TRUE(answeredNull(call("macroLibrary.nameMacro", {{"name", "Fire"}})));
  EXPECT_TRUE(answeredNull(call("macroLibrary.chooseMode", {{"mode", 2}})));
  EXPECT_TRUE(answeredNull(call("macroEditor.startRecording", {{"time", 0}})));
  EXPECT_EQ(call("macroEditor.record", inputs({keyInput("KeyA", true, 5)}))["result"], (json{{"recorded", 1}}));
  // A burst in one call; the held key's repeat is not recorded.
  EXPECT_EQ(call("macroEditor.record", inputs({keyInput("KeyA", true, 6, true), keyInput("KeyA", false, 9),
                                               keyInput("KeyB", true, 12)}))["result"],
            (json{{"recorded", 2}}));
  call("macroEditor.stopRecording");
  auto recorded = call("macroEditor.state")["result"]["events"];
  ASSERT_EQ(recorded.size(), 5u);
  EXPECT_EQ(recorded[0]["label"], "A");
  EXPECT_EQ(recorded[1]["delay"], 50);
  EXPECT_EQ(recorded[2]["action"], "keyup");
  EXPECT_EQ(recorded[4]["label"], "B");

  EXPECT_EQ(call("macroLibrary.save")["result"], (json{{"saved", true}}));
  // The upload's end is waited for: a slow machine (or Wine) takes longer than a fixed pause.
  sim.runUntil([&] { return call("macroLibrary.state")["result"]["upload"].is_null(); });
  EXPECT_TRUE(call("macroLibrary.state")["result"]["upload"].is_null());
  EXPECT_EQ(call("macroLibrary.state")["result"]["macros"], (json::parse(R"([{"name":"Fire","type":2,"mend":null}])")));
  // The library's changes reached the page as its own event.
  bool announced = false;
  for (const auto& change : events("macroLibrary.changed")) announced = announced || change.contains("macros");
  EXPECT_TRUE(announced);
}

TEST_F(MacroMethods, BadRequestsAreAnsweredAndChangeNothing) {
  connectedPage();
  call("macroLibrary.openCreate");
  call("macroLibrary.nameMacro", {{"name", "m"}});
  call("macroLibrary.chooseMode", {{"mode", 0}});
  auto id = call("macroEditor.insert", {{"id", "nope"}, {"where", "after"}, {"kind", "key"}});
  EXPECT_EQ(id["error"]["code"], RpcErrorCode::InvalidParams);

  const auto before = call("macroEditor.state")["result"];
  struct Case {
    const char* method;
    json params;
    int code;
  };
  const std::vector<Case> cases = {
      {"macroEditor.setType", {{"mode", 1}}, RpcErrorCode::InvalidParams},
      {"macroEditor.setType", {{"mode", "2"}}, RpcErrorCode::InvalidParams},
      {"macroEditor.setMouseButton", {{"id", "x"}, {"button", 5}}, RpcErrorCode::InvalidParams},
      {"macroEditor.setDelay", {{"id", "x"}, {"text", std::string(300, '1')}}, RpcErrorCode::InvalidParams},
      {"macroEditor.record", inputs({{{"kind", "pen"}, {"down", true}, {"time", 1}}}), RpcErrorCode::InvalidParams},
      {"macroEditor.record", inputs({{{"kind", "mouse"}, {"down", true}, {"button", 9}, {"time", 1}}}),
       RpcErrorCode::InvalidParams},
      {"macroEditor.record", {{"inputs", json::array()}}, RpcErrorCode::InvalidParams},
      {"macroEditor.record", keyInput("KeyA", true, 1), RpcErrorCode::InvalidParams},
      {"macroEditor.startRecording", {{"time", "now"}}, RpcErrorCode::InvalidParams},
      {"macroEditor.stopRecording", {{"extra", 1}}, RpcErrorCode::InvalidParams},
      {"macroLibrary.assign", {{"position", 0}}, RpcErrorCode::InvalidParams},  // no macro there
      {"macroLibrary.openEdit", {{"position", -1}}, RpcErrorCode::InvalidParams},
      {"macroLibrary.rename", {{"name", "123456789012345678901"}}, RpcErrorCode::InvalidParams},
      // Out of place: a dialog is already open, the macro already named.
      {"macroLibrary.openCreate", json::object(), RpcErrorCode::InvalidRequest},
      {"macroLibrary.nameMacro", {{"name", "again"}}, RpcErrorCode::InvalidRequest},
      {"macroLibrary.deleteMacro", {{"position", 0}}, RpcErrorCode::InvalidRequest},
  };
  for (const auto& c : cases) {
    auto answer = call(c.method, c.params);
    ASSERT_TRUE(answer.contains("error")) << c.method << " " << c.params.dump();
    EXPECT_EQ(answer["error"]["code"], c.code) << c.method << " " << c.params.dump();
  }
  EXPECT_EQ(call("macroEditor.state")["result"], before);
  auto dialog = call("macroLibrary.state")["result"]["dialog"];
  EXPECT_EQ(dialog["name"], "m");
  EXPECT_EQ(dialog["step"], "editing");

  // While recording, one unreadable input refuses the whole call: the good one before it is
  // not recorded either. The dialog's own buttons are out of place.
  call("macroEditor.startRecording", {{"time", 0}});
  auto mixed =
      call("macroEditor.record", inputs({keyInput("KeyA", true, 1), {{"kind", "key"}, {"down", true}, {"time", 2}}}));
  EXPECT_EQ(mixed["error"]["code"], RpcErrorCode::InvalidParams);
  EXPECT_EQ(call("macroEditor.state")["result"]["events"], json::array());
  EXPECT_EQ(call("macroLibrary.save")["error"]["code"], RpcErrorCode::InvalidRequest);
  EXPECT_EQ(call("macroEditor.setStandardDelayOn", {{"on", false}})["error"]["code"], RpcErrorCode::InvalidRequest);
  call("macroEditor.stopRecording");
  EXPECT_EQ(call("macroLibrary.state")["result"]["macros"], json::array());
}

}  // namespace
}  // namespace kt::server::testing
