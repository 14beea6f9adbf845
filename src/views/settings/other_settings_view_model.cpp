/*
 * Runs the factory reset and serves two stored preferences, battery notices and key labels. The
 * preferences are not cached here: each read goes to the page's store, and each change is saved
 * before it is announced. The reset passes its checks, then runs as a page task that raises a
 * flag, waits for the writes and reports success.
 */
#include "views/settings/other_settings_view_model.h"

#include "base/console.h"
#include "context/battery_notice_setting.h"
#include "context/key_labels_setting.h"
#include "keys/key_layout.h"
#include "views/write_notice.h"

namespace kt::views {

OtherSettingsViewModel::OtherSettingsViewModel(DevicePage& page)
    : DescribedViewModel(page.io(), "settings"), page_(page) {}

OtherSettingsViewModel::~OtherSettingsViewModel() = default;

const StateDescription<OtherSettingsViewModel>& OtherSettingsViewModel::description() {
  static const auto description =
      StateDescription<OtherSettingsViewModel>("SettingsState")
          .field("resetting", &OtherSettingsViewModel::resetting_,
                 "True while the reset is being written to the mouse.")
          .field("batteryNotices", &OtherSettingsViewModel::batteryNotices,
                 "Whether the desktop is told when the mouse's battery falls to 15 % and to 5 %.")
          .field("keyLabels", &OtherSettingsViewModel::keyLabels, "\"auto\" or the layout chosen to label the keys.")
          .field(
              "keyLayouts", [](const OtherSettingsViewModel&) { return keys::offeredLayouts(); },
              "The layouts the key labels can follow, \"us\" first.");
  return description;
}

// A failing read is logged and counts as on, so describing the state does not fail because of the
// store.
bool OtherSettingsViewModel::batteryNotices() const {
  try {
    return context::loadBatteryNotices(page_.store());
  } catch (const std::exception& e) {
    logWarn(std::string("the battery notice setting could not be read: ") + e.what());
    return true;
  }
}

void OtherSettingsViewModel::setBatteryNotices(bool on) {
  // A throwing save leaves before the announcement, so the page is not told of a change that was
  // not kept.
  context::saveBatteryNotices(page_.store(), on);
  changed("batteryNotices");
}

std::string OtherSettingsViewModel::keyLabels() const {
  try {
    // With no layout stored the answer is the automatic choice, the same as after a failed read.
    return context::loadKeyLabels(page_.store()).value_or(context::kAutomaticKeyLabels);
  } catch (const std::exception& e) {
    logWarn(std::string("the key labels setting could not be read: ") + e.what());
    return context::kAutomaticKeyLabels;
  }
}

void OtherSettingsViewModel::setKeyLabels(const std::string& choice) {
  context::saveKeyLabels(page_.store(), choice);
  changed("keyLabels");
}

void OtherSettingsViewModel::setResetting(bool resetting) {
  resetting_ = resetting;
  changed("resetting");
}

boost::asio::awaitable<void> OtherSettingsViewModel::restoreFactorySettings() {
  // Both checks come before the task is started, so a refused call leaves the flag and the mouse
  // as they were.
  if (!page_.ctx().connectedMouse()) throw NoDeviceError("no mouse is connected");
  // A second reset would interleave its writes with the first one's.
  if (resetting_) throw BusyError("a factory reset is already running");
  // The page's own work: nothing of this view is touched once the page has closed, and
  // nothing here after the wait.
  co_await page_.tasks().run(runReset());
}

boost::asio::awaitable<void> OtherSettingsViewModel::runReset() {
  setResetting(true);
  try {
    auto written = page_.ctx().restoreFactorySettings();
    // Has to come before the wait: when the wait throws, control goes straight to the handler and
    // nothing after it in this block runs.
    noticeIfNotApplied(page_, written, page_.translator().t("writeWhatFactory"));
    co_await written->wait();
  } catch (...) {
    // Lowered before the error goes on to the caller; otherwise the view would keep showing a
    // running reset and refuse the next one.
    setResetting(false);
    throw;
  }
  // Reached only when the wait ended without an error, so the success notice below never follows a
  // failed reset.
  setResetting(false);
  const auto& t = page_.translator();
  Notice notice;
  notice.status = "success";
  notice.title = t.t("restoreFactorySetting");
  notice.description = t.t("mouseReset");
  notice.durationMs = 3000;
  notice.position = "top";
  notice.closable = true;
  page_.sink().notice(notice);
}

}  // namespace kt::views
