// The shared state of a device page: the connected device object, everything read from the
// mouse, the model's defaults, the user's selection state and the two stores. Views read it
// and change it through its setters; every change is announced once per loop turn.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/records.h"
#include "context/history_store.h"
#include "context/kv_store.h"
#include "context/macro_store.h"
#include "context/profile_overwrite.h"
#include "context/profile_store.h"
#include "context/share_store.h"
#include "i18n/translator.h"
#include "link/command_channel.h"
#include "async/pending_operation.h"
#include "records/device_facts.h"
#include "model/device_catalog.h"
#include "model/mouse_device.h"
#include "model/write_gate.h"
#include "protocol/mouse_frames.h"

namespace kt::context {

namespace asio = boost::asio;
using device::MouseConfig;
using device::MouseKey;

// -1, 0 or 1: dotted version texts compared part by part as numbers.
int compareVersions(const std::string& a, const std::string& b);

// The DPI range the views show before a model file has been loaded.
inline device::DpiInfo startingMouseDPIInfo() { return device::deviceFacts().dpi; }

// The one list of the state's fields: name, setter suffix, type, starting value. SETTABLE
// rows get a setter `set<Suffix>` that announces the field; READ_ONLY rows are changed only
// by the context itself (from the mouse). Each row is a member of DeviceState, a key of
// toJson, and a name of fieldNames(); a field added here is everywhere.
#define KT_DEVICE_STATE_FIELDS(SETTABLE, READ_ONLY)                                    \
  SETTABLE(deviceStatus, DeviceStatus, bool, false)                                    \
  SETTABLE(deviceName, DeviceName, std::string, "")                                    \
  SETTABLE(deviceId, DeviceId, std::string, "")                                        \
  SETTABLE(deviceVersion, DeviceVersion, std::string, "1.0.1")                         \
  SETTABLE(dongleVersion, DongleVersion, std::string, "1.0.1")                         \
  READ_ONLY(connectMode, std::string, "USB")                                           \
  READ_ONLY(battery, int, 0)                                                           \
  READ_ONLY(chargeFlag, int, 0)                                                        \
  READ_ONLY(mouseStatus, int, 0)                                                       \
  SETTABLE(mouseDpi, MouseDpi, int, 0)                                                 \
  SETTABLE(mouseReportRate, MouseReportRate, int, 0)                                   \
  SETTABLE(mouseKeys, MouseKeys, std::vector<MouseKey>, {})                            \
  SETTABLE(mouseConfigInfo, MouseConfigInfo, std::optional<MouseConfig>, std::nullopt) \
  SETTABLE(dpiSyncData, DpiSyncData, bool, true)                                       \
  SETTABLE(mouseLayout, MouseLayout, std::vector<device::KeyLayout>, {})               \
  SETTABLE(mouseDPIGroups, MouseDPIGroups, std::vector<device::DpiStage>, {})          \
  SETTABLE(mouseDPIInfo, MouseDPIInfo, device::DpiInfo, startingMouseDPIInfo())        \
  SETTABLE(mouseReportRates, MouseReportRates, device::ReportRates, {})                \
  SETTABLE(hasMacroType4, HasMacroType4, bool, false)                                  \
  SETTABLE(currentTab, CurrentTab, std::string, "home")                                \
  SETTABLE(selKeyIndex, SelKeyIndex, int, -1)                                          \
  SETTABLE(profileIndex, ProfileIndex, int, 0)                                         \
  SETTABLE(matchMode, MatchMode, bool, false)                                          \
  SETTABLE(macroProfiles, MacroProfiles, Json, Json::array())

// What the connected mouse and the model say, as the views read it.
struct DeviceState {
#define KT_STATE_MEMBER(field, Suffix, Type, start) Type field = start;
#define KT_STATE_READ_ONLY_MEMBER(field, Type, start) Type field = start;
  KT_DEVICE_STATE_FIELDS(KT_STATE_MEMBER, KT_STATE_READ_ONLY_MEMBER)
#undef KT_STATE_MEMBER
#undef KT_STATE_READ_ONLY_MEMBER
};

class DeviceContext : public std::enable_shared_from_this<DeviceContext> {
 public:
  // `translator` names bindings read from the mouse; it must outlive the context.
  static std::shared_ptr<DeviceContext> create(device::DeviceLink& link, KvStore& store,
                                               const i18n::Translator& translator);

  const DeviceState& state() const { return state_; }
  // On its cable the mouse reports at 1000 Hz whatever is written: the report rate is not
  // written then, by the view or the command line.
  bool wired() const { return state_.connectMode == device::kConnectModeWired; }
  const std::shared_ptr<device::MouseDevice>& connectedMouse() const { return connectedMouse_; }
  // The buttons of the model last loaded (the catalogue's), one per record of `mouseKeys`;
  // the fallback model's before any; and the write gate's rule for them.
  const std::vector<device::ModelButton>& buttons() const { return buttons_; }
  const device::ButtonRule& buttonRule() const { return buttonRule_; }
  // The model's factory bindings (its model file's), empty before a model was loaded.
  const std::vector<MouseKey>& factoryBindings() const { return factoryBindings_; }
  ProfileStore& profile() { return profile_; }
  const ProfileStore& profile() const { return profile_; }
  MacroStore& macro() { return macro_; }
  const MacroStore& macro() const { return macro_; }
  HistoryStore& history() { return history_; }

  // Keeps what is there now (the bindings and settings as last read or written, the stored
  // profile list and macro library) in this product's history, before a destructive change.
  void keepHistory(const std::string& what, const std::string& detail = {});
  // The entry as keepHistory would keep it now, changing nothing.
  HistoryEntry historySnapshot(const std::string& what, const std::string& detail = {});
  // Puts entry `position` (0 the newest) back, itself undoable: the bindings and settings go
  // through the one road, the stored lists get the entry's very text back, and the macro
  // library is uploaded, checked. Throws std::out_of_range for no such entry, std::logic_error
  // without a mouse, device::LinkFailed or std::runtime_error when the mouse did not take it.
  asio::awaitable<void> restoreHistory(std::size_t position);

  // Receives the names of the fields changed during one loop turn (stores included, as
  // "profile" and "macro"), once, on the next turn.
  void setOnChanged(std::function<void(const std::set<std::string>&)> onChanged) { onChanged_ = std::move(onChanged); }

  // Store keys whose stored value was damaged and set aside while connecting (key +
  // ".corrupt" holds it); the caller tells the user once and may clear the list.
  std::vector<std::string> damagedStoreKeys;

  // Set by the connect sequence when the mouse held other bindings or settings than the active
  // profile had stored (the profile's earlier content is in the history); the caller tells the
  // user once and may clear it. Not set when the profile list was just made from the mouse.
  std::optional<ProfileOverwrite> profileOverwritten;

  // Set by the connect sequence, once per pair of names: another product name of the same
  // model file holds profiles or macros while this one holds none of its own (or the other
  // way round); the caller offers to share them.
  std::optional<std::string> shareOffer;
  // The name this one shares its profiles and macros with, when sharing is on.
  std::optional<std::string> sharingWith();
  // Takes `partner`'s profiles and macros (what this name held goes into the history) and
  // keeps the two in step from now on: every later write of a list goes to both keys. The
  // mouse keeps what it holds: that goes into the taken active profile, as at a connection.
  void shareWith(const std::string& partner);
  // Stops keeping them in step; both copies stay as they are.
  void stopSharing();
  ShareStore& sharing() { return share_; }

  // Commands of the connected device that got no answer since `connectMouse` began, with
  // the operation's name and why (the operations themselves go on with what they have).
  std::vector<std::pair<std::string, device::LinkError>> linkFailures;

  // Setters of the fields that have one (setDeviceStatus, setDeviceName, ... setMacroProfiles).
#define KT_DECLARE_SETTER(field, Suffix, Type, start) void set##Suffix(Type value);
#define KT_NO_SETTER(field, Type, start)
  KT_DEVICE_STATE_FIELDS(KT_DECLARE_SETTER, KT_NO_SETTER)
#undef KT_DECLARE_SETTER
#undef KT_NO_SETTER

  // Every name toJson() gives and setOnChanged may announce: the state's fields, then
  // "connectedMouse", "profile" and "macro".
  static const std::vector<std::string>& fieldNames();
  // The TypeScript interface of toJson() ("DeviceContextState"), from the same table.
  static void writeTypeScript(kt::TsTypes& types);

  // Finds the device (filters as for the registry's listing; product name as the page
  // gives it) and runs the whole connect sequence. False when no device was found, or when
  // this user may not open it (`accessDenied` names the node then).
  asio::awaitable<bool> connectMouse(std::vector<device::HidFilter> filters, std::string productName = {});
  asio::awaitable<void> initAllMouseData(std::shared_ptr<device::MouseDevice> device);
  // The current settings, with the blank mouse's record for fields not known yet.
  MouseConfig currentSettings() const;
  // The connected model's settings over the blank mouse's record.
  MouseConfig modelSettings() const;
  // What the model lets each settings field take: the one source of the DPI range and the
  // report rates, for the write gate, the views' choices and the command line.
  device::SettingsLimits settingsLimits() const;
  // A settings write checked against a model before any mouse is connected (the command
  // line's arguments): throws device::WriteRefused as writeSettings would, changing nothing.
  static void checkSettings(const MouseConfig& wanted, const device::ModelDefaults& model);
  // The settings the last writeSettings found held with a value the mouse cannot take and
  // not being changed: the model's default went out for each (the caller tells the user).
  const std::vector<std::string>& lastRepairs() const { return lastRepairs_; }

  // The one road of a change to the mouse, whoever makes it (views, a profile switch, the
  // command line). Each write passes the write gate first (device::WriteRefused, naming what
  // the mouse cannot take, with nothing changed), then lands in the context and the active
  // profile, then is queued for the connected mouse at once, in call order. The returned
  // operation finishes when the mouse has answered every frame of the write, or with
  // device::LinkFailed naming the first that got no answer; a failure is logged whether or
  // not anyone waits. Without a mouse the operation is finished already.
  // A write the mouse did not answer stays in the store (the user's change), but the state
  // goes back to what the mouse was last known to hold (read or answered), unless a later
  // change has replaced it meanwhile: the views never show an unanswered value as the
  // mouse's.
  using Written = std::shared_ptr<device::PendingOperation>;
  // One frame's write, given the device it goes to.
  using DeviceWrite = std::function<asio::awaitable<device::CommandResult>(device::MouseDevice&)>;
  Written writeBindings(std::vector<MouseKey> keys);
  Written writeSettings(MouseConfig config);
  // The model's factory binding at one position, or at all of them (the mouse's own reset
  // command); both need a connected mouse for its model (std::logic_error otherwise).
  Written resetBinding(int position);
  Written resetAllBindings();
  // The model file's layout, DPI stages, settings and bindings, everywhere.
  Written restoreFactorySettings();
  // Makes a stored or imported profile's settings and bindings current. A profile from a
  // file may lack either part or hold values the mouse cannot take: a missing part is not
  // sent, and a value out of range (or missing) keeps the current one (logged).
  Written loadCustomProfile(const Profile& profile);
  // Applies `profileOverwritten`'s stored content to the mouse instead, as a profile switch
  // loads a profile, and gives the profile that content back. std::logic_error without one.
  Written applyStoredProfile();
  // The first value of a profile (as stored or imported) that the mouse cannot take, checked
  // as a request would be, not against what the mouse holds; nothing when all can go out.
  std::optional<device::WriteRefused> refusedProfileValue(const Profile& profile) const;
  // The position of the profile that changes land in.
  std::size_t activeProfilePosition() const;
  void disconnectMouse();
  // The node of the mouse `connectMouse` found but this user may not open: the context stays
  // unconnected (its page refuses every request of the views, src/server/rpc_page.h).
  const std::optional<std::string>& accessDenied() const { return accessDenied_; }

  // The state as the views receive it: every field, or only those named.
  Json toJson() const;
  Json toJson(const std::set<std::string>& fields) const;

 private:
  DeviceContext(device::DeviceLink& link, KvStore& store, const i18n::Translator& translator);
  void changed(const std::string& field);
  // Battery and charging have no public setter: only the mouse reports them.
  void setBattery(int level, int chargeFlag);
  asio::awaitable<std::shared_ptr<device::MouseDevice>> discoverMouse(std::vector<device::HidFilter> filters,
                                                                      std::string productName);
  device::ModelDefaults loadModelDefaults(device::MouseDevice& device);
  // The connected mouse's model defaults (read once per device); std::logic_error without a mouse.
  const device::ModelDefaults& connectedModel();
  void addDeviceListeners(device::MouseDevice& device);
  void storeMouseKeys(const std::vector<MouseKey>& keys);
  void storeMouseConfig(const MouseConfig& config);
  // The context and the active profile take the bindings or settings (already gated).
  void commitBindings(const std::vector<MouseKey>& keys);
  void commitSettings(const MouseConfig& config);
  // What the mouse holds once a frame is answered: its settings, its bindings, or neither.
  struct Held {
    std::optional<MouseConfig> settings;
    std::optional<std::vector<MouseKey>> keys;
  };
  struct FrameWrite {
    std::string operation;
    DeviceWrite write;
    Held lands;
  };
  // After the stores are loaded: the mirrors of a sharing pair, or the offer to share.
  void joinSharing(const std::string& productName);
  // The bindings' macro names from the library (after it changed under them).
  void renameMacroBindings();
  // After what the mouse holds went into profile `before` (at `position`): when it held other
  // bindings or settings, its earlier content goes into the history (`entry`, taken before
  // the store changed) and profileOverwritten says what differed.
  void keepOverwrittenProfile(std::size_t position, const Profile& before, HistoryEntry entry,
                              const std::optional<std::vector<MouseKey>>& keys,
                              const std::optional<MouseConfig>& config);
  // Queues the frames' writes on the connected mouse now, in order; see Written.
  Written send(std::vector<FrameWrite> writes);
  // One frame's outcome: the mouse holds what it answered; an unanswered write takes the
  // state back to what the mouse holds.
  void landed(const Held& lands, bool answered);

  device::DeviceLink& link_;
  KvStore& store_;
  const i18n::Translator& translator_;
  DeviceState state_;
  std::shared_ptr<device::MouseDevice> connectedMouse_;
  std::vector<device::ModelButton> buttons_ = device::fallbackCatalogEntry().buttons;
  device::ButtonRule buttonRule_;
  std::vector<MouseKey> factoryBindings_;
  std::vector<std::string> lastRepairs_;
  std::optional<std::string> accessDenied_;
  // What the connected mouse holds as far as it told us (read while connecting, or answered).
  Held held_;
  ProfileStore profile_;
  MacroStore macro_;
  HistoryStore history_;
  ShareStore share_;
  std::set<std::string> pendingChanges_;
  bool flushPosted_ = false;
  std::function<void(const std::set<std::string>&)> onChanged_;
};

}  // namespace kt::context
