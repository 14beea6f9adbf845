// The granted mice kept under watch for as long as the program runs, whether or not a page is
// open: which are plugged in, how (cable or receiver), their battery, and whether this user
// may open them. The watch is no second reader of a mouse: it opens the address's one device
// object, observes the address's one notification handler (which a page's device object
// shares) and sends on the address's one queue, and then only one battery read when a mouse
// connects and nobody has read its battery yet. The home cards and the tray read it.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "link/command_channel.h"
#include "views/page_tasks.h"

namespace kt::views {

class MouseWatch {
 public:
  struct Mouse {
    std::string address;
    std::string productName;    // as the registry names it
    std::string connectMode;    // "有线连接" or "2.4G连接"
    int battery = 0;            // 0 until the mouse reports its level
    int chargeFlag = 0;         // non-zero while charging
    bool accessDenied = false;  // the user may not open the device node
    std::string node;           // the node concerned, when the platform named it
  };

  MouseWatch(boost::asio::io_context& io, device::DeviceLink& link);
  ~MouseWatch();
  MouseWatch(const MouseWatch&) = delete;
  MouseWatch& operator=(const MouseWatch&) = delete;

  // Lists the granted mice now and follows the platform's arrivals and removals.
  void start();
  // Lists again: a mouse granted since is watched, and a mouse whose opening was refused is
  // tried again (the user may have installed the rule meanwhile).
  void refresh();

  // Plugged-in granted mice, in the registry's order.
  const std::vector<Mouse>& mice() const { return mice_; }
  const Mouse* find(const std::string& address) const;

  // Called on the core loop after every change of `mice()`.
  int onChanged(std::function<void()> callback);
  void removeOnChanged(int id);

 private:
  boost::asio::awaitable<void> runRefresh();
  boost::asio::awaitable<void> watchMouse(std::string address);
  void forget(const std::string& address);
  Mouse* findMutable(const std::string& address);
  void announce();

  device::DeviceLink& link_;
  std::vector<Mouse> mice_;
  // address -> observer id on the address's notifications
  std::map<std::string, int> observing_;
  // Addresses whose battery the watch has asked for: once per connection at most.
  std::set<std::string> batteryAsked_;
  std::vector<int> platformCallbacks_;
  std::map<int, std::function<void()>> callbacks_;
  int nextCallbackId_ = 1;
  bool started_ = false;
  PageTasks tasks_;
};

}  // namespace kt::views
