/*
 * Prints mouse events as they come, or each battery level once. Both commands first ask a running
 * program for its JSON lines, and only without one start their own AppCore and watch, whose events
 * have the same form. Their own event loop runs until it is stopped: by a signal when watching, by
 * complete answers or a deadline for the battery.
 */
#include "shell/cli_watch_commands.h"

#include <algorithm>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <iostream>
#include <optional>

#include "shell/cli_commands.h"
#include "shell/service_socket.h"
#include "shell/sim_control_reader.h"
#include "views/service_events.h"

namespace kt::shell {

namespace {

using Json = views::ServiceEvents::Json;

// endl flushes, so a reader on a pipe gets each event at once.
void print(const Json& event, bool json) {
  std::cout << (json ? event.dump() : views::ServiceEvents::text(event)) << std::endl;
}

// A line of the running program: JSON, printed as it is or for people.
void relay(const std::string& line, bool json) {
  // Parsing without exceptions: a line that is not a JSON object is skipped and the watch goes on.
  auto event = Json::parse(line, nullptr, false);
  if (event.is_discarded() || !event.is_object()) return;
  print(event, json);
}

std::string batteryLine(const Json& event, bool json) {
  if (json)
    return Json{{"mouse", event["mouse"]},
                {"address", event["address"]},
                {"level", event["level"]},
                {"charging", event["charging"]}}
        .dump();
  return event["mouse"].get<std::string>() + " " + std::to_string(event["level"].get<int>()) + "%" +
         (event["charging"].get<bool>() ? " charging" : "");
}

}  // namespace

int runWatchCommand(const CoreOptions& options, bool json) {
  if (askRunningProgram("watch", [json](const std::string& line) { relay(line, json); })) return kExitOk;
  AppCore core(options);
  views::ServiceEvents events(*core.link, core.startWatch());
  events.listen([json](const Json& event) { print(event, json); });
  // The simulated mouse is acted on from standard input, as with --serve.
  std::optional<SimControlReader> controls;
  if (core.simMouse) controls.emplace(core);
  boost::asio::signal_set signals(core.io, SIGINT, SIGTERM);
  signals.async_wait([&](const boost::system::error_code& error, int) {
    // A cancelled wait also calls this, with an error set, and must not stop the loop.
    if (!error) core.io.stop();
  });
  core.io.run();
  // Stopped while the core it was given still exists.
  if (controls) controls->stop();
  return kExitOk;
}

int runBatteryCommand(const CoreOptions& options, bool json) {
  std::vector<Json> told;
  const bool asked = askRunningProgram("battery", [&](const std::string& line) {
    auto event = Json::parse(line, nullptr, false);
    // is_object comes first because value() throws on anything else; an unreadable line fails it
    // too.
    if (event.is_object() && event.value("event", "") == "battery") told.push_back(std::move(event));
  });
  if (!asked) {
    AppCore core(options);
    auto& watch = core.startWatch();
    views::ServiceEvents events(*core.link, watch);
    // The watch reads each mouse's battery once; an unanswered read ends after 500 ms.
    boost::asio::steady_timer deadline(core.io, std::chrono::seconds(2));
    // Ends the wait when no mouse is there or one stays silent; levels read by then are still
    // printed.
    deadline.async_wait([&](const boost::system::error_code&) { core.io.stop(); });
    watch.onChanged([&] {
      const auto& mice = watch.mice();
      // all_of is true for an empty list, so without this test the loop would stop before a mouse
      // is found. A mouse with access denied counts as done.
      if (!mice.empty() &&
          std::all_of(mice.begin(), mice.end(), [](const auto& m) { return m.battery > 0 || m.accessDenied; }))
        core.io.stop();
    });
    core.io.run();
    for (auto& event : events.snapshot())
      if (event["event"] == "battery") told.push_back(std::move(event));
  }
  if (told.empty()) {
    std::cerr << "kt508wx battery: no mouse connected told its battery\n";
    return kExitFailure;
  }
  for (const auto& event : told) std::cout << batteryLine(event, json) << "\n";
  return kExitOk;
}

}  // namespace kt::shell
