// Sessions and the views' RPC methods against the simulated mouse, without sockets: what a
// page receives after each call.
#include "server/session.h"

#include <gtest/gtest.h>

#include "server/rpc_page.h"
#include "session_fixture.h"

namespace kt::server {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::SessionFixture;

// A view model of a later area, as another engineer would add one.
class Probe : public views::ViewModel {
 public:
  // The name given to the base becomes the event's prefix: changes of this model go out as
  // "probe.changed".
  explicit Probe(views::DevicePage& page) : ViewModel(page.io(), "probe") {}
  std::set<std::string> fields() const override { return {"value"}; }
  views::Json toJson(const std::set<std::string>&) const override { return {{"value", value}}; }
  // The value is stored before the change is reported, so toJson finds the new one whenever it is
  // asked.
  void set(int v) {
    value = v;
    changed("value");
  }
  int value = 0;
};

// With no page opened, requests about the device page are answered with NoDevicePage.
TEST_F(SessionFixture, DevicePageMethodsNeedAnOpenPage) {
  for (const char* method : {"ctx.state", "frame.state", "ctx.getBatteryAndWired", "settings.state"}) {
    // A name missing from the table would be answered as an unknown method, so it is passed over
    // here.
    if (!router.has(method)) continue;
    EXPECT_EQ(call(method)["error"]["code"], RpcErrorCode::NoDevicePage) << method;
  }
  // The tab is one that is accepted once a page is open, so the refusal can only come from the
  // missing page.
  EXPECT_EQ(call("ctx.setCurrentTab", {{"tab", "mousedpi"}})["error"]["code"], RpcErrorCode::NoDevicePage);
}

// frame.open itself succeeds even though the mouse cannot be opened. The denial shows in
// frame.state after the drain, and from then on the views' requests are refused.
TEST_F(SessionFixture, APageWhoseMouseCannotBeOpenedRefusesEveryViewRequest) {
  auto mouse = sim.plug();
  // Set before the page is opened, so that its first attempt to open the mouse already fails.
  mouse->accessDenied = true;
  grantAll();
  ASSERT_TRUE(call("frame.open", {{"productName", "KT508WX"}}).contains("result"));
  ASSERT_TRUE(sim.drain());
  const auto frame = call("frame.state")["result"];
  ASSERT_TRUE(frame["accessDenied"].is_object()) << frame.dump();
  // Reads, writes and resets from several areas, with params given where a method takes them.
  const std::pair<const char*, json> requests[] = {
      {"dpi.commit", {{"value", 900}}},
      {"perf.setReportRate", {{"value", 1}}},
      {"dpi.state", json::object()},
      {"ctx.state", json::object()},
      {"settings.restoreFactorySettings", json::object()},
      {"keys.resetAllMouseKeys", json::object()},
      {"profile.switchProfile", {{"position", 0}}},
  };
  for (const auto& [method, params] : requests) {
    SCOPED_TRACE(method);
    const auto answer = call(method, params);
    ASSERT_TRUE(answer.contains("error")) << answer.dump();
    EXPECT_EQ(answer["error"]["code"], RpcErrorCode::NotConnected);
    // The text is checked along with the code, so that the answer tells a denied mouse from one
    // that is simply not connected.
    EXPECT_NE(answer["error"]["message"].get<std::string>().find("may not open"), std::string::npos);
  }
  // Drained first, so that a frame still waiting to go out would show in the log.
  ASSERT_TRUE(sim.drain());
  EXPECT_TRUE(mouse->wireLog().empty()) << "no frame went out";
  EXPECT_FALSE(store.get("kx_mouse_profiles_KT508WX").has_value()) << "nothing was stored as the mouse's";
}

// Follows one page from the opening answer through the connection to a single change made by the
// page.
TEST_F(SessionFixture, FrameOpenAnswersTheWholeContextThenOnlyWhatChanged) {
  sim.plug();
  grantAll();
  auto answer = call("frame.open", {{"productName", "KT508WX"}});
  ASSERT_TRUE(answer.contains("result")) << answer.dump();
  auto ctx = answer["result"]["ctx"];
  i18n::Translator translator;
  // A newly created context serves as the list of expected fields, so a field added to the context
  // is covered without editing this test. Equal sizes plus every name present means the same set
  // of names.
  const json fresh = context::DeviceContext::create(sim.link, store, translator)->toJson();
  ASSERT_EQ(ctx.size(), fresh.size()) << "every field of the context";
  for (const auto& [name, value] : fresh.items()) EXPECT_TRUE(ctx.contains(name)) << name;
  EXPECT_EQ(ctx["currentTab"], "home");
  // This is the state before the connection has finished: still connecting, and under another
  // display name than the one frame.state gives after the drain.
  EXPECT_EQ(answer["result"]["frame"], (json{{"accessDenied", nullptr},
                                             {"battery", nullptr},
                                             {"connecting", true},
                                             {"displayName", "R4 A"},
                                             {"productName", "KT508WX"},
                                             {"waitingToLeave", false}}))
      << "no battery before the mouse reports one";

  ASSERT_TRUE(sim.drain());
  bool sawConnected = false;
  // Each event must be smaller than the whole context. A change without deviceStatus reads as
  // false and does not count as the connection.
  for (const auto& change : events("ctx.changed")) {
    EXPECT_LT(change.size(), fresh.size()) << "changes are partial";
    if (change.value("deviceStatus", false)) sawConnected = true;
  }
  EXPECT_TRUE(sawConnected);
  auto frames = events("frame.changed");
  ASSERT_FALSE(frames.empty());
  // The default is true, so a last event that lacks the field fails instead of passing for
  // connected.
  EXPECT_EQ(frames.back().value("connecting", true), false);
  EXPECT_EQ(call("frame.state")["result"]["displayName"], "KT508WX");

  sent.clear();
  EXPECT_TRUE(answeredNull(call("ctx.setCurrentTab", {{"tab", "mousedpi"}})));
  ASSERT_TRUE(sim.drain());
  // Compared as a whole list: exactly one event, holding just the one field.
  EXPECT_EQ(events("ctx.changed"), (std::vector<json>{{{"currentTab", "mousedpi"}}}));
  EXPECT_EQ(call("ctx.state")["result"]["currentTab"], "mousedpi");
}

// The page is opened first, or the answers would be NoDevicePage and say nothing about the
// argument.
TEST_F(SessionFixture, CurrentTabTakesOnlyTheFourTabs) {
  call("frame.open", {{"productName", ""}});
  // Covers a refused name, wrong letter case, a number, a missing field, positional params and
  // null. "home" is the tab a page starts with, yet it is refused as an argument.
  for (const json& params : {json{{"tab", "home"}}, json{{"tab", "MouseDpi"}}, json{{"tab", 3}}, json::object(),
                             json::array({"mousedpi"}), json{{"tab", nullptr}}}) {
    EXPECT_EQ(call("ctx.setCurrentTab", params)["error"]["code"], RpcErrorCode::InvalidParams) << params.dump();
  }
  // None of the refused calls moved the tab.
  EXPECT_EQ(call("ctx.state")["result"]["currentTab"], "home");
  for (const json& params : {json{{"productName", 5}}, json::array({"KT508WX"})}) {
    EXPECT_EQ(call("frame.open", params)["error"]["code"], RpcErrorCode::InvalidParams) << params.dump();
  }
}

// Two changes made before the queue runs go out as one event with the last value: 7 is never seen,
// only 8. A model can therefore report each change as it happens without flooding the page.
TEST_F(SessionFixture, ViewModelsOfThePageSendTheirChangesUnderTheirArea) {
  call("frame.open", {{"productName", ""}});
  // Asking the page for the type is all it takes here: the model is wired to the session without
  // being registered in the test. Clearing `sent` afterwards leaves only the changes made below.
  auto& probe = devicePage(*session).view<Probe>();
  sent.clear();
  probe.set(7);
  probe.set(8);
  ASSERT_TRUE(sim.drain());
  EXPECT_EQ(events("probe.changed"), (std::vector<json>{{{"value", 8}}}));
}

// The method answers its caller and also writes a console line, which arrives as an event of its
// own.
TEST_F(SessionFixture, ThePagesOwnConsoleLinesReachIt) {
  connectedPage();
  sent.clear();
  auto answer = call("ctx.getBatteryAndWired");
  EXPECT_EQ(answer["result"]["wired"], 1);
  auto lines = events("console");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["level"], "info");
  // Only the start of the line is compared, so the fields printed after the brace may change
  // freely.
  EXPECT_EQ(lines[0]["text"].get<std::string>().rfind("getBatteryAndWired {", 0), 0u);
}

// The page belongs to the first mouse, while the one unplugged is a second, a receiver. The page
// is still told to leave, exactly once, and its context no longer counts as connected.
TEST_F(SessionFixture, ARemovedDeviceSendsThePageBack) {
  sim.plug();
  grantAll();
  call("frame.open", {{"productName", "KT508WX"}});
  ASSERT_TRUE(sim.drain());
  sent.clear();
  // Any granted device going counts.
  auto second = sim.plug(sim::SimModel::Receiver);
  grantAll();
  ASSERT_TRUE(sim.drain());
  sim.unplug(second);
  ASSERT_TRUE(sim.drain());
  EXPECT_EQ(events("frame.leave").size(), 1u);
  EXPECT_EQ(call("ctx.state")["result"]["deviceStatus"], false);
}

// Goes through adding a mouse from the home screen: addDevice makes the server send chooser.open,
// and the page answers it with chooser.choose under the same request id.
TEST_F(SessionFixture, HomeAndChooserOverRpc) {
  kt::testing::HeldClock clock;
  sim.plug();
  EXPECT_EQ(call("home.addDevice")["error"]["code"], RpcErrorCode::InvalidRequest) << "home.state opens the page first";
  // The mouse is plugged in but not granted, so the list starts empty.
  auto state = call("home.state");
  EXPECT_EQ(state["result"]["devices"], json::array());
  ASSERT_TRUE(sim.advance(400ms));  // past the home screen's delayed refresh
  // Neither opening the home screen nor its refresh may bring up the chooser; that takes
  // addDevice.
  EXPECT_TRUE(events("chooser.open").empty());

  EXPECT_TRUE(answeredNull(call("home.addDevice")));
  ASSERT_TRUE(sim.drain());
  auto offers = events("chooser.open");
  ASSERT_EQ(offers.size(), 1u);
  // The id comes from the event and is not assumed, since the answer is matched against it.
  const int requestId = offers[0]["requestId"];
  EXPECT_EQ(call("home.addDevice")["error"]["code"], RpcErrorCode::InvalidRequest) << "one request at a time";
  // In order: no keys, keys that are no array, a key that is a number, an id that is a string, the
  // id of another request, and a key that was never offered. A refusal must leave the request
  // open, or the valid choice below would fail.
  for (const json& params :
       {json{{"requestId", requestId}}, json{{"requestId", requestId}, {"keys", "d1"}},
        json{{"requestId", requestId}, {"keys", {1}}}, json{{"requestId", "1"}, {"keys", {"d1"}}},
        json{{"requestId", requestId + 1}, {"keys", {"d1"}}}, json{{"requestId", requestId}, {"keys", {"d9"}}}}) {
    EXPECT_EQ(call("chooser.choose", params)["error"]["code"], RpcErrorCode::InvalidParams) << params.dump();
  }
  sent.clear();
  EXPECT_TRUE(call("chooser.choose", {{"requestId", requestId}, {"keys", {"d1"}}}).contains("result"));
  ASSERT_TRUE(sim.drain());
  // The page learns of the new device through an event; the two state calls then confirm one
  // device and a home screen that is no longer busy.
  auto changes = events("home.changed");
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(call("home.state")["result"]["devices"].size(), 1u);
  EXPECT_EQ(call("home.state")["result"]["busy"], false);
}

// The session is detached while a chooser is still waiting for its answer, the state in which a
// closing page leaves the most behind.
TEST_F(SessionFixture, AClosedSocketRefusesTheOpenRequestAndDropsThePage) {
  kt::testing::HeldClock clock;
  sim.plug();
  call("home.state");
  call("home.addDevice");
  ASSERT_TRUE(sim.drain());
  ASSERT_EQ(events("chooser.open").size(), 1u);
  session->detach();
  // Detaching drops the home page and takes the session off the context's list, although the
  // Session object still exists.
  EXPECT_EQ(session->home(), nullptr);
  EXPECT_TRUE(context.sessions().empty());
  sent.clear();
  // Moves past the home screen's delayed refresh, which must not send anything to a detached
  // session.
  ASSERT_TRUE(sim.advance(400ms));
  EXPECT_TRUE(sent.empty());
  // The pending request has ended, so a later one is not blocked by a page that is gone.
  EXPECT_FALSE(sim.hid.userActionUnderWay());
  // The object is destroyed before the last drain, so work still queued has to finish without the
  // session.
  session.reset();
  ASSERT_TRUE(sim.drain());
}

// Opening either page drops the other one, in both directions. A pointer from home() or
// devicePage() must therefore not be kept across a call that opens a page.
TEST_F(SessionFixture, OnePageStateAtATime) {
  call("home.state");
  ASSERT_NE(session->home(), nullptr);
  call("frame.open", {{"productName", ""}});
  EXPECT_EQ(session->home(), nullptr);
  ASSERT_NE(session->devicePage(), nullptr);
  call("home.state");
  EXPECT_EQ(session->devicePage(), nullptr);
}

// The performance view's methods take what the settings' description offers under the
// model file (its four report rates), and refuse anything else before a frame goes out.
TEST_F(SessionFixture, PerfMethodsTakeOnlyTheDescribedChoices) {
  auto mouse = sim.plug();
  grantAll();
  ASSERT_TRUE(call("frame.open", {{"productName", "KT508WX"}}).contains("result"));
  // frame.open answers before the mouse's settings have been read, so the test waits for them
  // before it sends any values.
  ASSERT_TRUE(sim.runUntil([&] { return session->devicePage()->ctx().state().mouseConfigInfo.has_value(); }));
  struct Case {
    const char* method;
    const char* param;
    int value;
    const char* refusal;  // nullptr: taken
  };
  // Values stand on both sides of a limit where it matters: report rate 3 is taken and 4 refused,
  // sleep 100 is taken and 101 refused. The refusal text names the choices, so it changes along
  // with the description.
  const Case cases[] = {
      {"perf.setScrollDirection", "value", 1, nullptr}, {"perf.setScrollDirection", "value", 2, "must be 0 or 1"},
      {"perf.setWakeUp", "value", 0, nullptr},          {"perf.setWakeUp", "value", -1, "must be 0 or 1"},
      {"perf.setReportRate", "value", 3, nullptr},      {"perf.setReportRate", "value", 4, "must be 0, 1, 2 or 3"},
      {"perf.releaseSleep", "minutes", 100, nullptr},   {"perf.releaseSleep", "minutes", 101, "must be 0 to 100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.value));
    // Cleared for each case, so that an empty log speaks of this call and not of an accepted one
    // before it.
    mouse->clearWireLog();
    const auto answer = call(c.method, {{c.param, c.value}});
    // Runs queued work before the log is read; a frame sent in spite of the refusal would
    // otherwise be missed.
    ASSERT_TRUE(sim.drain());
    if (!c.refusal) {
      EXPECT_TRUE(answeredNull(answer)) << answer.dump();
      continue;
    }
    EXPECT_EQ(answer["error"]["code"], RpcErrorCode::InvalidParams);
    EXPECT_NE(answer["error"]["message"].get<std::string>().find(c.refusal), std::string::npos) << answer.dump();
    EXPECT_TRUE(mouse->wireLog().empty());
  }
}

// A page's api.* writes pass the same gate as the views: a value the mouse cannot take is
// refused with invalid params, named, and nothing reaches the wire.
TEST_F(SessionFixture, ApiWritesTheMouseCannotTakeAreRefusedAndNamed) {
  auto mouse = sim.plug();
  grantAll();
  ASSERT_TRUE(call("frame.open", {{"productName", "KT508WX"}}).contains("result"));
  ASSERT_TRUE(sim.runUntil([&] { return session->devicePage()->ctx().state().mouseConfigInfo.has_value(); }));
  // The cases start from what the mouse itself reported and alter one field, so a refusal can only
  // be due to that field.
  const auto config = call("api.getMouseConfigInfo")["result"];
  ASSERT_TRUE(config.is_object());
  const auto keys = call("api.getMouseKeys")["result"];
  ASSERT_TRUE(keys.is_array());
  struct Case {
    const char* method;
    const char* param;
    json value;
    const char* named;
  };
  // Works on a copy, so the changes of one case do not leak into the next. keysWith does the same
  // for one button's field.
  auto configWith = [&](const char* field, json value) {
    auto c = config;
    c[field] = std::move(value);
    return c;
  };
  auto keysWith = [&](std::size_t slot, const char* field, json value) {
    auto k = keys;
    k[slot][field] = std::move(value);
    return k;
  };
  // Buttons are counted from 0 in the messages, macros and their events from 1: the second action
  // of the first macro is "macro 1, event 2". Cut to 16 bits, a delay of 70000 would become 70000
  // - 65536 = 4464, a pause that looks valid, so it has to be refused.
  const Case cases[] = {
      {"api.setMouseConfigData", "config", configWith("report_rate", 201), "report_rate"},
      {"api.setMouseConfigData", "config", configWith("dpi_count", 0), "dpi_count"},
      {"api.setMouseConfigData", "config", configWith("dpi1_value", 65535), "dpi1_value"},
      {"api.setMouseKeys", "keys", keysWith(0, "code1", 2), "button 0"},
      {"api.setMouseKeys", "keys", keysWith(1, "type", 255), "button 1"},
      // A pause is never sent modulo 65536.
      {"api.setMacro", "macros",
       json::parse(R"([{"name":"slow","type":0,"actions":[{"type":1,"webCode":"KeyA","action":"keydown"},)"
                   R"({"type":2,"delay":70000}]}])"),
       "macro 1 (\"slow\"), event 2: the delay 70000"},
      {"api.setMacro", "macros", json::parse(R"([{"name":"m","actions":[{"type":2,"delay":-5}]}])"), "the delay -5"},
  };
  for (const auto& c : cases) {
    mouse->clearWireLog();
    auto answer = call(c.method, {{c.param, c.value}});
    EXPECT_EQ(answer["error"]["code"], RpcErrorCode::InvalidParams) << c.named;
    // The message must name the field, button or event, so the page can tell which part of a large
    // config was refused.
    EXPECT_NE(answer["error"]["message"].get<std::string>().find(c.named), std::string::npos) << answer.dump();
    EXPECT_TRUE(mouse->wireLog().empty()) << c.named;
  }
  mouse->clearWireLog();
  // The counterpart to the refusals: the same config with an allowed rate is taken and goes out as
  // exactly one frame.
  EXPECT_TRUE(answeredNull(call("api.setMouseConfigData", {{"config", configWith("report_rate", 1)}})));
  EXPECT_EQ(mouse->wireLog().size(), 1u);
}

// No answer is never success: each api.* write to a mouse that answers nothing went out and
// answers an error naming the operation, not null.
TEST_F(SessionFixture, ApiWritesTheMouseDoesNotAnswerAnswerAnError) {
  auto mouse = sim.plug();
  grantAll();
  ASSERT_TRUE(call("frame.open", {{"productName", "KT508WX"}}).contains("result"));
  ASSERT_TRUE(sim.runUntil([&] { return session->devicePage()->ctx().state().mouseConfigInfo.has_value(); }));
  // Config and keys are read while the mouse still answers; after it falls silent these calls
  // could not supply them.
  const auto config = call("api.getMouseConfigInfo")["result"];
  const auto keys = call("api.getMouseKeys")["result"];
  ASSERT_TRUE(config.is_object() && keys.is_array());
  // A key pressed and released again, so the macro passes the checks and the failure comes from
  // the silence alone.
  const json macros = json::parse(R"([{"name":"m","type":0,"actions":[
      {"type":1,"webCode":"KeyA","action":"keydown"},{"type":1,"webCode":"KeyA","action":"keyup"}]}])");
  const std::pair<const char*, json> cases[] = {
      {"setMouseKeys", {{"keys", keys}}}, {"resetAllMouseKeys", json::object()},
      {"setLightMode", {{"mode", 1}}},    {"setMouseConfigData", {{"config", config}}},
      {"setMacro", {{"macros", macros}}}, {"setMacroData", {{"bytes", json::array({1, 2, 3})}}},
      {"resetMacroData", json::object()},
  };
  // Set only after the connection and the reads are done, so that just the writes below go
  // unanswered.
  mouse->silent = true;
  for (const auto& [operation, params] : cases) {
    mouse->clearWireLog();
    auto answer = call(std::string("api.") + operation, params);
    ASSERT_TRUE(answer.contains("error")) << operation << ": " << answer.dump();
    // InternalError and not InvalidParams: the request was fine and the operation failed.
    EXPECT_EQ(answer["error"]["code"], RpcErrorCode::InternalError) << operation;
    const auto message = answer["error"]["message"].get<std::string>();
    // The message starts with the operation's name without its "api." prefix.
    EXPECT_EQ(message.rfind(std::string(operation) + ": ", 0), 0u) << message;
    EXPECT_NE(message.find("did not answer"), std::string::npos) << message;
    // Frames in the log show that the write was really tried and not refused beforehand.
    EXPECT_FALSE(mouse->wireLog().empty()) << operation;
  }
}

}  // namespace
}  // namespace kt::server
