// The request/answer layer between the mouse's command set and a device handle. A command is
// sent as one 64-byte output report; the next input report is its answer. All commands of one
// address pass through one first-in first-out queue, so at most one is in flight per device.
#pragma once

#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/awaitable.hpp>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "protocol/device_notifications.h"
#include "hid/hid_device_handle.h"
#include "link/link_error.h"
#include "protocol/mouse_protocol.h"

namespace kt::device {

// Zero-filled 64-byte frame with the command's bytes copied in from position 0; byte 0
// travels as the report id. A longer command is not cut.
Bytes makeCommandFrame(const Bytes& command);

struct ChannelRecord {
  std::shared_ptr<HidDeviceHandle> hid;
};

struct QueuedCommand {
  Bytes bytes;
};
struct QueuedPause {
  std::chrono::milliseconds duration;
};

struct QueueEntry {
  std::variant<QueuedCommand, QueuedPause> args;
  // Completes the caller's operation with the answer (empty for pauses) or why there is none.
  asio::any_completion_handler<void(std::exception_ptr, CommandResult)> completion;
};

struct CommandQueue {
  bool isFlushing = false;
  std::deque<QueueEntry> commandQueue;
};

// The process-wide device link: the registry and the per-address records and queues that
// every channel of an address shares.
class DeviceLink {
 public:
  explicit DeviceLink(HidService& service) : registry(service) {}
  asio::io_context& io() { return registry.service().io(); }

  HidRegistry registry;
  std::map<std::string, ChannelRecord> channelRecords;
  std::map<std::string, std::shared_ptr<CommandQueue>> commandQueues;
  // The one notification handler of each address, shared by every device object made for it
  // and by whoever observes the device in the background.
  std::map<std::string, std::shared_ptr<DeviceNotifications>> notifications;

  // No command or pause is queued or waiting for its answer on any address.
  bool idle() const {
    for (const auto& [address, queue] : commandQueues)
      if (queue->isFlushing || !queue->commandQueue.empty()) return false;
    return true;
  }
};

class CommandChannel {
 public:
  // Reuses the address's record (handle and queue) or makes one; "demo" always gets a new
  // record and sets `test`.
  CommandChannel(DeviceLink& link, std::string address);

  std::string address;
  bool test = false;

  std::shared_ptr<HidDeviceHandle> getHID();
  int getVendorIdId();
  int getProductId();
  // Binds the channel to `address` and gives it a new record with a new handle.
  void refresh(const std::string& newAddress);
  CommandQueue& commandQueueWrapper();
  // The address's notification handler, made (and put into the handle's slot) on first use.
  std::shared_ptr<DeviceNotifications> notifications();

  // Queues a command and completes with its answer, or with why there is none: Timeout after
  // 500 ms without an answer; WriteFailed, AccessDenied or Gone at once when the frame could
  // not be written. Never throws for a failure of the link.
  asio::awaitable<CommandResult> request(Bytes bytes);
  // `request` for callers that only want the answer: empty when there is none.
  asio::awaitable<Bytes> getDeviceData(Bytes bytes = {});
  asio::awaitable<Bytes> sendDeviceData(Bytes bytes = {});
  // Queues a pause; the queue waits that long before serving the next entry.
  asio::awaitable<void> timeout(std::chrono::milliseconds duration);

  // Sends one command and reads its answer, outside the queue.
  asio::awaitable<Bytes> webhid_write_command(Bytes bytes);
  asio::awaitable<Bytes> webhid_read_command();
  // Writes the frame without reading; completes with "success", throws when the write fails.
  asio::awaitable<std::string> webhid_send_command(Bytes bytes);

 private:
  asio::awaitable<CommandResult> enqueue(std::variant<QueuedCommand, QueuedPause> args);
  static asio::awaitable<void> flushQueue(DeviceLink& link, std::string address, std::shared_ptr<CommandQueue> queue);
  static asio::awaitable<CommandResult> writeCommand(std::shared_ptr<HidDeviceHandle> hid, Bytes bytes);

  DeviceLink& link_;
};

}  // namespace kt::device
