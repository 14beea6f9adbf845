// The commands that read or change what the views show (`info`, `dpi`, `perf`, `bind`, ...)
// work on a device context connected to the first listed mouse as the device page connects
// (the connect sequence's reads, the stored profile), and change the mouse only through the
// context's one road of writes, whose write gate decides what the mouse can take.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <string>

#include "context/device_context.h"
#include "model/device_catalog.h"
#include "i18n/translator.h"
#include "shell/cli_commands.h"
#include "views/device_page.h"

namespace kt::shell {

// What a command may check before anything is sent: the model's defaults (the DPI range, the
// factory bindings) and whether the mouse is on its cable. A check throws device::WriteRefused
// for arguments the mouse cannot take.
struct MouseBeforeConnect {
  const device::ModelDefaults& model;
  bool wired = false;
};

// Connects `ctx` to the first listed mouse. False, with one line on stderr naming the cause,
// when no mouse is connected, its model file cannot be loaded, `check` refuses (exit code 2
// in `usage`), or a frame could not be written. Damaged store values are told on stderr.
struct ConnectResult {
  bool connected = false;
  int exitCode = kExitFailure;
};
boost::asio::awaitable<ConnectResult> connectContext(AppCore& core, context::DeviceContext& ctx,
                                                     const std::string& command,
                                                     const std::function<void(const MouseBeforeConnect&)>& check = {});

// A refusal as the command line says it: a settings field by its name for a person ("DPI
// stage 2: 12001 is outside what the mouse takes (200-12000)"), anything else as the gate put it.
std::string refusalLine(const device::WriteRefused& refused);

// The operations of the connect sequence whose command got no answer, comma-separated; empty
// when everything was answered.
std::string unansweredReads(const context::DeviceContext& ctx);

// Waits for a write of the road. False, with one line on stderr naming the operation and the
// cause, when the mouse did not take it.
boost::asio::awaitable<bool> awaitWritten(context::DeviceContext::Written written, const std::string& command);

// The language of names the commands print: `lang`, else the stored choice.
std::string commandLanguage(AppCore& core, const std::string& lang);

// What the view models of a command's page tell their page: kept for the command to report.
struct CommandSink : views::PageSink {
  std::vector<views::Notice> notices;
  void notice(const views::Notice& n) override { notices.push_back(n); }
  void event(std::string_view, const nlohmann::ordered_json&) override {}
};

// Runs `body` on a device page (its context, and the views' models when the command needs
// their rules) whose context is connected to the first mouse whose connect sequence was answered
// in full: a command that changes the mouse never writes over settings it could not read,
// and a reading command never passes the model's defaults off as the mouse's. A
// device::WriteRefused from `check` or `body` gives exit code 2 with its line (the gate
// refuses before anything of the write is sent or stored).
using ContextCommand = std::function<boost::asio::awaitable<int>(views::DevicePage&)>;
int runOnContext(AppCore& core, const std::string& command, const std::string& lang, const ContextCommand& body,
                 const std::function<void(const MouseBeforeConnect&)>& check = {});

}  // namespace kt::shell
