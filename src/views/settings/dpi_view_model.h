// The DPI view: the mouse's DPI stages, the selected stage, the stage values edited by number
// or slider, the model's defaults, and the notice shown when the mouse itself reports a new
// stage or report rate.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "async/core_clock.h"
#include "records/model_parts.h"
#include "views/device_page.h"
#include "views/state_description.h"

namespace kt::views {

// The slider marks a range without its own marks gets.
std::vector<int> generatedSliderMarks(int min, int max);

// The rate text of a report-rate index among the model's rates ("125" ... "1000"), "未知(n)"
// for anything else.
std::string reportRateText(int index, const device::SettingsLimits& limits);

// The slider's range as the page draws it.
struct SliderRange {
  int min = 0;
  int max = 0;
  std::vector<int> marks;

  static constexpr const char* tsName = "DpiRange";
  static constexpr auto members() {
    return std::tuple{
        kt::member("min", &SliderRange::min), kt::member("max", &SliderRange::max),
        kt::member("marks", &SliderRange::marks, "Labelled points of the slider; empty when none are drawn.")};
  }
};

class DpiViewModel : public DescribedViewModel<DpiViewModel> {
 public:
  explicit DpiViewModel(DevicePage& page);
  ~DpiViewModel() override;

  static const StateDescription<DpiViewModel>& description();

  // The device context's fields changed (names as it announces them).
  void ctxChanged(const std::set<std::string>& names);

  // Throws std::out_of_range for a position that is not a shown stage.
  void selectStage(int position);
  // A value typed or dragged to; nothing for an empty or unreadable entry.
  void commit(std::optional<double> value);
  void restoreDefault();

  // State, as the page draws it.
  const std::vector<device::DpiStage>& stages() const { return stages_; }
  int selected() const { return selected_; }
  int count() const { return count_; }
  int min() const { return min_; }
  int max() const { return max_; }
  std::optional<double> sliderValue() const { return sliderValue_; }

  // How far apart two stage reports must be for the second to be announced.
  static constexpr std::chrono::milliseconds kQuietTime{500};
  // How long after an accepted report its notice shows.
  static constexpr std::chrono::milliseconds kNoticeDelay{500};

 private:
  void takeModel();
  void selectAndShow(int position);
  void syncFromRecord();
  void installHandler();
  void uninstallHandler();
  void onStageReport(int stage, int rateIndex);
  int stageValue(int position, int otherwise) const;
  std::vector<int> stageValues() const;
  void setSelected(int value);
  void setShownValue(std::optional<double> value);

  DevicePage& page_;
  int ctxWatch_ = 0;
  SliderRange range() const;

  std::vector<device::DpiStage> stages_;
  device::DpiInfo range_;
  int min_ = 0;  // takeModel() sets both
  int max_ = 0;
  std::vector<int> marks_;
  int selected_ = 0;
  int count_ = 6;
  std::optional<double> sliderValue_;
  std::optional<double> entryValue_;

  std::shared_ptr<device::MouseDevice> handlerDevice_;
  device::CoreClock::time_point lastAccepted_{};
  bool anyAccepted_ = false;
  // Lets a notice whose delay runs out after the view is gone do nothing.
};

}  // namespace kt::views
