// One page's session: made when the page opens its socket, dropped when the socket closes.
// It owns what belongs to that page alone: its translator, its device chooser and at most
// one page state, the home screen's view model or a device page. The device layer below is
// shared by all sessions.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/translator.h"
#include "server/server_context.h"
#include "views/frame/device_chooser.h"
#include "views/device_page.h"
#include "views/frame/home_view_model.h"
#include "views/page_sink.h"

namespace kt::server {

class Session : public views::PageSink {
 public:
  // `send` delivers one text message to the page; it drops messages once the socket is gone.
  using Sender = std::function<void(std::string text)>;

  Session(ServerContext& server, Sender send);
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  ServerContext& server() { return server_; }
  std::uint64_t id() const { return id_; }

  // {"event": name, "data": data}
  void sendEvent(std::string_view name, const nlohmann::ordered_json& data);
  void sendText(std::string text);

  // PageSink: what view models send besides their state.
  void notice(const views::Notice& notice) override;
  void event(std::string_view name, const nlohmann::ordered_json& data) override;

  // The page's language: started from the stored choice, switched by `i18n.changeLanguage`.
  const i18n::Translator& translator() const { return translator_; }
  // Switches the page's language; an open device page's view models follow.
  void setLanguage(std::string_view code);
  views::DeviceChooser& chooser() { return chooser_; }

  // The layout that labels the page's keys: the "Key labels" setting, else the desktop's
  // layout, else the labels the page's engine reported (`setPageLabels`), else US.
  std::shared_ptr<const keys::KeyLayout> keyLayout() const;
  // The page's keyboard map (web code -> what the key types); the open device page relabels.
  void setPageLabels(std::map<std::string, std::string> labels);
  // The setting or the desktop's layout changed: the open device page relabels.
  void refreshKeyLayout();

  // The page state. Opening one drops the other: a page is either the home screen or a
  // device page. Both are gone once the session is detached.
  views::HomeViewModel& openHome();
  views::HomeViewModel* home() { return home_.get(); }
  // A fresh device page (dropping any earlier one); its context's changes go out as
  // "ctx.changed" and each view model it makes sends "<area>.changed".
  views::DevicePage& openDevicePage();
  views::DevicePage* devicePage() { return page_.get(); }

  // Lets go of everything that points into the core: the socket closed, or the server stops
  // while the session's coroutine may still be parked on the loop. An open device request is
  // refused.
  void detach();
  bool detached() const { return detached_; }

 private:
  void watchDevices();
  void hook(views::ViewModel& model);

  ServerContext& server_;
  Sender send_;
  std::uint64_t id_;
  i18n::Translator translator_;
  views::DeviceChooser chooser_;
  std::vector<int> hidCallbacks_;
  std::unique_ptr<views::HomeViewModel> home_;
  std::unique_ptr<views::DevicePage> page_;
  bool detached_ = false;
  std::optional<std::map<std::string, std::string>> pageLabels_;
};

// Every session's page relabels (the key labels setting or the desktop's layout changed).
void refreshKeyLayouts(ServerContext& server);

// Serialises for the wire: device names may carry bytes that are not UTF-8, which must not
// make a whole answer fail.
std::string toWire(const nlohmann::json& message);
std::string toWire(const nlohmann::ordered_json& message);

class RpcRouter;
// Events the session sends of its own: "notice", "console", "hid.connect", "hid.disconnect".
void addSessionEvents(RpcRouter& router);

}  // namespace kt::server
