// The performance view: sleep time with the never-sleep switch, wheel direction, wake-up
// method and report rate. Each choice is written at once as a whole settings record.
#pragma once

#include "views/device_page.h"
#include "records/settings_description.h"
#include "views/state_description.h"

namespace kt::views {

class PerformanceViewModel : public DescribedViewModel<PerformanceViewModel> {
 public:
  explicit PerformanceViewModel(DevicePage& page);
  ~PerformanceViewModel() override;

  static const StateDescription<PerformanceViewModel>& description();

  // The device context's fields changed (names as it announces them); the page calls this.
  void ctxChanged(const std::set<std::string>& names);

  // Each takes what the settings' description offers for its field (records/
  // settings_description.h) and throws std::out_of_range for anything else.
  // The sleep slider was released at `minutes` (0 to the slider's end).
  void releaseSleep(int minutes);
  void setNeverSleep(bool on);
  void setScrollDirection(int value);  // 0 forward, 1 reverse
  void setWakeUp(int value);           // 0 button, 1 moving or button
  // One of the model's rates by index; on a wired mouse the one choice shown writes nothing.
  void setReportRate(int value);

  // The choices of each field, as the description and the model file give them.
  std::vector<device::OfferedChoice> scrollChoices() const;
  std::vector<device::OfferedChoice> wakeChoices() const;
  std::vector<device::OfferedChoice> rateChoices() const;

  int sleepMinutes() const { return sleepMinutes_; }
  int rememberedMinutes() const { return rememberedMinutes_; }
  bool neverSleep() const { return neverSleep_; }
  int reportRate() const { return reportRate_; }
  bool wired() const;

  // What the sleep control starts at and falls back to when never-sleep is cleared.
  static constexpr int kDefaultSleepMinutes = 10;
  // The sleep slider's end (the description's); 0 is "never".
  static int maxSleepMinutes();

 private:
  void syncFromRecord();
  // Writes `value` into the field named `name` of the record, once the description offers it.
  void write(std::string_view name, int value, const char* whatKey);
  void requireOffered(std::string_view name, int value) const;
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
