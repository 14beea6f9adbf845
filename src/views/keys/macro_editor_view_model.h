// The macro editor (area "macroEditor"): the working copy of the macro of an open macro
// dialog, its play mode, its event list edited by hand or by recording, and the standard
// delay. It neither saves nor uploads: the macro library (its dialogs) does.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "views/device_page.h"
#include "views/keys/macro_edit_rules.h"
#include "views/state_description.h"

namespace kt::views {

// One key or mouse button event captured while recording, as the page saw it.
struct RecordedInput {
  bool mouse = false;   // a mouse button (else a key)
  bool down = false;    // press (else release)
  bool repeat = false;  // an automatic repeat of a held key
  std::string code;     // keys: the event's code ("KeyA"), may be empty
  std::string key;      // keys: the event's key ("Shift")
  int button = 0;       // mouse: 0 left, 1 middle, 2 right, 3 back, 4 forward
  double time = 0;      // the page's clock, milliseconds
};

// One event as the editor's page draws it.
struct MacroEventShown {
  std::string id;
  int type = 0;
  // Key events: the key's code ("KeyA"); mouse events: the button, 0 to 4, as text. Empty
  // while the event waits for its key or button; null for delays.
  std::optional<std::string> webCode;
  std::optional<std::string> action;
  std::optional<std::int64_t> delay;
  // Key events: the key's label (empty for a key without one).
  std::optional<std::string> label;

  static constexpr const char* tsName = "MacroEvent";
  static constexpr auto members() {
    using E = MacroEventShown;
    return std::tuple{kt::member("id", &E::id),
                      kt::member("type", &E::type, "1 key, 2 delay, 3 mouse button", "1 | 2 | 3"),
                      kt::member("webCode", &E::webCode),
                      kt::member("action", &E::action,
                                 "\"keydown\"/\"keyup\", \"mousedown\"/\"mouseup\"; \"\" or \"time\" for delays"),
                      kt::member("delay", &E::delay, "Delays only: whole milliseconds."),
                      kt::member("label", &E::label)};
  }
};

// Events appended (by recording) since the last change: the list from index `from` on.
struct MacroEventsAdded {
  std::size_t from = 0;
  std::vector<MacroEventShown> events;

  static constexpr const char* tsName = "MacroEventsAdded";
  static constexpr auto members() {
    return std::tuple{kt::member("from", &MacroEventsAdded::from), kt::member("events", &MacroEventsAdded::events)};
  }
};

class MacroEditorViewModel : public DescribedViewModel<MacroEditorViewModel> {
 public:
  explicit MacroEditorViewModel(DevicePage& page);
  ~MacroEditorViewModel() override;

  // "open": a macro is being edited; "type": its play mode; "events": its events, each with
  // the key label it shows; "modes": the play modes offered, in button order; "standardDelay"
  // and "standardDelayOn"; "recording". A change that only appended events (recording) is
  // announced as "eventsAdded" {"from": index, "events": [...]}: the list from that index on,
  // so that a long recording costs each change what its new events cost. It is no field of
  // the snapshot, and an announcement with "events" carries no "eventsAdded".
  static const StateDescription<MacroEditorViewModel>& description();
  void ctxChanged(const std::set<std::string>& names);
  void keyLayoutChanged() override { changed("events"); }

  // Used by the macro dialogs. Opening starts a fresh editor (standard delay 50, on).
  void open(device::Macro macro);
  void close();
  bool isOpen() const { return open_; }
  const device::Macro& macro() const { return macro_; }
  bool recording() const { return recording_; }
  // Name and mode are set by the dialogs; they report no change.
  void setName(const std::string& name);
  void setModeFromDialog(int mode);
  // Empties the event list (the dialogs' reset).
  void clearEvents();
  // Called after every change of the working copy, and when recording starts or stops.
  void setOnMacroChange(std::function<void()> onChange) { onMacroChange_ = std::move(onChange); }
  void setOnRecord(std::function<void(bool)> onRecord) { onRecord_ = std::move(onRecord); }

  // The editor's own operations. They throw std::invalid_argument for an unknown event or a
  // value out of place, and std::logic_error when no macro is open or the control is
  // disabled while recording.
  void setType(int mode);
  void setStandardDelay(std::string_view text);
  void setStandardDelayOn(bool on);
  void toggleDirection(const std::string& id);
  // The key of a key event and of its pair (views/keys/macro_edit_rules.h), as the user sees
  // one key. `modifiers` (web codes of modifier keys, held with it) are pressed before the pair
  // and released after it, each with the standard delay.
  void setKey(const std::string& id, const std::string& webCode, const std::vector<std::string>& modifiers = {});
  // Inserts after the event `id` (at the start for an empty id) the key events that type `text`
  // under the user's layout, the standard delay between them; returns how many events came.
  // Throws keys::UntypeableCharacter naming the first character the layout cannot type, and
  // std::invalid_argument when the macro could not hold them.
  std::size_t insertText(const std::string& id, std::string_view text);
  void setMouseButton(const std::string& id, int button);
  void setDelay(const std::string& id, std::string_view text);
  // `where` is "before" or "after"; `kind` is "mouse", "key" or "delay". Returns the new id.
  std::string insert(const std::string& id, std::string_view where, std::string_view kind);
  void remove(const std::string& id);
  // Moves the event to the index of the target event; onto itself nothing changes.
  void move(const std::string& id, const std::string& targetId);

  void startRecording(double time);
  void stopRecording();
  // Records the inputs in order and announces the list once; answers how many were recorded
  // (none while not recording; automatic repeats are skipped). Recording stops once the list
  // holds kMaxEditorEntries. Throws std::invalid_argument, recording none, when an input
  // cannot be read.
  std::size_t record(std::span<const RecordedInput> inputs);
  bool record(const RecordedInput& input) { return record(std::span(&input, 1)) == 1; }

 private:
  int workingType() const;
  // The working macro's events as the page draws them (key events with their label).
  std::vector<MacroEventShown> eventsShown() const;
  std::optional<MacroEventsAdded> eventsAdded(const std::set<std::string>& announced) const;
  void requireOpen() const;
  void requireNotRecording() const;
  std::size_t indexOf(const std::string& id) const;
  const std::vector<device::MacroAction>& actions() const { return macro_.actions; }
  void setActions(std::vector<device::MacroAction> list);
  void macroChanged(const char* field);
  void setRecording(bool on);
  void announced() override { addedFrom_.reset(); }

  DevicePage& page_;
  int ctxWatch_ = 0;
  bool open_ = false;
  device::Macro macro_;
  std::int64_t standardDelay_ = kStandardDelayMs;
  bool standardDelayOn_ = true;
  bool recording_ = false;
  double lastEventTime_ = 0;
  // The list's length before the first append since the last announcement.
  std::optional<std::size_t> addedFrom_;
  std::function<void()> onMacroChange_;
  std::function<void(bool)> onRecord_;
};

}  // namespace kt::views
