// Profiles that follow the application in front. The desktop reports which window has the
// focus (its identities: WM_CLASS parts, app_id, executable name); once a focus has lasted
// `kDebounce`, each watched mouse whose product has application rules gets the profile that
// names the application, or, when no rule names it, the profile the user chose last. A switch
// is the profile panel's own: through an open device page's panel when one shows the mouse
// (so the page shows it as it happens), else through a panel of its own on a page of its own.
// It sends nothing when the profile is in use already, and waits while a dialog of the open
// device page is open, or while `run --profile` holds its profile. Without rules nothing
// happens at all.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "async/core_clock.h"
#include "context/kv_store.h"
#include "context/mouse_news.h"
#include "i18n/translator.h"
#include "link/command_channel.h"
#include "views/mouse_watch.h"
#include "views/page_tasks.h"

namespace kt::views {

class DevicePage;

class FocusFollower {
 public:
  static constexpr std::chrono::milliseconds kDebounce{300};

  FocusFollower(boost::asio::io_context& io, device::DeviceLink& link, context::KvStore& store, MouseWatch& watch);
  ~FocusFollower();
  FocusFollower(const FocusFollower&) = delete;
  FocusFollower& operator=(const FocusFollower&) = delete;

  // How the window in front is known: "x11", "wlroots", "kde", or where nothing tells, "gnome-wayland"
  // (GNOME on Wayland, which tells no other program) or "none" (the default).
  void setWay(std::string way);
  const std::string& way() const { return way_; }

  // The window in front changed (core loop). Its identities, most specific first; empty for a
  // window nobody names (or none).
  void focusChanged(std::vector<std::string> identities);
  const std::vector<std::string>& focused() const { return focused_; }

  // The processes that process rules name ("process:NAME") running now, by NAME. A window's
  // rule in front wins over them; they win over the user's choice.
  void processesRunning(std::vector<std::string> names);

  // The applications with a window open now, as the desktop names them (for the rules dialog),
  // with their pictures as data: URLs in the same order (empty for none).
  void setOpenApps(std::vector<std::string> apps, std::vector<std::string> icons = {});
  const std::vector<std::string>& openApps() const { return openApps_; }
  const std::vector<std::string>& openAppIcons() const { return openAppIcons_; }

  // The device pages open now (set by whoever keeps them: the server's sessions).
  void setOpenPages(std::function<std::vector<DevicePage*>()> pages) { openPages_ = std::move(pages); }
  // A page's dialog opened or closed, or its rules changed: a switch held back follows now.
  void reconsider();

  // `kt508wx run --profile` holds its profile while its command runs: until every hold is
  // released the follower switches nothing, then it follows what is in front again.
  void hold();
  void release();

  // Called after `way()` or `openApps()` changed.
  int onChanged(std::function<void()> callback);
  void removeCallback(int id);

 private:
  struct Product {
    std::string userChoice;  // the profile the user chose last; empty until known
    std::string ours;        // the profile the follower made current; empty when it is the user's
  };
  struct Switch {
    std::string target;     // the profile to make the one in use
    bool followed = false;  // a rule names what runs or is in front
    context::SwitchReason why;
  };
  // The switch the product's mouse is due, if any; keeps the user's choice up to date.
  std::optional<Switch> nextSwitch(const std::string& product);
  void decide();
  boost::asio::awaitable<void> runDecisions();
  // False when the switch has to wait (a dialog is open, the panel is switching already).
  boost::asio::awaitable<bool> follow(const MouseWatch::Mouse& mouse);
  boost::asio::awaitable<bool> switchOnOwnPage(std::string product, std::string profile, context::SwitchReason why);
  DevicePage* pageShowing(const std::string& product);
  void announce();

  boost::asio::io_context& io_;
  device::DeviceLink& link_;
  context::KvStore& store_;
  MouseWatch& watch_;
  i18n::Translator translator_;
  std::string way_ = "none";
  std::vector<std::string> focused_;
  std::vector<std::string> processes_;
  std::vector<std::string> openApps_;
  std::vector<std::string> openAppIcons_;
  std::function<std::vector<DevicePage*>()> openPages_;
  std::map<std::string, Product> products_;
  device::CoreTimer debounce_;
  bool running_ = false;
  bool again_ = false;
  bool held_ = false;
  int holds_ = 0;
  int watchId_ = 0;
  std::vector<std::string> watchedAddresses_;
  std::map<int, std::function<void()>> changed_;
  int nextId_ = 1;
  PageTasks tasks_;
};

}  // namespace kt::views
