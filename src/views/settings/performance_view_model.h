// The performance view: sleep time with the never-sleep switch, wheel direction, wake-up
// method and report rate. Each choice is written at once as a whole settings record.
#pragma once

#include "views/device_page.h"
#include "views/state_description.h"

namespace kt::views {

class PerformanceViewModel : public DescribedViewModel<PerformanceViewModel> {
 public:
  explicit PerformanceViewModel(DevicePage& page);
  ~PerformanceViewModel() override;

  static const StateDescription<PerformanceViewModel>& description();

  // The device context's fields changed (names as it announces them); the page calls this.
  void ctxChanged(const std::set<std::string>& names);

  // The sleep slider was released at `minutes` (0 to 100).
  void releaseSleep(int minutes);
  void setNeverSleep(bool on);
  void setScrollDirection(int value);  // 0 forward, 1 reverse
  void setWakeUp(int value);           // 0 button, 1 moving or button
  // 0 to 3; on a wired mouse the one choice shown writes nothing.
  void setReportRate(int value);

  int sleepMinutes() const { return sleepMinutes_; }
  int rememberedMinutes() const { return rememberedMinutes_; }
  bool neverSleep() const { return neverSleep_; }
  int reportRate() const { return reportRate_; }
  bool wired() const;

  // What the sleep control starts at and falls back to when never-sleep is cleared.
  static constexpr int kDefaultSleepMinutes = 10;
  // The sleep slider's end; 0 is "never".
  static constexpr int kMaxSleepMinutes = 100;

 private:
  void syncFromRecord();
  void write(device::IntField device::MouseConfig::*field, int value, const char* whatKey);
  template <class T>
  void set(T& member, T value, const char* name) {
    member = value;
    changed(name);
  }

  DevicePage& page_;
  int ctxWatch_ = 0;
  int sleepMinutes_ = kDefaultSleepMinutes;
  int rememberedMinutes_ = kDefaultSleepMinutes;
  bool neverSleep_ = false;
  int scrollDirection_ = 0;
  int wakeUp_ = 1;
  int reportRate_ = 0;
};

}  // namespace kt::views
