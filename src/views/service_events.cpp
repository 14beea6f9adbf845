/*
 * Keeps a copy of each accessible mouse by address and turns differences between that copy and new
 * data into JSON events. Three sources feed it: the watch's change callback, an observer on the
 * address's notification hub, and the mouse news. Their events reach the listeners through `emit`,
 * while `snapshot` builds its answer from the watch alone and changes nothing. Both the removal of
 * a mouse and the destructor look the hub up again before they give back an observer id.
 */
#include "views/service_events.h"

#include "model/device_catalog.h"
#include "protocol/device_notifications.h"
#include "protocol/mouse_frames.h"

namespace kt::views {

namespace {

// The rates the mouse's model file lists, in Hz by the index its reports give; none when its
// model file cannot be read (its rate changes are then not told).
std::vector<int> reportRatesOf(const std::string& productName) {
  try {
    const auto& entry = device::findCatalogEntry(productName);
    return device::modelDefaultsOf(device::loadModelFile(entry), entry).reportRates.receiver;
  } catch (const std::exception&) { return {}; }
}

// Any mode other than the wired one, an unknown string included, is told as "receiver".
const char* modeName(const std::string& connectMode) {
  return connectMode == device::kConnectModeWired ? "wired" : "receiver";
}

}  // namespace

ServiceEvents::ServiceEvents(device::DeviceLink& link, MouseWatch& watch) : link_(link), watch_(watch) {
  watchId_ = watch_.onChanged([this] { watchChanged(); });
  newsId_ = context::listenToMouseNews([this](const context::MouseNews& news) { tell(news); });
  // Fills `known_` with the mice already present and observes their hubs. No listener can be
  // registered yet, so these events reach nobody; `snapshot` gives a later listener the state
  // instead.
  watchChanged();
}

ServiceEvents::~ServiceEvents() {
  watch_.removeOnChanged(watchId_);
  context::stopListeningToMouseNews(newsId_);
  // The observers capture `this` and must not outlast it. An id of 0 means none was registered,
  // and the hub may have left the link's map, so both are tested.
  for (auto& [address, known] : known_) {
    auto hub = link_.notifications.find(address);
    if (known.observer && hub != link_.notifications.end()) hub->second->unobserve(known.observer);
  }
}

ServiceEvents::Json ServiceEvents::about(const char* event, const MouseWatch::Mouse& mouse) {
  return {{"event", event}, {"mouse", mouse.productName}, {"address", mouse.address}};
}

std::vector<ServiceEvents::Json> ServiceEvents::snapshot() const {
  std::vector<Json> out;
  for (const auto& mouse : watch_.mice()) {
    if (mouse.accessDenied) continue;
    auto connected = about("connected", mouse);
    connected["mode"] = modeName(mouse.connectMode);
    out.push_back(std::move(connected));
    // A level that is not positive counts as not known yet, so such a mouse gives "connected"
    // alone.
    if (mouse.battery > 0) {
      auto battery = about("battery", mouse);
      battery["level"] = mouse.battery;
      battery["charging"] = mouse.chargeFlag != 0;
      out.push_back(std::move(battery));
    }
  }
  return out;
}

void ServiceEvents::watchChanged() {
  std::map<std::string, const MouseWatch::Mouse*> present;
  // A mouse whose access is denied is left out, so one that loses access later is treated as gone
  // and gets "disconnected".
  for (const auto& mouse : watch_.mice())
    if (!mouse.accessDenied) present[mouse.address] = &mouse;
  // Gone first: a mouse plugged in again is a new connection after the old one ended.
  for (auto it = known_.begin(); it != known_.end();) {
    if (present.count(it->first)) {
      ++it;
      continue;
    }
    auto hub = link_.notifications.find(it->first);
    if (it->second.observer && hub != link_.notifications.end()) hub->second->unobserve(it->second.observer);
    // Built before the erase, which destroys the copy it reads, and emitted after it, when `it`
    // already points to the next entry.
    auto gone = about("disconnected", it->second.mouse);
    it = known_.erase(it);
    emit(std::move(gone));
  }
  for (const auto& mouse : watch_.mice()) {
    if (mouse.accessDenied) continue;
    auto it = known_.find(mouse.address);
    // Zeros stand for a mouse not told about yet: a first level of 80 differs from 0 and is
    // emitted, while 80 with the same charge flag on the next pass is not.
    int toldBattery = 0, toldCharge = 0;
    if (it == known_.end()) {
      auto& known = known_[mouse.address];
      known.mouse = mouse;
      auto connected = about("connected", mouse);
      connected["mode"] = modeName(mouse.connectMode);
      emit(std::move(connected));
      it = known_.find(mouse.address);
    } else {
      toldBattery = it->second.mouse.battery;
      toldCharge = it->second.mouse.chargeFlag;
    }
    auto& known = it->second;
    // Overwrites the old battery values, which is why they were saved above.
    known.mouse = mouse;
    // When the hub did not exist earlier the observer is still 0, and each later change of the
    // watch tries again.
    if (!known.observer) observe(known);
    if (mouse.battery > 0 && (mouse.battery != toldBattery || mouse.chargeFlag != toldCharge)) {
      auto battery = about("battery", mouse);
      battery["level"] = mouse.battery;
      battery["charging"] = mouse.chargeFlag != 0;
      emit(std::move(battery));
    }
  }
}

// The mouse's own reports of its DPI stage and report rate (its buttons, or a write).
void ServiceEvents::observe(Known& known) {
  auto hub = link_.notifications.find(known.mouse.address);
  if (hub == link_.notifications.end()) return;
  known.rates = reportRatesOf(known.mouse.productName);
  // The observer keeps the address and looks the entry up at each report, since the entry may have
  // been erased by then; a reference could dangle.
  const std::string address = known.mouse.address;
  known.observer =
      hub->second->observe([this, address](const std::string& name, const device::NotificationPayload& payload) {
        const auto* statu = std::get_if<device::StatuReport>(&payload);
        auto it = known_.find(address);
        if (name != "statu" || !statu || it == known_.end()) return;
        auto& k = it->second;
        // `stage` starts at -1, so the first report is told too. Stages count from 0 in the report
        // and from 1 in the event: 2 is told as 3.
        if (statu->dpi != k.stage) {
          k.stage = statu->dpi;
          auto event = about("dpi", k.mouse);
          event["stage"] = statu->dpi + 1;
          emit(std::move(event));
        }
        // An index outside the model file's list is neither told nor stored: with four rates,
        // index 4 leaves `rate` as it was. With an empty list no index passes.
        if (statu->reportRate != k.rate && statu->reportRate >= 0 && statu->reportRate < std::ssize(k.rates)) {
          // The first report tells the rate in use; only a change is news.
          const bool first = k.rate < 0;
          k.rate = statu->reportRate;
          if (first) return;
          auto event = about("reportRate", k.mouse);
          event["rate"] = k.rates[static_cast<std::size_t>(statu->reportRate)];
          emit(std::move(event));
        }
      });
}

void ServiceEvents::tell(const context::MouseNews& news) {
  // Events are collected first and emitted after the walk, so no listener runs while `known_` is
  // being iterated.
  std::vector<Json> events;
  for (const auto& [address, known] : known_) {
    if (known.mouse.productName != news.product) continue;
    auto event = about(news.event.c_str(), known.mouse);
    if (news.event == "profile") {
      event["profile"] = news.profile;
      event["reason"] = news.why.reason;
      if (!news.why.app.empty()) event["app"] = news.why.app;
    } else {
      event["changed"] = news.changed;
    }
    events.push_back(std::move(event));
  }
  for (auto& event : events) emit(std::move(event));
}

int ServiceEvents::listen(std::function<void(const Json&)> listener) {
  const int id = nextId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void ServiceEvents::removeListener(int id) { listeners_.erase(id); }

void ServiceEvents::emit(Json event) {
  // Works on a copy, so a listener may add or remove listeners while it runs. One removed during
  // the round is still called in it; one added waits for the next event.
  auto listeners = listeners_;
  for (auto& [id, listener] : listeners) listener(event);
}

// A missing member falls back to empty text, 0 or false instead of throwing; a member of the wrong
// type still throws.
std::string ServiceEvents::text(const Json& e) {
  const std::string name = e.value("event", "");
  const std::string mouse = e.value("mouse", "");
  if (name == "connected") return "connected " + mouse + " " + e.value("mode", "");
  if (name == "disconnected") return "disconnected " + mouse;
  if (name == "battery")
    return "battery " + mouse + " " + std::to_string(e.value("level", 0)) + "%" +
           (e.value("charging", false) ? " charging" : "");
  if (name == "dpi") return "dpi " + mouse + " stage " + std::to_string(e.value("stage", 0));
  if (name == "reportRate") return "report-rate " + mouse + " " + std::to_string(e.value("rate", 0)) + " Hz";
  if (name == "profile") {
    const std::string reason = e.value("reason", "");
    // A reason not listed here, "commandLine" among them, ends in the last text.
    const std::string why = reason == "application" ? e.value("app", "") + " in front"
                            : reason == "process"   ? e.value("app", "") + " runs"
                            : reason == "returned"  ? "back to your choice"
                            : reason == "run"       ? "kt508wx run"
                            : reason == "panel"     ? "chosen in the window"
                                                    : "chosen on the command line";
    return "profile " + mouse + " " + e.value("profile", "") + " (" + why + ")";
  }
  if (name == "settings") {
    std::string changed;
    for (const auto& n : e.value("changed", Json::array()))
      if (n.is_string()) changed += " " + n.get<std::string>();
    return "settings " + mouse + changed;
  }
  // An event name without a text of its own is shown as its raw JSON.
  return e.dump();
}

}  // namespace kt::views
