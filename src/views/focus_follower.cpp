#include "views/focus_follower.h"

#include <algorithm>
#include <boost/asio/use_awaitable.hpp>

#include "base/console.h"
#include "context/app_rules.h"
#include "context/language_setting.h"
#include "context/profile_store.h"
#include "protocol/mouse_frames.h"
#include "views/device_page.h"
#include "views/rule_timer.h"
#include "views/settings/profile_view_model.h"

namespace kt::views {

namespace asio = boost::asio;

namespace {

// What a page of the follower's own would tell its page: only failures matter, in the log.
struct LogSink : PageSink {
  void notice(const Notice& n) override {
    if (n.status == "error") logWarn("following the window in front: " + n.title + " " + n.description);
  }
  void event(std::string_view, const nlohmann::ordered_json&) override {}
};

std::optional<std::size_t> positionOf(const std::vector<context::Profile>& list, const std::string& name) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].nameText() == name) return i;
  return std::nullopt;
}

// Waits until the panel's switch has ended (the mouse has the profile, or did not answer):
// the panel ends it behind a zero pause on the mouse's queue, so one more behind it is enough.
asio::awaitable<void> behindQueue(device::DeviceLink& link, const std::string& address) {
  device::CommandChannel channel(link, address);
  co_await channel.timeout(std::chrono::milliseconds(0));
}

}  // namespace

FocusFollower::FocusFollower(asio::io_context& io, device::DeviceLink& link, context::KvStore& store, MouseWatch& watch)
    : io_(io), link_(link), store_(store), watch_(watch), debounce_(io), tasks_(io) {
  // A mouse plugged in while an application with a rule has the focus gets its profile.
  watchId_ = watch_.onChanged([this] {
    std::vector<std::string> addresses;
    for (const auto& m : watch_.mice())
      if (!m.accessDenied) addresses.push_back(m.address);
    if (addresses != watchedAddresses_) {
      watchedAddresses_ = std::move(addresses);
      decide();
    }
  });
}

FocusFollower::~FocusFollower() {
  watch_.removeOnChanged(watchId_);
  tasks_.close();
  debounce_.cancel();
}

void FocusFollower::setWay(std::string way) {
  if (way == way_) return;
  way_ = std::move(way);
  announce();
}

void FocusFollower::setOpenApps(std::vector<std::string> apps, std::vector<std::string> icons) {
  icons.resize(apps.size());
  if (apps == openApps_ && icons == openAppIcons_) return;
  openApps_ = std::move(apps);
  openAppIcons_ = std::move(icons);
  announce();
}

void FocusFollower::focusChanged(std::vector<std::string> identities) {
  focused_ = std::move(identities);
  // Each change starts the wait afresh: a window that has the focus for less than the
  // debounce (a notification, alt-tab passing over it) switches nothing.
  debounce_.expires_after(kDebounce);
  waitRuleTimer(debounce_, [this](const boost::system::error_code& ec) {
    if (!ec) decide();
  });
}

void FocusFollower::processesRunning(std::vector<std::string> names) {
  if (names == processes_) return;
  processes_ = std::move(names);
  // Seen on a scan of seconds already: no debounce on top.
  decide();
}

void FocusFollower::hold() { ++holds_; }

void FocusFollower::release() {
  if (holds_ > 0 && --holds_ == 0) decide();
}

void FocusFollower::reconsider() {
  if (held_) decide();
}

void FocusFollower::decide() {
  if (holds_ > 0) return;  // release() decides
  if (running_) {
    again_ = true;
    return;
  }
  running_ = true;
  tasks_.spawn(runDecisions(), "following the window in front");
}

asio::awaitable<void> FocusFollower::runDecisions() {
  do {
    again_ = false;
    held_ = false;
    const auto mice = watch_.mice();
    for (const auto& mouse : mice)
      if (!co_await follow(mouse)) held_ = true;
  } while (again_);
  running_ = false;
}

DevicePage* FocusFollower::pageShowing(const std::string& product) {
  if (!openPages_) return nullptr;
  for (auto* page : openPages_())
    if (page->ctx().state().deviceStatus && page->ctx().profile().productName() == product) return page;
  return nullptr;
}

std::optional<FocusFollower::Switch> FocusFollower::nextSwitch(const std::string& product) {
  context::AppRules rules(store_);
  // Off without rules: a user who named no application sees nothing change.
  if (!rules.any(product)) return std::nullopt;
  const auto stored = context::storedProfileNames(store_, product);
  // A window cannot pass for a process.
  std::vector<std::string> windows;
  for (const auto& id : focused_)
    if (!context::processOfRule(id)) windows.push_back(id);
  std::vector<std::string> processes;
  for (const auto& name : processes_) processes.push_back(std::string(context::kProcessRulePrefix) + name);
  auto matched = rules.profileFor(product, windows);
  const bool byProcess = !matched && rules.profileFor(product, processes);
  if (byProcess) matched = rules.profileFor(product, processes);
  auto& state = products_[product];
  // What is in use now and was not made so by the follower, the user chose (in a panel, on
  // the command line, or simply by leaving it so).
  if (state.ours.empty() || state.ours != stored.active) {
    state.userChoice = stored.active;
    state.ours.clear();
  }
  Switch next;
  next.target = matched ? *matched : state.userChoice;
  next.followed = matched.has_value();
  if (next.target.empty() || std::find(stored.names.begin(), stored.names.end(), next.target) == stored.names.end())
    return std::nullopt;
  if (next.target == stored.active) {
    if (!matched) state.ours.clear();
    return std::nullopt;
  }
  next.why.reason = matched ? (byProcess ? "process" : "application") : "returned";
  if (matched)
    for (const auto& id : byProcess ? processes : windows)
      for (const auto& app : rules.apps(product, next.target))
        if (next.why.app.empty() && context::sameApp(id, app))
          next.why.app = byProcess ? *context::processOfRule(id) : id;
  return next;
}

asio::awaitable<bool> FocusFollower::follow(const MouseWatch::Mouse& mouse) {
  if (mouse.accessDenied || holds_ > 0) co_return true;
  const std::string product = mouse.productName;
  // Decided outside the coroutine: what it keeps across its waits stays small.
  auto next = nextSwitch(product);
  if (!next) co_return true;
  const std::string target = next->target;
  const bool followed = next->followed;

  if (auto* page = pageShowing(product)) {
    // The user is in the middle of something on that page: the switch follows the dialog.
    if (page->dialogOpen()) co_return false;
    auto& panel = page->view<ProfileViewModel>();
    if (panel.switching()) {
      co_await behindQueue(link_, mouse.address);
      again_ = true;
      co_return true;
    }
    auto position = positionOf(page->ctx().profile().profiles(), target);
    if (!position) co_return true;
    logInfo("following the window in front: " + product + " switches to " + target);
    panel.switchProfile(*position, next->why);
  } else {
    logInfo("following the window in front: " + product + " switches to " + target);
    const bool switched = co_await switchOnOwnPage(product, target, next->why);
    if (!switched) co_return true;
  }
  products_[product].ours = followed ? target : std::string();
  co_return true;
}

// The profile panel's switch on a page of the follower's own, connected as a device page
// connects (the connect sequence only reads), dropped once the mouse has the profile.
asio::awaitable<bool> FocusFollower::switchOnOwnPage(std::string product, std::string profile,
                                                     context::SwitchReason why) {
  LogSink sink;
  translator_.setLanguage(context::loadLanguageOrDefault(store_));
  DevicePage page(io_, link_, store_, translator_, sink);
  std::vector<device::HidFilter> filters{device::HidFilter{device::kConfigUsagePage, device::kConfigUsage}};
  if (!co_await page.ctx().connectMouse(std::move(filters), product)) {
    logWarn("following the window in front: " + product + " could not be connected");
    co_return false;
  }
  auto position = positionOf(page.ctx().profile().profiles(), profile);
  if (!position) co_return false;
  auto& panel = page.view<ProfileViewModel>();
  panel.switchProfile(*position, std::move(why));
  if (panel.switching()) {
    auto ended = std::make_shared<device::PendingOperation>();
    panel.setOnChanged([&panel, ended](const std::set<std::string>&) {
      if (!panel.switching() && !ended->done()) ended->finish(nullptr);
    });
    co_await ended->wait();
    panel.setOnChanged(nullptr);
  }
  page.ctx().disconnectMouse();
  co_return true;
}

int FocusFollower::onChanged(std::function<void()> callback) {
  const int id = nextId_++;
  changed_.emplace(id, std::move(callback));
  return id;
}

void FocusFollower::removeCallback(int id) { changed_.erase(id); }

void FocusFollower::announce() {
  auto callbacks = changed_;
  for (auto& [id, callback] : callbacks) callback();
}

}  // namespace kt::views
