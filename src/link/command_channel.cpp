#include "link/command_channel.h"

#include <algorithm>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/dispatch.hpp>
#include "async/core_clock.h"

#include "base/console.h"

namespace kt::device {

Bytes makeCommandFrame(const Bytes& command) {
  Bytes frame(std::max(kCommandFrameSize, command.size()), 0);
  std::copy(command.begin(), command.end(), frame.begin());
  return frame;
}

CommandChannel::CommandChannel(DeviceLink& link, std::string addr) : address(std::move(addr)), link_(link) {
  if (address == "demo") {
    test = true;
    link_.channelRecords[address] = {HidDeviceHandle::create(link_.registry, address)};
  } else if (!link_.channelRecords.count(address)) {
    link_.channelRecords[address] = {HidDeviceHandle::create(link_.registry, address)};
  }
}

std::shared_ptr<HidDeviceHandle> CommandChannel::getHID() { return link_.channelRecords[address].hid; }
int CommandChannel::getVendorIdId() { return getHID()->vendorId; }
int CommandChannel::getProductId() { return getHID()->productId; }

void CommandChannel::refresh(const std::string& newAddress) {
  address = newAddress;
  link_.channelRecords[address] = {HidDeviceHandle::create(link_.registry, address)};
}

CommandQueue& CommandChannel::commandQueueWrapper() {
  auto& queue = link_.commandQueues[address];
  if (!queue) queue = std::make_shared<CommandQueue>();
  return *queue;
}

std::shared_ptr<DeviceNotifications> CommandChannel::notifications() {
  auto& hub = link_.notifications[address];
  if (!hub) {
    hub = std::make_shared<DeviceNotifications>();
    hub->setExecutor(link_.io().get_executor());
    if (auto hid = getHID()) {
      // Weak: the handler stays in the device's slot as long as the device object lives.
      std::weak_ptr<DeviceNotifications> weak = hub;
      hid->addListeners([weak](const Bytes& report) {
        if (auto notifications = weak.lock()) notifications->handleReport(report);
      });
    }
  }
  return hub;
}

const char* linkFailureName(LinkFailure kind) {
  switch (kind) {
    case LinkFailure::Timeout: return "timeout";
    case LinkFailure::WriteFailed: return "write failed";
    case LinkFailure::AccessDenied: return "access denied";
    case LinkFailure::Gone: return "gone";
  }
  return "";
}

LinkFailed::LinkFailed(const std::string& operation, LinkError e)
    : std::runtime_error(operation + ": " + describeLinkError(e)), operation(operation), error(std::move(e)) {}

std::string describeLinkError(const LinkError& error) {
  std::string text;
  switch (error.kind) {
    case LinkFailure::Timeout: text = "the mouse did not answer within 500 ms"; break;
    case LinkFailure::WriteFailed: text = "the command could not be written to the mouse"; break;
    case LinkFailure::AccessDenied:
      text = "permission denied on " + (error.node.empty() ? std::string("the mouse's device node") : error.node);
      break;
    case LinkFailure::Gone: text = "the mouse is no longer connected"; break;
  }
  if (!error.detail.empty() && error.kind != LinkFailure::AccessDenied) text += " (" + error.detail + ")";
  return text;
}

asio::awaitable<CommandResult> CommandChannel::request(Bytes bytes) { return enqueue(QueuedCommand{std::move(bytes)}); }

asio::awaitable<Bytes> CommandChannel::getDeviceData(Bytes bytes) {
  auto result = co_await request(std::move(bytes));
  co_return std::move(result).value_or(Bytes{});
}

asio::awaitable<Bytes> CommandChannel::sendDeviceData(Bytes bytes) { return getDeviceData(std::move(bytes)); }

asio::awaitable<void> CommandChannel::timeout(std::chrono::milliseconds duration) {
  auto pause = enqueue(QueuedPause{duration});
  (void)co_await std::move(pause);  // a pause sends nothing, so it has no answer to tell
}

asio::awaitable<CommandResult> CommandChannel::enqueue(std::variant<QueuedCommand, QueuedPause> args) {
  commandQueueWrapper();
  // The entry is queued when the returned awaitable starts; callers that do not wait
  // co_spawn it, and spawned commands are queued in the order they were spawned.
  return asio::async_initiate<const asio::use_awaitable_t<>&, void(std::exception_ptr, CommandResult)>(
      [](auto completion, DeviceLink* link, std::string addr, std::shared_ptr<CommandQueue> queue,
         std::variant<QueuedCommand, QueuedPause> entryArgs) {
        queue->commandQueue.push_back({std::move(entryArgs), std::move(completion)});
        if (!queue->isFlushing) asio::co_spawn(link->io(), flushQueue(*link, std::move(addr), queue), asio::detached);
      },
      asio::use_awaitable, &link_, address, link_.commandQueues[address], std::move(args));
}

asio::awaitable<void> CommandChannel::flushQueue(DeviceLink& link, std::string address,
                                                 std::shared_ptr<CommandQueue> queue) {
  if (queue->isFlushing) co_return;
  queue->isFlushing = true;
  while (!queue->commandQueue.empty()) {
    auto entry = std::move(queue->commandQueue.front());
    queue->commandQueue.pop_front();
    std::exception_ptr error;
    CommandResult answer;
    try {
      if (auto* pause = std::get_if<QueuedPause>(&entry.args)) {
        CoreTimer timer(link.io(), pause->duration);
        co_await timer.async_wait(asio::use_awaitable);
      } else {
        // The record is looked up per command: a refresh in between takes effect at once.
        answer = co_await writeCommand(link.channelRecords[address].hid, std::get<QueuedCommand>(entry.args).bytes);
      }
    } catch (...) {
      // Only the loop shutting down gets here; the caller's coroutine ends with it.
      error = std::current_exception();
    }
    // The completion runs on the loop's next turn, through its caller's executor (a page's
    // work ends with the page).
    asio::post(
        link.io(), [&link, completion = std::move(entry.completion), error, answer = std::move(answer)]() mutable {
          auto executor = asio::get_associated_executor(completion, link.io().get_executor());
          asio::dispatch(executor, [completion = std::move(completion), error, answer = std::move(answer)]() mutable {
            std::move(completion)(error, std::move(answer));
          });
        });
  }
  queue->isFlushing = false;
}

namespace {

LinkError linkErrorOf(const HidError& e) {
  switch (e.kind) {
    case HidFailure::AccessDenied: return {LinkFailure::AccessDenied, e.what(), e.node};
    case HidFailure::Gone: return {LinkFailure::Gone, e.what(), e.node};
    case HidFailure::Other: break;
  }
  return {LinkFailure::WriteFailed, e.what(), e.node};
}

}  // namespace

asio::awaitable<CommandResult> CommandChannel::writeCommand(std::shared_ptr<HidDeviceHandle> hid, Bytes bytes) {
  if (!hid || !hid->bound()) {
    logError("no device is known at this address; the command was not sent");
    LinkError gone;
    gone.kind = LinkFailure::Gone;
    gone.detail = "no device is known at this address";
    co_return unexpected(std::move(gone));
  }
  auto frame = makeCommandFrame(bytes);
  // Reports that arrive from the moment the frame is handed over are fresh for this read,
  // so a mouse that answers before the write returns still has its answer paired.
  auto sentAt = nowMs();
  hid->dropExpiredReaders();
  std::optional<LinkError> failure;
  try {
    co_await hid->hid_write(std::move(frame));
  } catch (const HidError& e) { failure = linkErrorOf(e); } catch (const std::exception& e) {
    failure = LinkError();
    failure->kind = LinkFailure::WriteFailed;
    failure->detail = e.what();
  }
  if (failure) {
    // Nothing went out, so no answer can come: the caller learns it now, not 500 ms later.
    logError("writing the command to " + hid->address + " failed: " + describeLinkError(*failure));
    co_return unexpected(std::move(*failure));
  }
  auto answer = co_await hid->readP(sentAt);
  if (answer.empty()) co_return unexpected(LinkError());  // LinkError() is a timeout
  co_return answer;
}

asio::awaitable<Bytes> CommandChannel::webhid_write_command(Bytes bytes) {
  auto result = co_await writeCommand(getHID(), std::move(bytes));
  co_return std::move(result).value_or(Bytes{});
}

asio::awaitable<Bytes> CommandChannel::webhid_read_command() { return getHID()->readP(); }

asio::awaitable<std::string> CommandChannel::webhid_send_command(Bytes bytes) {
  co_await getHID()->hid_write(makeCommandFrame(bytes));
  co_return "success";
}

}  // namespace kt::device
