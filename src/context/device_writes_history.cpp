// The history's side of the one road: what a destructive change keeps beforehand, and the
// restore of a kept entry (bindings, settings and macro library to the mouse, the stored lists
// back as they were).
#include <chrono>

#include "base/console.h"
#include "context/device_context.h"
#include "model/macro_upload.h"

namespace kt::context {

HistoryEntry DeviceContext::historySnapshot(const std::string& what, const std::string& detail) {
  HistoryEntry entry;
  entry.time =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  entry.what = what;
  entry.detail = detail;
  entry.mouseKeys = state_.mouseKeys;
  entry.mouseConfig = state_.mouseConfigInfo;
  const auto& name = profile_.productName();
  if (!name.empty()) {
    entry.profiles = store_.get(profile_.storageKey());
    entry.macros = store_.get(macro_.storageKey());
  }
  return entry;
}

void DeviceContext::keepHistory(const std::string& what, const std::string& detail) {
  // Before the first connection there is no product to keep anything for.
  const auto& name = profile_.productName();
  if (name.empty()) return;
  history_.keep(name, historySnapshot(what, detail));
}

asio::awaitable<void> DeviceContext::restoreHistory(std::size_t position) {
  auto self = shared_from_this();
  if (!connectedMouse_) throw std::logic_error("no mouse is connected");
  const std::string name = profile_.productName();
  auto entries = history_.entries(name);
  if (position >= entries.size()) throw std::out_of_range("the history holds no entry " + std::to_string(position + 1));
  HistoryEntry entry = std::move(entries[position]);
  keepHistory(kHistoryRestore, std::to_string(entry.time));

  // Through the road first: it lands the records in the active profile of the present list,
  // which the entry's own text then replaces whole.
  std::vector<Written> writes;
  if (!entry.mouseKeys.empty()) writes.push_back(writeBindings(entry.mouseKeys));
  if (entry.mouseConfig) {
    setDpiSyncData(true);
    writes.push_back(writeSettings(*entry.mouseConfig));
  }
  if (entry.profiles) {
    store_.set(profile_.storageKey(), *entry.profiles);
    profile_.initProfiles(name);
    setProfileIndex(static_cast<int>(profile_.activeProfilePosition().value_or(0)));
  }
  if (entry.macros) {
    store_.set(macro_.storageKey(), *entry.macros);
    macro_.initMacro(name);
  } else {
    macro_.setMacroList({});  // there was no library then
  }
  auto upload = co_await device::uploadMacroLibrary(connectedMouse_, macro_.macroList());
  for (auto& w : writes) co_await w->wait();
  if (!upload.ok()) throw std::runtime_error("the macro library did not reach the mouse whole");
  logInfo("restored the history entry of " + entry.what);
}

DeviceContext::Written DeviceContext::applyStoredProfile() {
  if (!profileOverwritten) throw std::logic_error("the connection replaced no stored profile");
  ProfileOverwrite overwrite = std::move(*profileOverwritten);
  profileOverwritten.reset();
  keepHistory(kHistoryStoredApplied, overwrite.stored.nameText());
  // The profile gets its earlier content back when it is still there under its name.
  const auto position = overwrite.profilePosition;
  if (position < profile_.profiles().size() &&
      profile_.profiles()[position].nameText() == overwrite.stored.nameText()) {
    Profile restored = overwrite.stored;
    restored.active = true;
    profile_.changeProfile(position, std::move(restored));
    setProfileIndex(static_cast<int>(position));
  }
  return loadCustomProfile(overwrite.stored);
}

}  // namespace kt::context
