// What the running program tells scripts and status bars (`kt508wx watch`, `battery`): one
// event per change of a watched mouse, as a JSON object whose members are stable:
//   {"event": "connected", "mouse": NAME, "address": ADDR, "mode": "wired" | "receiver"}
//   {"event": "disconnected", "mouse": NAME, "address": ADDR}
//   {"event": "battery", "mouse": NAME, "address": ADDR, "level": 0-100, "charging": BOOL}
//   {"event": "dpi", "mouse": NAME, "address": ADDR, "stage": 1-6}
//   {"event": "reportRate", "mouse": NAME, "address": ADDR, "rate": 125 | 250 | 500 | 1000}
//   {"event": "profile", "mouse": NAME, "address": ADDR, "profile": NAME,
//    "reason": "panel" | "commandLine" | "run" | "application" | "process" | "returned",
//    "app": APP (with "application" and "process")}
//   {"event": "settings", "mouse": NAME, "address": ADDR, "changed": [NAME, ...]}
// (the stored settings record's members the mouse now holds otherwise, and "bindings").
// A mouse's connection mode is part of "connected": on its cable and through its receiver it
// is another connection. Built on the mouse watch (the one reader of the battery) and the
// address's notifications, which a page's device object shares; a profile switched and
// settings changed are the pages' own news (context/mouse_news.h), this process's or, handed
// over the service's socket, a command line's.
#pragma once

#include <boost/asio/io_context.hpp>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "link/command_channel.h"
#include "context/mouse_news.h"
#include "views/mouse_watch.h"

namespace kt::views {

class ServiceEvents {
 public:
  using Json = nlohmann::ordered_json;

  ServiceEvents(device::DeviceLink& link, MouseWatch& watch);
  ~ServiceEvents();
  ServiceEvents(const ServiceEvents&) = delete;
  ServiceEvents& operator=(const ServiceEvents&) = delete;

  // The state now as events: "connected" and, once known, "battery" of each watched mouse.
  std::vector<Json> snapshot() const;
  // Called with each event as it happens (core loop). Returns an id for `removeListener`.
  int listen(std::function<void(const Json&)> listener);
  void removeListener(int id);

  // A page's news, as events of each watched mouse of its product.
  void tell(const context::MouseNews& news);

  // One event as a line for people: "connected KT508WX wired", "battery KT508WX 80% charging".
  static std::string text(const Json& event);

 private:
  struct Known {
    MouseWatch::Mouse mouse;
    int observer = 0;
    int stage = -1;
    int rate = -1;
    std::vector<int> rates;  // Hz by report-rate index, from the model file
  };
  void watchChanged();
  void observe(Known& known);
  void emit(Json event);
  static Json about(const char* event, const MouseWatch::Mouse& mouse);

  device::DeviceLink& link_;
  MouseWatch& watch_;
  int watchId_ = 0;
  int newsId_ = 0;
  std::map<std::string, Known> known_;  // by address
  std::map<int, std::function<void(const Json&)>> listeners_;
  int nextId_ = 1;
};

}  // namespace kt::views
