#include "views/keys/macro_editor_view_model.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "keys/key_labels.h"

namespace kt::views {

namespace {

constexpr std::size_t kMaxWebCodeBytes = 64;
constexpr int kLastMouseButton = 4;

int actionType(const Json& action) {
  auto it = action.find("type");
  return it != action.end() && it->is_number_integer() ? it->get<int>() : 0;
}

std::string webCodeText(const Json& action) {
  auto it = action.find("webCode");
  if (it == action.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return {};
}

// An event as the page draws it: key events with their key's label (a key without one shows
// an empty box).
Json eventJson(const Json& action) {
  Json e = action;
  if (actionType(action) == ActionType::Key) e["label"] = keys::labelOfWebCode(webCodeText(action));
  return e;
}

}  // namespace

MacroEditorViewModel::MacroEditorViewModel(DevicePage& page) : DescribedViewModel(page.io(), "macroEditor"), page_(page) {
  ctxWatch_ = page_.watchCtx([this](const std::set<std::string>& names) { ctxChanged(names); });
}

MacroEditorViewModel::~MacroEditorViewModel() { page_.unwatchCtx(ctxWatch_); }

const Json& MacroEditorViewModel::actions() const {
  static const Json none = Json::array();
  auto it = macro_.find("actions");
  return it != macro_.end() && it->is_array() ? *it : none;
}

int MacroEditorViewModel::workingType() const {
  auto it = macro_.find("type");
  return it != macro_.end() && it->is_number_integer() ? it->get<int>() : -1;
}

Json MacroEditorViewModel::eventsShown() const {
  Json events = Json::array();
  for (const auto& a : actions()) events.push_back(eventJson(a));
  return events;
}

std::optional<Json> MacroEditorViewModel::eventsAdded(const std::set<std::string>& announced) const {
  const auto& list = actions();
  if (announced.count("events") || !addedFrom_ || *addedFrom_ > list.size()) return std::nullopt;
  Json added = Json::array();
  for (auto i = *addedFrom_; i < list.size(); ++i) added.push_back(eventJson(list[i]));
  return Json{{"from", *addedFrom_}, {"events", std::move(added)}};
}

const StateDescription<MacroEditorViewModel>& MacroEditorViewModel::description() {
  static const auto description = StateDescription<MacroEditorViewModel>("MacroEditorState")
      .field("open", &MacroEditorViewModel::open_)
      .field("type", &MacroEditorViewModel::workingType)
      .field("events", &MacroEditorViewModel::eventsShown, nullptr, "MacroEvent[]")
      .field("modes", [](const MacroEditorViewModel& v) { return offeredModes(v.page_.ctx().state().hasMacroType4); })
      .field("standardDelay", &MacroEditorViewModel::standardDelay_)
      .field("standardDelayOn", &MacroEditorViewModel::standardDelayOn_)
      .field("recording", &MacroEditorViewModel::recording_)
      .announcement("eventsAdded", &MacroEditorViewModel::eventsAdded,
                    "Events appended (by recording) since the last change: the list from index `from` on.",
                    "MacroEventsAdded");
  return description;
}

void MacroEditorViewModel::ctxChanged(const std::set<std::string>& names) {
  if (names.count("hasMacroType4")) changed("modes");
  // Leaving the tab ends recording, so that no key or click stays captured behind it.
  // The assignment tab is shown as "mousekey", and as "home" before the first tab click.
  const auto& tab = page_.ctx().state().currentTab;
  if (names.count("currentTab") && tab != "mousekey" && tab != "home" && recording_) stopRecording();
}

void MacroEditorViewModel::open(Json macro) {
  if (recording_) setRecording(false);
  macro_ = macro.is_object() ? std::move(macro) : Json::object();
  if (!macro_.contains("actions") || !macro_["actions"].is_array()) macro_["actions"] = Json::array();
  open_ = true;
  standardDelay_ = kStandardDelayMs;
  standardDelayOn_ = true;
  lastEventTime_ = 0;
  for (const auto& f : fields()) changed(f);
}

void MacroEditorViewModel::close() {
  if (recording_) setRecording(false);
  open_ = false;
  macro_ = Json::object();
  for (const auto& f : fields()) changed(f);
}

void MacroEditorViewModel::requireOpen() const {
  if (!open_) throw std::logic_error("no macro is being edited");
}

void MacroEditorViewModel::requireNotRecording() const {
  requireOpen();
  if (recording_) throw std::logic_error("not possible while recording");
}

void MacroEditorViewModel::macroChanged(const char* field) {
  changed(field);
  if (onMacroChange_) onMacroChange_();
}

void MacroEditorViewModel::setActions(Json list) {
  macro_["actions"] = std::move(list);
  macroChanged("events");
}

void MacroEditorViewModel::setName(const std::string& name) {
  requireOpen();
  macro_["name"] = name;
  if (onMacroChange_) onMacroChange_();
}

void MacroEditorViewModel::setModeFromDialog(int mode) {
  requireOpen();
  macro_["type"] = mode;
  macroChanged("type");
}

void MacroEditorViewModel::clearEvents() {
  requireOpen();
  setActions(Json::array());
}

std::size_t MacroEditorViewModel::indexOf(const std::string& id) const {
  requireOpen();
  const auto& list = actions();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].is_object() && list[i].value("id", std::string{}) == id) return i;
  throw std::invalid_argument("the macro has no event " + id);
}

void MacroEditorViewModel::setType(int mode) {
  requireNotRecording();
  if (!isOfferedMode(mode, page_.ctx().state().hasMacroType4))
    throw std::invalid_argument("play mode " + std::to_string(mode) + " is not offered");
  setModeFromDialog(mode);
}

void MacroEditorViewModel::setStandardDelay(std::string_view text) {
  requireNotRecording();
  standardDelay_ = clampDelay(leadingInteger(text));
  // Announced also when the value stays, so that a field showing out-of-range text is reset.
  changed("standardDelay");
}

void MacroEditorViewModel::setStandardDelayOn(bool on) {
  requireNotRecording();
  standardDelayOn_ = on;
  changed("standardDelayOn");
}

void MacroEditorViewModel::toggleDirection(const std::string& id) {
  auto i = indexOf(id);
  Json list = actions();
  auto& a = list[i];
  const std::string action = a.value("action", std::string{});
  switch (actionType(a)) {
    case ActionType::Key:
      a["action"] = action == "keydown" ? "keyup" : "keydown";
      break;
    case ActionType::Mouse:
      a["action"] = action == "mousedown" ? "mouseup" : "mousedown";
      break;
    default:
      throw std::invalid_argument("a delay has no direction");
  }
  setActions(std::move(list));
}

void MacroEditorViewModel::setKey(const std::string& id, const std::string& webCode) {
  auto i = indexOf(id);
  if (actionType(actions()[i]) != ActionType::Key) throw std::invalid_argument("not a key event");
  if (webCode.empty() || webCode.size() > kMaxWebCodeBytes) throw std::invalid_argument("not a key code");
  Json list = actions();
  list[i]["webCode"] = webCode;
  setActions(std::move(list));
}

void MacroEditorViewModel::setMouseButton(const std::string& id, int button) {
  auto i = indexOf(id);
  if (actionType(actions()[i]) != ActionType::Mouse) throw std::invalid_argument("not a mouse button event");
  if (button < 0 || button > kLastMouseButton) throw std::invalid_argument("mouse buttons are 0 to 4");
  Json list = actions();
  list[i]["webCode"] = button;  // chosen by hand: stored as a number
  setActions(std::move(list));
}

void MacroEditorViewModel::setDelay(const std::string& id, std::string_view text) {
  auto i = indexOf(id);
  if (actionType(actions()[i]) != ActionType::Delay) throw std::invalid_argument("not a delay");
  Json list = actions();
  list[i]["delay"] = committedDelay(text);
  setActions(std::move(list));
}

std::string MacroEditorViewModel::insert(const std::string& id, std::string_view where, std::string_view kind) {
  auto i = indexOf(id);
  if (where != "before" && where != "after") throw std::invalid_argument("insert before or after an event");
  Json made;
  if (kind == "mouse") made = newMouseAction();
  else if (kind == "key") made = newKeyAction();
  else if (kind == "delay") made = newDelayAction();
  else throw std::invalid_argument("events are mouse, key or delay");
  if (actions().size() >= kMaxEditorEntries)
    throw std::invalid_argument("a macro holds at most " + std::to_string(kMaxEditorEntries) + " events");
  std::string newId = made["id"];
  Json list = actions();
  const auto at = where == "before" ? i : i + 1;
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(made));
  setActions(std::move(list));
  return newId;
}

void MacroEditorViewModel::remove(const std::string& id) {
  auto i = indexOf(id);
  Json list = actions();
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  setActions(std::move(list));
}

void MacroEditorViewModel::move(const std::string& id, const std::string& targetId) {
  auto from = indexOf(id);
  auto to = indexOf(targetId);
  if (from == to) return;
  setActions(movedAction(actions(), from, to));
}

void MacroEditorViewModel::setRecording(bool on) {
  recording_ = on;
  changed("recording");
  if (onRecord_) onRecord_(on);
}

void MacroEditorViewModel::startRecording(double time) {
  requireOpen();
  if (!std::isfinite(time)) throw std::invalid_argument("not a time");
  if (recording_) return;
  lastEventTime_ = time;
  setRecording(true);
}

void MacroEditorViewModel::stopRecording() {
  if (recording_) setRecording(false);
}

std::size_t MacroEditorViewModel::record(std::span<const RecordedInput> inputs) {
  if (!open_ || !recording_) return 0;
  for (const auto& input : inputs) {
    if (!std::isfinite(input.time)) throw std::invalid_argument("not a time");
    if (!input.mouse && input.code.size() > kMaxWebCodeBytes) throw std::invalid_argument("not a key code");
  }

  // Appended in place (every input was read above), announced once for the whole burst.
  Json& list = actions();
  const std::size_t before = list.size();
  std::size_t recorded = 0;
  for (const auto& input : inputs) {
    if (input.repeat) continue;
    if (input.mouse && (input.button < 0 || input.button > kLastMouseButton)) continue;
    const std::size_t adds = list.empty() ? 1 : 2;
    if (list.size() + adds > kMaxEditorEntries) break;

    // The measured gap is clamped like a typed delay: the mouse keeps 16 bits of milliseconds.
    const double measured =
        std::clamp(std::floor(input.time - lastEventTime_), double(kMinDelayMs), double(kMaxDelayMs));
    const std::int64_t gap = standardDelayOn_ ? standardDelay_ : static_cast<std::int64_t>(measured);
    lastEventTime_ = input.time;

    if (!list.empty())
      list.push_back({{"id", newActionId()}, {"type", ActionType::Delay}, {"action", ""}, {"delay", gap}});
    if (input.mouse) {
      list.push_back({{"id", newActionId()},
                      {"type", ActionType::Mouse},
                      {"webCode", std::to_string(input.button)},
                      {"action", input.down ? "mousedown" : "mouseup"}});
    } else {
      list.push_back({{"id", newActionId()},
                      {"type", ActionType::Key},
                      {"webCode", recordedWebCode(input.code, input.key)},
                      {"action", input.down ? "keydown" : "keyup"}});
    }
    ++recorded;
  }
  const bool full = list.size() + 2 > kMaxEditorEntries;
  if (recorded > 0) {
    if (!addedFrom_) addedFrom_ = before;
    macroChanged("eventsAdded");
  }
  // A full list takes no more: the page sees recording end rather than inputs vanish.
  if (full) setRecording(false);
  return recorded;
}

}  // namespace kt::views
