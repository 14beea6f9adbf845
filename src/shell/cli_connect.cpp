/*
 * Brings a command from nothing to a connected device page, runs its body there and words whatever
 * goes wrong. runOnContext builds the page and calls connectContext, which lists the mice, checks
 * the arguments against the model file, connects and reports store trouble. Both then judge the
 * context's linkFailures: a frame that could not be written fails the connection, while missing
 * answers are left to the caller. Refused arguments end with exit code 2, link trouble with 1.
 */
#include "shell/cli_connect.h"

#include <iostream>

#include "context/language_setting.h"
#include "context/mouse_news.h"
#include "base/paths.h"
#include "protocol/mouse_frames.h"
#include "model/write_gate.h"
#include "shell/service_socket.h"

namespace kt::shell {

namespace asio = boost::asio;

namespace {

// The first failure that is not a missing answer: nothing reached the mouse then.
const device::LinkError* firstWriteFailure(const context::DeviceContext& ctx) {
  // The pointer returned leads into ctx.linkFailures, so it holds only while that list is
  // unchanged.
  for (const auto& [operation, error] : ctx.linkFailures)
    if (error.kind != device::LinkFailure::Timeout) return &error;
  return nullptr;
}

}  // namespace

std::string refusalLine(const device::WriteRefused& refused) {
  const auto* field = device::settingsField(refused.field);
  // Without a known settings field or a range to quote, the gate's own text is the best there is.
  if (!field || refused.allowed.empty()) return refused.what();
  return std::string(field->title) + ": " + refused.value + " is outside what the mouse takes (" + refused.allowed +
         ")";
}

asio::awaitable<ConnectResult> connectContext(AppCore& core, context::DeviceContext& ctx, const std::string& command,
                                              const std::function<void(const MouseBeforeConnect&)>& check) {
  // `ctx`, `command` and `check` are references held across awaits, so callers must await this
  // coroutine while they are alive. A default ConnectResult means not connected with exit code 1;
  // only a refusal by `check` sets 2.
  const auto prefix = "kt508wx " + command + ": ";
  auto entries = co_await listAndGrant(core);
  if (entries.empty()) {
    std::cerr << prefix << "no supported mouse is connected\n";
    co_return ConnectResult{};
  }
  const auto& first = entries.front();
  if (check) {
    // The model file is found by the product name alone: the arguments are checked against
    // it before a frame goes out.
    const auto model = device::loadModelDefaults(first.productName);
    if (!model) {
      std::cerr << prefix << "the model file of \"" << first.productName << "\" cannot be loaded\n";
      co_return ConnectResult{};
    }
    // Worked out from the listed ids and name, since the mouse has not been asked anything yet.
    const bool wired = device::connectModeOf(first.vendorId, first.productId, first.productName) ==
                       std::string(device::kConnectModeWired);
    try {
      // The struct refers to the local model, so a check must not keep it beyond the call.
      check(MouseBeforeConnect{*model, wired});
    } catch (const device::WriteRefused& e) {
      std::cerr << prefix << refusalLine(e) << "\n";
      co_return ConnectResult{false, kExitUsage};
    }
  }
  std::vector<device::HidFilter> filters{device::HidFilter{device::kConfigUsagePage, device::kConfigUsage}};
  if (!co_await ctx.connectMouse(std::move(filters), first.productName)) {
    // A failed connect has two tellings: a node the user may not open gets the permission advice,
    // anything else counts as no mouse.
    if (const auto& node = ctx.accessDenied())
      std::cerr << prefix << linkFailureLine(device::LinkError{device::LinkFailure::AccessDenied, {}, *node}) << "\n";
    else std::cerr << prefix << "no supported mouse is connected\n";
    co_return ConnectResult{};
  }
  // This notice and the next do not stop the command. They come before the test for write
  // failures, so the user hears of them even when that test ends it.
  if (const auto& aside = ctx.macro().lastSetAside(); aside.count > 0)
    std::cerr << prefix << "the stored macro library held " << aside.count
              << " macros more than the 32 the mouse takes; they were kept under \"" << aside.key << "\"\n";
  for (const auto& key : ctx.damagedStoreKeys)
    std::cerr << prefix << (key.starts_with("kx_mouse_profiles") ? "your profiles" : "your macros")
              << " could not be read; a copy is kept in " << utf8(core.store->file()) << " (as \"" << key
              << ".corrupt\") and fresh ones are used\n";
  // Timeouts pass here on purpose: `info` still prints what it has, while runOnContext stops
  // before the body.
  if (const auto* cause = firstWriteFailure(ctx)) {
    std::cerr << prefix << linkFailureLine(*cause) << "\n";
    co_return ConnectResult{};
  }
  co_return ConnectResult{true, kExitOk};
}

std::string unansweredReads(const context::DeviceContext& ctx) {
  std::string reads;
  // After a successful connectContext these are the timeouts alone, because other kinds have
  // already failed the connection.
  for (const auto& [operation, error] : ctx.linkFailures) reads += (reads.empty() ? "" : ", ") + operation;
  return reads;
}

asio::awaitable<bool> awaitWritten(context::DeviceContext::Written written, const std::string& command) {
  try {
    // The handle was taken by value, so the coroutine frame holds it through the wait. Exceptions
    // other than LinkFailed pass on to the caller.
    co_await written->wait();
  } catch (const device::LinkFailed& e) {
    std::cerr << "kt508wx " << command << ": " << e.operation << ": " << linkFailureLine(e.error) << "\n";
    co_return false;
  }
  co_return true;
}

std::string commandLanguage(AppCore& core, const std::string& lang) {
  return lang.empty() ? context::loadLanguage(*core.store) : lang;
}

int runOnContext(AppCore& core, const std::string& command, const std::string& lang, const ContextCommand& body,
                 const std::function<void(const MouseBeforeConnect&)>& check) {
  i18n::Translator translator(commandLanguage(core, lang));
  CommandSink sink;
  // The page is given the translator and the sink, so both are declared before it and destroyed
  // after it.
  views::DevicePage page(core.io, *core.link, *core.store, translator, sink);
  auto* ctx = &page.ctx();
  // What this command changes on the mouse, the running program's watchers hear too.
  const int news =
      context::listenToMouseNews([&core](const context::MouseNews& told) { tellRunningProgram(told, core.dataDir); });
  // Ends the listening on every way out, exceptions included. Declared after the page, it runs
  // before the page is destroyed.
  struct Unlisten {
    int id;
    ~Unlisten() { context::stopListeningToMouseNews(id); }
  } unlisten{news};
  return runOnCore(core, [&]() -> asio::awaitable<int> {
    const auto connected = co_await connectContext(core, *ctx, command, check);
    if (!connected.connected) co_return connected.exitCode;
    if (auto reads = unansweredReads(*ctx); !reads.empty()) {
      std::cerr << "kt508wx " << command << ": the mouse did not answer " << reads << "; nothing was changed\n";
      co_return kExitFailure;
    }
    try {
      // A refusal has to be caught inside the coroutine: left to runOnCore, it would end with exit
      // code 1 instead of 2.
      co_return co_await body(page);
    } catch (const device::WriteRefused& e) {
      std::cerr << "kt508wx " << command << ": " << refusalLine(e) << "\n";
      co_return kExitUsage;
    }
  }());
}

}  // namespace kt::shell
