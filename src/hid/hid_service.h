// The HID service the device link is built on: granted devices, the grant request with a
// caller-supplied chooser, open, output and feature reports, input report delivery and
// connect/disconnect events. It merges any number of backends and runs on the core loop.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hid/hid_backend.h"

namespace kt::device {

namespace asio = boost::asio;

class HidService;

// The platform device object. One physical connection is one object for as long as it stays
// plugged in; every listing hands out the same object.
class HidDevice {
 public:
  int vendorId() const { return info_.vendorId; }
  int productId() const { return info_.productId; }
  const std::string& productName() const { return info_.productName; }
  const std::string& serialNumber() const { return info_.serialNumber; }
  const std::optional<std::vector<HidCollectionInfo>>& collections() const { return info_.collections; }
  bool opened() const { return connection_ != nullptr; }
  bool connected() const { return connected_; }
  // Why the last attempt to open this connection failed (its kind says whether the user may
  // not open the node); nothing once an open worked, or before any attempt.
  const std::optional<HidError>& openFailure() const { return openFailure_; }

  // The registry attaches the device's address to the object itself.
  std::string address;

  // Input reports go to every subscriber (in order of subscription) and then to the single
  // handler slot. Returns an id for `unsubscribeInput`.
  int subscribeInput(std::function<void(const Bytes&)> subscriber);
  void unsubscribeInput(int id);
  // Replaces the handler in the single slot (an empty function clears it).
  void setInputHandler(std::function<void(const Bytes&)> handler);

 private:
  friend class HidService;
  void deliver(const Bytes& report);

  HidBackend* backend_ = nullptr;
  HidDeviceInfo info_;
  bool connected_ = true;
  std::unique_ptr<HidConnection> connection_;
  std::optional<HidError> openFailure_;
  std::map<int, std::function<void(const Bytes&)>> subscribers_;
  int nextSubscriberId_ = 1;
  std::function<void(const Bytes&)> handler_;
};

using HidDevicePtr = std::shared_ptr<HidDevice>;

struct HidFilter {
  int usagePage = 0;
  int usage = 0;
};

// Shows the user the candidates and completes with the ones the user granted; an empty list
// means nothing was chosen. Throwing means the user refused.
using HidChooser = std::function<asio::awaitable<std::vector<HidDevicePtr>>(std::vector<HidDevicePtr>)>;

// Where grants are remembered between runs (the key-value store in the program).
class GrantPersistence {
 public:
  virtual ~GrantPersistence() = default;
  virtual std::optional<std::string> loadGrants() = 0;
  virtual void saveGrants(const std::string& json) = 0;
};

class HidService {
 public:
  explicit HidService(asio::io_context& io, GrantPersistence* grants = nullptr);
  ~HidService();
  HidService(const HidService&) = delete;
  HidService& operator=(const HidService&) = delete;

  asio::io_context& io() { return io_; }

  // Takes a backend; its devices appear in listings in the order backends were added.
  void addBackend(std::unique_ptr<HidBackend> backend);

  // Every granted device that is connected now, grants of earlier runs included.
  // Throws HidError when enumeration fails.
  asio::awaitable<std::vector<HidDevicePtr>> getDevices();

  // Offers the connected devices that match the filters (all when empty) to the chooser and
  // grants what it returns. Throws HidError when no user action is under way or the chooser
  // refused.
  asio::awaitable<std::vector<HidDevicePtr>> requestDevice(std::vector<HidFilter> filters, HidChooser chooser);

  // Opens the device; input reports flow from then on. Throws HidError.
  asio::awaitable<void> open(HidDevicePtr device);
  asio::awaitable<void> sendReport(HidDevicePtr device, std::uint8_t reportId, Bytes data);
  asio::awaitable<void> sendFeatureReport(HidDevicePtr device, std::uint8_t reportId, Bytes data);
  asio::awaitable<Bytes> receiveFeatureReport(HidDevicePtr device, std::uint8_t reportId);

  // Connected and disconnected events, for granted devices only, after the change.
  int onConnect(std::function<void(HidDevicePtr)> callback);
  int onDisconnect(std::function<void(HidDevicePtr)> callback);
  // Every change a backend told of, after the connected and disconnected events: also a node
  // whose rules the platform applied again (udev's "change"), which may now be opened by a
  // user who could not open it before.
  int onNodesChanged(std::function<void()> callback);
  void removeEventCallback(int id);

  // A user action is under way while a guard lives; only then may `requestDevice` ask.
  class UserAction {
   public:
    explicit UserAction(HidService& service);
    ~UserAction();
    UserAction(const UserAction&) = delete;
    UserAction& operator=(const UserAction&) = delete;

   private:
    HidService& service_;
  };
  bool userActionUnderWay() const { return userActions_ > 0; }

  bool isGranted(const HidDevice& device) const;
  // Grants every connected device the predicate picks, without asking: for devices the user
  // named on the command line (the simulated mouse). Remembered like any grant.
  void grantWhere(const std::function<bool(const HidDevice&)>& pick);

 private:
  struct Grant {
    int vendorId;
    int productId;
    std::string serialOrName;
    bool operator==(const Grant&) const = default;
  };
  static Grant grantOf(const HidDevice& device);
  void loadGrants();
  void saveGrants();
  // Re-enumerates every backend, keeps objects of known connections, fires events.
  void refresh(bool fireEvents);
  void refreshAfterChange();

  asio::io_context& io_;
  GrantPersistence* persistence_;
  std::vector<std::unique_ptr<HidBackend>> backends_;
  // Connections currently plugged in, in listing order; key = backend index + "/" +
  // connection key, followed by "#<n>" once that key has seen n removals.
  std::vector<std::pair<std::string, HidDevicePtr>> devices_;
  // Removals each backend reported, per backend index + "/" + connection key.
  std::map<std::string, int> removals_;
  std::vector<Grant> grants_;
  int userActions_ = 0;
  std::map<int, std::function<void(HidDevicePtr)>> connectCallbacks_;
  std::map<int, std::function<void(HidDevicePtr)>> disconnectCallbacks_;
  std::map<int, std::function<void()>> nodesChangedCallbacks_;
  int nextCallbackId_ = 1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kt::device
