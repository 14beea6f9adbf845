/*
 * Holds the working copy of one macro between open and close, changes it by hand edits or by
 * recorded inputs, and announces which state fields changed. A hand edit finds its event by id,
 * changes a copy of the list and passes it to setActions, so an edit that throws leaves the macro
 * as it was. Recording appends to the list in place and announces "eventsAdded", which carries
 * just the new tail. Edits need an open macro, and record takes inputs between startRecording and
 * stopRecording. The page context is watched too, since it decides the modes offered and can end a
 * recording.
 */
#include "views/keys/macro_editor_view_model.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "keys/key_codes.h"
#include "keys/key_labels.h"

namespace kt::views {

namespace {

// Limits the code text accepted by setKey and record, and cuts the modifier text quoted in
// setKey's error message.
constexpr std::size_t kMaxWebCodeBytes = 64;
constexpr int kLastMouseButton = 4;

using device::MacroAction;

// An event without a type reads as 0, outside the types 1 to 3 that the page knows.
int actionType(const MacroAction& action) { return static_cast<int>(action.type.value_or(0)); }

// A mouse button is stored as text when recorded and as a number when chosen by hand. Both give
// the same text here, so button 2 is "2" either way.
std::string webCodeText(const MacroAction& action) {
  if (const auto* text = std::get_if<std::string>(&action.webCode)) return *text;
  if (const auto* number = std::get_if<std::int64_t>(&action.webCode)) return std::to_string(*number);
  return {};
}

// An event as the page draws it: key events with their key's label under the user's layout
// (a key without one shows an empty box).
MacroEventShown eventShown(const MacroAction& action, const keys::KeyLayout& layout) {
  MacroEventShown e;
  e.id = action.id.value_or("");
  e.type = actionType(action);
  // Null means that no code is held. An empty string is passed on as it is, so the page can tell
  // an event still waiting for its key from a delay.
  if (!std::holds_alternative<std::monostate>(action.webCode)) e.webCode = webCodeText(action);
  e.action = action.action;
  e.delay = action.delay;
  if (e.type == ActionType::Key) {
    const auto code = webCodeText(action);
    const auto keyCode = keys::keyCodeOfWebCode(code);
    const auto relabelled = keyCode ? layout.labelOf(*keyCode) : std::nullopt;
    // The user's layout decides first. The general label is the fallback when the code has no key
    // code or the layout has no label for that key.
    e.label = relabelled ? *relabelled : keys::labelOfWebCode(code);
  }
  return e;
}

}  // namespace

MacroEditorViewModel::MacroEditorViewModel(DevicePage& page)
    : DescribedViewModel(page.io(), "macroEditor"), page_(page) {
  // The callback captures this, so the destructor must end the watch, or a later context change
  // would call into a destroyed object.
  ctxWatch_ = page_.watchCtx([this](const std::set<std::string>& names) { ctxChanged(names); });
}

MacroEditorViewModel::~MacroEditorViewModel() { page_.unwatchCtx(ctxWatch_); }

// A missing mode reads as -1, the same number the library dialogs use for a mode not chosen yet.
int MacroEditorViewModel::workingType() const { return static_cast<int>(macro_.type.value_or(-1)); }

std::vector<MacroEventShown> MacroEditorViewModel::eventsShown() const {
  std::vector<MacroEventShown> events;
  events.reserve(actions().size());
  for (const auto& a : actions()) events.push_back(eventShown(a, page_.keyLayout()));
  return events;
}

// Gives nothing when the whole list is announced anyway, when nothing was appended, or when the
// list is now shorter than the recorded start. Example: two inputs recorded onto 3 entries add 4,
// so "from" is 3 and entries 3 to 6 are sent.
std::optional<MacroEventsAdded> MacroEditorViewModel::eventsAdded(const std::set<std::string>& announced) const {
  const auto& list = actions();
  if (announced.count("events") || !addedFrom_ || *addedFrom_ > list.size()) return std::nullopt;
  MacroEventsAdded added{*addedFrom_, {}};
  for (auto i = *addedFrom_; i < list.size(); ++i) added.events.push_back(eventShown(list[i], page_.keyLayout()));
  return added;
}

const StateDescription<MacroEditorViewModel>& MacroEditorViewModel::description() {
  // Built once and shared by all editors. It holds ways to read the fields, not values, so each
  // read sees the current state.
  static const auto description =
      StateDescription<MacroEditorViewModel>("MacroEditorState")
          .field("open", &MacroEditorViewModel::open_)
          .field("type", &MacroEditorViewModel::workingType)
          .field("events", &MacroEditorViewModel::eventsShown)
          .field("modes",
                 [](const MacroEditorViewModel& v) { return offeredModes(v.page_.ctx().state().hasMacroType4); })
          .field("standardDelay", &MacroEditorViewModel::standardDelay_)
          .field("standardDelayOn", &MacroEditorViewModel::standardDelayOn_)
          .field("recording", &MacroEditorViewModel::recording_)
          .announcement("eventsAdded", &MacroEditorViewModel::eventsAdded,
                        "Events appended (by recording) since the last change: the list from index `from` on.");
  return description;
}

void MacroEditorViewModel::ctxChanged(const std::set<std::string>& names) {
  if (names.count("hasMacroType4")) changed("modes");
  // Leaving the tab ends recording, so that no key or click stays captured behind it.
  // The assignment tab is shown as "mousekey", and as "home" before the first tab click.
  const auto& tab = page_.ctx().state().currentTab;
  if (names.count("currentTab") && tab != "mousekey" && tab != "home" && recording_) stopRecording();
}

void MacroEditorViewModel::open(device::Macro macro) {
  // Ended before the macro is replaced, so the onRecord_ callback hears of the stop while the old
  // macro is still in place.
  if (recording_) setRecording(false);
  macro_ = std::move(macro);
  open_ = true;
  standardDelay_ = kStandardDelayMs;
  standardDelayOn_ = true;
  lastEventTime_ = 0;
  for (const auto& f : fields()) changed(f);
}

void MacroEditorViewModel::close() {
  if (recording_) setRecording(false);
  open_ = false;
  macro_ = {};
  for (const auto& f : fields()) changed(f);
}

void MacroEditorViewModel::requireOpen() const {
  if (!open_) throw std::logic_error("no macro is being edited");
}

void MacroEditorViewModel::requireNotRecording() const {
  requireOpen();
  if (recording_) throw std::logic_error("not possible while recording");
}

// Announces first, then calls the owner, whose callback therefore finds the working copy already
// changed.
void MacroEditorViewModel::macroChanged(const char* field) {
  changed(field);
  if (onMacroChange_) onMacroChange_();
}

// Announcing "events" sends the whole list and suppresses "eventsAdded", so a hand edit made
// between recorded bursts can't leave the page with a tail that doesn't fit.
void MacroEditorViewModel::setActions(std::vector<MacroAction> list) {
  macro_.actions = std::move(list);
  macroChanged("events");
}

void MacroEditorViewModel::setName(const std::string& name) {
  requireOpen();
  macro_.name = name;
  // The name is not a field of this editor's state, so nothing is announced and just the owner is
  // told.
  if (onMacroChange_) onMacroChange_();
}

// Checks neither the recording state nor whether the mode is offered. Callers do that first, as
// setType does below.
void MacroEditorViewModel::setModeFromDialog(int mode) {
  requireOpen();
  macro_.type = mode;
  macroChanged("type");
}

void MacroEditorViewModel::clearEvents() {
  requireOpen();
  setActions({});
}

// Also checks that a macro is open, so operations that begin with it need no check of their own.
// The index holds only until entries are inserted, erased or moved.
std::size_t MacroEditorViewModel::indexOf(const std::string& id) const {
  requireOpen();
  const auto& list = actions();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].id == id) return i;
  throw std::invalid_argument("the macro has no event " + id);
}

void MacroEditorViewModel::setType(int mode) {
  requireNotRecording();
  if (!isOfferedMode(mode, page_.ctx().state().hasMacroType4))
    throw std::invalid_argument("play mode " + std::to_string(mode) + " is not offered");
  setModeFromDialog(mode);
}

// Applies to delays made from now on. Those already in the list keep their value.
void MacroEditorViewModel::setStandardDelay(std::string_view text) {
  requireNotRecording();
  standardDelay_ = clampDelay(leadingInteger(text));
  // Announced also when the value stays, so that a field showing out-of-range text is reset.
  changed("standardDelay");
}

// Switched off, recording stores measured gaps. insertText and setKey go on using the standard
// delay.
void MacroEditorViewModel::setStandardDelayOn(bool on) {
  requireNotRecording();
  standardDelayOn_ = on;
  changed("standardDelayOn");
}

void MacroEditorViewModel::toggleDirection(const std::string& id) {
  auto i = indexOf(id);
  auto list = actions();
  auto& a = list[i];
  const std::string action = a.action.value_or("");
  switch (actionType(a)) {
    // A missing or unknown direction becomes a press. Just this event flips, and its partner is
    // left alone, unlike in setKey.
    case ActionType::Key: a.action = action == "keydown" ? "keyup" : "keydown"; break;
    case ActionType::Mouse: a.action = action == "mousedown" ? "mouseup" : "mousedown"; break;
    default: throw std::invalid_argument("a delay has no direction");
  }
  setActions(std::move(list));
}

void MacroEditorViewModel::setKey(const std::string& id, const std::string& webCode,
                                  const std::vector<std::string>& modifiers) {
  auto i = indexOf(id);
  if (actionType(actions()[i]) != ActionType::Key) throw std::invalid_argument("not a key event");
  if (webCode.empty() || webCode.size() > kMaxWebCodeBytes) throw std::invalid_argument("not a key code");
  constexpr int kFirstModifier = 224, kLastModifier = 231;
  for (const auto& m : modifiers) {
    const auto code = keys::keyCodeOfWebCode(m);
    if (!code || *code < kFirstModifier || *code > kLastModifier || m == webCode)
      throw std::invalid_argument("\"" + m.substr(0, kMaxWebCodeBytes) + "\" is not a modifier held with the key");
  }
  if (modifiers.size() > 8) throw std::invalid_argument("a key is held with at most eight modifiers");
  auto list = actions();
  // Looked up while the list still holds the old code. Both indices stay valid through the two
  // assignments, which move no entry.
  const auto pair = pairedKeyEvent(list, i);
  list[i].webCode = webCode;
  if (pair) list[*pair].webCode = webCode;
  if (!modifiers.empty()) {
    // Each modifier costs four entries: a press and a delay before the pair, a delay and a release
    // after it. Two modifiers turn 10 entries into 18.
    if (list.size() + 4 * modifiers.size() > kMaxEditorEntries)
      throw std::invalid_argument("a macro holds at most " + std::to_string(kMaxEditorEntries) + " events");
    const auto first = pair ? std::min(i, *pair) : i;
    const auto last = pair ? std::max(i, *pair) : i;
    std::vector<MacroAction> presses, releases;
    for (const auto& m : modifiers) {
      presses.push_back(keyAction(m, true));
      presses.push_back(delayAction(standardDelay_));
    }
    // Released in reverse order, so the modifiers nest around the key. Control and Shift with A
    // give Control down, Shift down, A down, A up, Shift up, Control up, with delays between the
    // modifiers and the pair.
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) {
      releases.push_back(delayAction(standardDelay_));
      releases.push_back(keyAction(*m, false));
    }
    // The releases go in first because they lie further back. Inserting the presses first would
    // shift the position computed from last.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(last + 1), releases.begin(), releases.end());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(first), presses.begin(), presses.end());
  }
  setActions(std::move(list));
}

std::size_t MacroEditorViewModel::insertText(const std::string& id, std::string_view text) {
  requireNotRecording();
  // An empty id means the start of the list, and otherwise the text goes right behind the named
  // event.
  const auto at = id.empty() ? std::size_t{0} : indexOf(id) + 1;
  std::vector<MacroAction> typed;
  // Skipped before the first key event, so n key events get n - 1 delays between them.
  const auto pause = [&] {
    if (!typed.empty()) typed.push_back(delayAction(standardDelay_));
  };
  const auto key = [&](int keyCode, bool down) {
    pause();
    typed.push_back(keyAction(std::string(*keys::webCodeOfKeyCode(keyCode)), down));
  };
  constexpr int kLeftShift = 225, kRightAlt = 230;
  // Each character is typed on its own, with Shift outermost and AltGr inside it. A shifted
  // character makes 4 key events and 3 delays, 7 entries, even when its neighbour needs Shift too.
  for (const auto& stroke : page_.keyLayout().typingOf(text)) {
    if (stroke.shift) key(kLeftShift, true);
    if (stroke.altGr) key(kRightAlt, true);
    key(stroke.keyCode, true);
    key(stroke.keyCode, false);
    if (stroke.altGr) key(kRightAlt, false);
    if (stroke.shift) key(kLeftShift, false);
  }
  // Text that needs no keystrokes changes nothing and announces nothing.
  if (typed.empty()) return 0;
  auto list = actions();
  // Joined to the events around it by the standard delay, as recording joins them.
  if (at > 0) typed.insert(typed.begin(), delayAction(standardDelay_));
  if (at < list.size()) typed.push_back(delayAction(standardDelay_));
  if (list.size() + typed.size() > kMaxEditorEntries)
    throw std::invalid_argument("a macro holds at most " + std::to_string(kMaxEditorEntries) + " events");
  // Counts the delays as well, including the joining ones. One shifted character placed between
  // two events returns 9.
  const auto count = typed.size();
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), typed.begin(), typed.end());
  setActions(std::move(list));
  return count;
}

void MacroEditorViewModel::setMouseButton(const std::string& id, int button) {
  auto i = indexOf(id);
  if (actionType(actions()[i]) != ActionType::Mouse) throw std::invalid_argument("not a mouse button event");
  if (button < 0 || button > kLastMouseButton) throw std::invalid_argument("mouse buttons are 0 to 4");
  auto list = actions();
  // Just the button changes, and the event stays a press or a release as it was.
  list[i].webCode = std::int64_t{button};  // chosen by hand: stored as a number
  setActions(std::move(list));
}

void MacroEditorViewModel::setDelay(const std::string& id, std::string_view text) {
  auto i = indexOf(id);
  if (actionType(actions()[i]) != ActionType::Delay) throw std::invalid_argument("not a delay");
  auto list = actions();
  list[i].delay = committedDelay(text);
  setActions(std::move(list));
}

std::string MacroEditorViewModel::insert(const std::string& id, std::string_view where, std::string_view kind) {
  auto i = indexOf(id);
  if (where != "before" && where != "after") throw std::invalid_argument("insert before or after an event");
  MacroAction made;
  if (kind == "mouse") made = newMouseAction();
  else if (kind == "key") made = newKeyAction();
  else if (kind == "delay") made = newDelayAction();
  else throw std::invalid_argument("events are mouse, key or delay");
  if (actions().size() >= kMaxEditorEntries)
    throw std::invalid_argument("a macro holds at most " + std::to_string(kMaxEditorEntries) + " events");
  // Copied now, because made is moved into the list below.
  std::string newId = *made.id;
  auto list = actions();
  // With the event at index 2, "before" inserts at 2 and "after" at 3. The new event comes alone,
  // without the joining delays that insertText adds.
  const auto at = where == "before" ? i : i + 1;
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(made));
  setActions(std::move(list));
  return newId;
}

void MacroEditorViewModel::remove(const std::string& id) {
  auto i = indexOf(id);
  auto list = actions();
  // Takes out this one entry. Neighbouring delays and the other half of a key pair stay.
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  setActions(std::move(list));
}

void MacroEditorViewModel::move(const std::string& id, const std::string& targetId) {
  auto from = indexOf(id);
  // Both ids are looked up before anything moves, so an unknown target throws and leaves the order
  // as it was.
  auto to = indexOf(targetId);
  if (from == to) return;
  setActions(movedAction(actions(), from, to));
}

// The flag is set before the announcement and the callback, so both already see the new state.
void MacroEditorViewModel::setRecording(bool on) {
  recording_ = on;
  changed("recording");
  if (onRecord_) onRecord_(on);
}

void MacroEditorViewModel::startRecording(double time) {
  requireOpen();
  if (!std::isfinite(time)) throw std::invalid_argument("not a time");
  // A second start keeps the running recording and its time base, so the next gap is still
  // measured from the last recorded input.
  if (recording_) return;
  lastEventTime_ = time;
  setRecording(true);
}

void MacroEditorViewModel::stopRecording() {
  if (recording_) setRecording(false);
}

std::size_t MacroEditorViewModel::record(std::span<const RecordedInput> inputs) {
  if (!open_ || !recording_) return 0;
  // A separate pass before any append, so one unreadable input late in a burst leaves the whole
  // burst unrecorded. Times must be finite because a NaN would pass through the clamp and can't be
  // converted to an integer.
  for (const auto& input : inputs) {
    if (!std::isfinite(input.time)) throw std::invalid_argument("not a time");
    if (!input.mouse && input.code.size() > kMaxWebCodeBytes) throw std::invalid_argument("not a key code");
  }

  // Appended in place (every input was read above), announced once for the whole burst.
  auto& list = macro_.actions;
  const std::size_t before = list.size();
  std::size_t recorded = 0;
  for (const auto& input : inputs) {
    // Skipped inputs leave lastEventTime_ alone, so the next gap runs from the last input that was
    // recorded.
    if (input.repeat) continue;
    if (input.mouse && (input.button < 0 || input.button > kLastMouseButton)) continue;
    // An event in an empty list needs no delay before it, and each later one brings its own. Three
    // inputs into an empty list give 1 + 2 + 2 = 5 entries.
    const std::size_t adds = list.empty() ? 1 : 2;
    if (list.size() + adds > kMaxEditorEntries) break;

    // The measured gap is clamped like a typed delay: the mouse keeps 16 bits of milliseconds.
    const double measured =
        std::clamp(std::floor(input.time - lastEventTime_), double(kMinDelayMs), double(kMaxDelayMs));
    const std::int64_t gap = standardDelayOn_ ? standardDelay_ : static_cast<std::int64_t>(measured);
    lastEventTime_ = input.time;

    if (!list.empty()) {
      MacroAction pause;
      pause.id = newActionId();
      pause.type = ActionType::Delay;
      pause.action = "";
      pause.delay = gap;
      list.push_back(std::move(pause));
    }
    MacroAction event;
    event.id = newActionId();
    if (input.mouse) {
      event.type = ActionType::Mouse;
      event.webCode = std::to_string(input.button);  // recorded: stored as text
      event.action = input.down ? "mousedown" : "mouseup";
    } else {
      event.type = ActionType::Key;
      event.webCode = recordedWebCode(input.code, input.key);
      event.action = input.down ? "keydown" : "keyup";
    }
    list.push_back(std::move(event));
    ++recorded;
  }
  // Full means no room for another delay and event together, so recording also ends with one entry
  // still free.
  const bool full = list.size() + 2 > kMaxEditorEntries;
  if (recorded > 0) {
    // Keeps the earliest start until the next announcement. Bursts that begin at 3 and then at 7
    // are sent together from 3.
    if (!addedFrom_) addedFrom_ = before;
    macroChanged("eventsAdded");
  }
  // A full list takes no more: the page sees recording end rather than inputs vanish.
  if (full) setRecording(false);
  return recorded;
}

}  // namespace kt::views
