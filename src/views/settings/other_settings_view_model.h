// The other-settings view (area "settings"): the factory reset of the mouse, and whether the
// desktop is told when the mouse's battery runs low and which layout labels the keys (both
// stored with the other settings).
#pragma once

#include <boost/asio/awaitable.hpp>

#include "views/device_page.h"
#include "views/state_description.h"

namespace kt::views {

// The device page has no connected device object.
struct NoDeviceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The action is already running.
struct BusyError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class OtherSettingsViewModel : public DescribedViewModel<OtherSettingsViewModel> {
 public:
  explicit OtherSettingsViewModel(DevicePage& page);
  ~OtherSettingsViewModel() override;

  static const StateDescription<OtherSettingsViewModel>& description();

  // Puts the factory settings and bindings back and completes once all of it reached the
  // mouse; then the success notice goes to the page. Throws NoDeviceError without a device
  // object and BusyError while a reset runs; a failing reset throws (device::LinkFailed when
  // the mouse did not answer) and shows no notice; PageClosed when the page closes first.
  boost::asio::awaitable<void> restoreFactorySettings();

  bool resetting() const { return resetting_; }

  // The low-battery notifications: stored first, so a choice that cannot be kept changes
  // nothing (context::KvStoreError).
  bool batteryNotices() const;
  void setBatteryNotices(bool on);

  // "Key labels": "auto" or the layout that names the keys whatever the desktop's is. Stored
  // first; a choice that is no offered layout is refused (std::invalid_argument), one that
  // cannot be kept changes nothing (context::KvStoreError). The session then relabels.
  std::string keyLabels() const;
  void setKeyLabels(const std::string& choice);

 private:
  boost::asio::awaitable<void> runReset();
  void setResetting(bool resetting);

  DevicePage& page_;
  bool resetting_ = false;
};

}  // namespace kt::views
