/*
 * Ties one page's socket to the core: view model changes, device connections and notices go
 * through sendEvent, which wraps them as JSON for the sender. Construction puts the session on the
 * server's list and subscribes it to the HID service; detach undoes both, then drops the page
 * state. openHome and openDevicePage swap that state and hook its view models, so changes go out
 * as they happen. The key layout is worked out afresh whenever a device page opens or a refresh is
 * asked for.
 */
#include "server/session.h"

#include "base/console.h"
#include "context/key_labels_setting.h"
#include "context/language_setting.h"
#include "server/rpc_router.h"

namespace kt::server {

namespace {
std::uint64_t nextSessionId = 1;

nlohmann::ordered_json describeDevice(const device::HidDevicePtr& device) {
  return {{"vendorId", device->vendorId()}, {"productId", device->productId()}, {"productName", device->productName()}};
}
}  // namespace

// An indent of -1 gives one compact line and false leaves UTF-8 text unescaped; replace puts
// U+FFFD in place of invalid bytes, where the default would throw.
std::string toWire(const nlohmann::json& message) {
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string toWire(const nlohmann::ordered_json& message) {
  return message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void addSessionEvents(RpcRouter& router) {
  router.addEvent("notice");
  router.addEvent("console");
  router.addEvent("hid.connect");
  router.addEvent("hid.disconnect");
}

Session::Session(ServerContext& server, Sender send)
    : server_(server),
      send_(std::move(send)),
      id_(nextSessionId++),
      translator_(context::loadLanguageOrDefault(server.store)),
      chooser_(server.io, server.link.registry.service(), *this) {
  // Comes after the members are ready, because the list and the HID callbacks both hold this
  // pointer.
  server_.addSession(this);
  watchDevices();
}

Session::~Session() { detach(); }

// May run twice, since the destructor calls it again; the flag turns the second call into nothing.
void Session::detach() {
  if (detached_) return;
  detached_ = true;
  server_.removeSession(this);
  chooser_.close();
  // These callbacks capture this, so one left registered would run on a destroyed session.
  for (int id : hidCallbacks_) server_.link.registry.service().removeEventCallback(id);
  hidCallbacks_.clear();
  page_.reset();
  home_.reset();
  send_ = nullptr;
}

// Pages keep their device lists current from these events.
void Session::watchDevices() {
  auto& service = server_.link.registry.service();
  hidCallbacks_.push_back(
      service.onConnect([this](device::HidDevicePtr device) { sendEvent("hid.connect", describeDevice(device)); }));
  hidCallbacks_.push_back(service.onDisconnect(
      [this](device::HidDevicePtr device) { sendEvent("hid.disconnect", describeDevice(device)); }));
}

views::HomeViewModel& Session::openHome() {
  if (home_) return *home_;
  if (detached_) throw std::logic_error("the session is closed");
  page_.reset();
  home_ = std::make_unique<views::HomeViewModel>(server_.io, server_.link, *this, chooser_.chooser(), server_.watch,
                                                 server_.power);
  // Hooked before open, so that whatever opening changes is already sent to the page.
  hook(*home_);
  home_->open();
  return *home_;
}

views::DevicePage& Session::openDevicePage() {
  if (detached_) throw std::logic_error("the session is closed");
  home_.reset();
  // Emptied by hand, because the assignment below would otherwise build the new page while the old
  // one still lived.
  page_.reset();
  page_ = std::make_unique<views::DevicePage>(server_.io, server_.link, server_.store, translator_, *this);
  auto* page = page_.get();
  page->setFollower(server_.follower);
  page->watchCtx(
      [this, page](const std::set<std::string>& names) { sendEvent("ctx.changed", page->ctx().toJson(names)); });
  page->setOnViewMade([this](views::ViewModel& model) { hook(model); });
  page->setKeyLayout(keyLayout());
  return *page;
}

std::shared_ptr<const keys::KeyLayout> Session::keyLayout() const {
  std::optional<std::string> chosen;
  try {
    chosen = context::loadKeyLabels(server_.store);
  } catch (const std::exception& e) { logWarn(std::string("the key labels setting could not be read: ") + e.what()); }
  // A name that gives no layout is logged and the next one tried: with an unknown setting and a
  // desktop layout of "de", the keys get "de".
  for (const auto& name : {chosen, server_.desktopLayout}) {
    if (!name) continue;
    try {
      return keys::KeyLayout::named(*name);
    } catch (const keys::KeyLayoutError& e) { logWarn(std::string("keys keep other labels: ") + e.what()); }
  }
  if (pageLabels_) return keys::KeyLayout::fromPageMap(*pageLabels_);
  return keys::KeyLayout::us();
}

void Session::setPageLabels(std::map<std::string, std::string> labels) {
  pageLabels_ = std::move(labels);
  refreshKeyLayout();
}

void Session::refreshKeyLayout() {
  // Without a device page nothing is lost, as openDevicePage asks keyLayout itself.
  if (page_) page_->setKeyLayout(keyLayout());
}

void refreshKeyLayouts(ServerContext& server) {
  for (auto* session : server.sessions()) session->refreshKeyLayout();
}

void Session::hook(views::ViewModel& model) {
  model.setOnChanged([this, &model](const std::set<std::string>& names) {
    sendEvent(model.area() + ".changed", model.toJson(names));
  });
}

void Session::setLanguage(std::string_view code) {
  // The translator changes first: the page was built with it and must find the new language there.
  translator_.setLanguage(code);
  if (page_) page_->languageChanged();
}

void Session::notice(const views::Notice& notice) { sendEvent("notice", views::toJson(notice)); }

void Session::event(std::string_view name, const nlohmann::ordered_json& data) { sendEvent(name, data); }

void Session::sendEvent(std::string_view name, const nlohmann::ordered_json& data) {
  if (!send_) return;
  nlohmann::ordered_json message = {{"event", name}, {"data", data}};
  sendText(toWire(message));
}

void Session::sendText(std::string text) {
  if (send_) send_(std::move(text));
}

}  // namespace kt::server
