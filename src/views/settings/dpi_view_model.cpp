/*
 * Holds the stages, range, selection and shown value of the DPI view and writes edits back as a
 * whole settings record. `takeModel` brings in the model's stages, and `syncFromRecord` lays the
 * record's values over them, but only while the context's `dpiSyncData` flag is set, which it then
 * clears. An edit changes the local state first, then a copy of the record that goes to
 * `applyMouseConfig`; without a record only the view changes. Apart from this, a handler on the
 * connected mouse turns its stage reports into delayed notices.
 */
#include "views/settings/dpi_view_model.h"

#include <algorithm>
#include "async/core_clock.h"
#include <cmath>
#include <stdexcept>

#include "base/console.h"
#include "records/device_facts.h"
#include "views/settings/settings_write.h"
#include "views/rule_timer.h"

namespace kt::views {

namespace {

const device::DpiFacts& dpiFacts() { return device::deviceFacts().dpi; }

// A range or stage value; nothing when the model file had none (0).
std::optional<int> given(int value) {
  if (value == 0) return std::nullopt;
  return value;
}

// An absent field and a stored 0 both mean "no value", so callers keep what they had.
std::optional<int> recordValue(const device::IntField& field) {
  if (!field || *field == 0) return std::nullopt;
  return static_cast<int>(*field);
}

}  // namespace

// Up to a `max` of 12000 the marks are fixed at 200, 1000, 2000 and so on to 12000, whatever `min`
// is. Above it they stand 4000 apart from `min`: for 100 to 26000, n is ceil(6.475) = 7, which
// gives 100, 4100 ... 24100 and then 26000.
std::vector<int> generatedSliderMarks(int min, int max) {
  std::vector<int> marks;
  if (max <= 12000) {
    marks.push_back(200);
    for (int m = 1000; m <= 12000; m += 1000) marks.push_back(m);
    return marks;
  }
  int n = static_cast<int>(std::ceil((max - min) / 4000.0));
  marks.push_back(min);
  for (int k = 1; k < n; ++k) marks.push_back(min + 4000 * k);
  // Equal `min` and `max` would otherwise give the same mark twice.
  if (marks.back() != max) marks.push_back(max);
  return marks;
}

std::string reportRateText(int index, const device::SettingsLimits& limits) {
  for (const auto& choice : device::choicesOf(*device::settingsField("report_rate"), limits))
    if (choice.value == index) return choice.word;
  // An index that matches no choice under these limits is shown as its number.
  return "未知(" + std::to_string(index) + ")";
}

DpiViewModel::DpiViewModel(DevicePage& page) : DescribedViewModel(page.io(), "dpi"), page_(page) {
  // The order matters: the stages must exist before the record's values are laid over them, and
  // the flag must be set before `syncFromRecord`, which otherwise returns at once. The context is
  // watched last, when the view is complete.
  takeModel();
  // A fresh view reads the record again as soon as there is one.
  page_.ctx().setDpiSyncData(true);
  syncFromRecord();
  installHandler();
  ctxWatch_ = page_.watchCtx([this](const std::set<std::string>& names) { ctxChanged(names); });
}

DpiViewModel::~DpiViewModel() {
  page_.unwatchCtx(ctxWatch_);
  uninstallHandler();
}

// The ends returned have defaults filled in, while the test looks at the model's raw values: a
// model without a maximum still gets two ends, but no marks.
SliderRange DpiViewModel::range() const {
  // Marks are drawn only for a range with a non-zero min and max.
  const bool drawn = range_.min != 0 && range_.max != 0;
  return {min_, max_, drawn ? marks_ : std::vector<int>{}};
}

const StateDescription<DpiViewModel>& DpiViewModel::description() {
  static const auto description = StateDescription<DpiViewModel>("DpiState")
                                      .field("stages", &DpiViewModel::stages_)
                                      .field("range", &DpiViewModel::range)
                                      .field("selected", &DpiViewModel::selected_)
                                      .field("count", &DpiViewModel::count_)
                                      .field("sliderValue", &DpiViewModel::sliderValue_)
                                      .field("entryValue", &DpiViewModel::entryValue_);
  return description;
}

// Several names can arrive together, so the order of the tests counts: new model stages first,
// then the selection, then the record's values over both.
void DpiViewModel::ctxChanged(const std::set<std::string>& names) {
  if (names.count("mouseDPIInfo") || names.count("mouseDPIGroups")) takeModel();
  if (names.count("mouseDpi") && !stages_.empty()) {
    int position = page_.ctx().state().mouseDpi;
    // A report of a stage the list does not have leaves the selection where it is.
    if (position >= 0 && static_cast<std::size_t>(position) < stages_.size()) selectAndShow(position);
  }
  // Must come before the next line, because `syncFromRecord` does nothing while the flag is false.
  if (names.count("profileIndex")) page_.ctx().setDpiSyncData(true);
  if (names.count("profileIndex") || names.count("dpiSyncData") || names.count("mouseConfigInfo")) syncFromRecord();
  if (names.count("connectedMouse") || names.count("mouseConfigInfo")) installHandler();
}

void DpiViewModel::takeModel() {
  const auto& s = page_.ctx().state();
  stages_ = s.mouseDPIGroups;
  range_ = s.mouseDPIInfo;
  min_ = given(range_.min).value_or(dpiFacts().min);
  max_ = given(range_.max).value_or(dpiFacts().max);
  // One end may come from the model and the other from the defaults, so they can be reversed;
  // `std::clamp` in `commit` needs them in order.
  if (max_ < min_) std::swap(min_, max_);
  marks_ = range_.sliderMarks;
  if (marks_.empty()) marks_ = generatedSliderMarks(min_, max_);
  changed("stages");
  changed("range");
}

// `otherwise` serves both a position outside the list and a stage without a value.
int DpiViewModel::stageValue(int position, int otherwise) const {
  if (position < 0 || static_cast<std::size_t>(position) >= stages_.size()) return otherwise;
  return given(stages_[static_cast<std::size_t>(position)].dpiValue).value_or(otherwise);
}

std::vector<int> DpiViewModel::stageValues() const {
  std::vector<int> values;
  // A stage without a value counts as `min_`, so `commit` sorts it to the front and stores that
  // number in it.
  for (std::size_t i = 0; i < stages_.size(); ++i) values.push_back(stageValue(static_cast<int>(i), min_));
  return values;
}

void DpiViewModel::setSelected(int value) {
  selected_ = value;
  changed("selected");
}

void DpiViewModel::setShownValue(std::optional<double> value) {
  sliderValue_ = value;
  entryValue_ = value;
  changed("sliderValue");
  changed("entryValue");
}

void DpiViewModel::selectAndShow(int position) {
  setSelected(position);
  setShownValue(stageValue(position, dpiFacts().valueWithoutStage));
}

void DpiViewModel::selectStage(int position) {
  // Both limits are needed: `count_` comes from the record or the model's default, and the stage
  // list can be longer or shorter than it.
  if (position < 0 || position >= count_ || static_cast<std::size_t>(position) >= stages_.size())
    throw std::out_of_range("there is no stage " + std::to_string(position));
  selectAndShow(position);
  const auto& record = page_.ctx().state().mouseConfigInfo;
  if (!record) return;
  // The copy carries the record's other settings along unchanged.
  auto next = *record;
  next.dpi_index = position;
  applyMouseConfig(page_, next, "writeWhatDpiStage");
}

void DpiViewModel::commit(std::optional<double> value) {
  // The mouse takes whole numbers: a fractional entry is rounded, never cut.
  double v = value && std::isfinite(*value) ? std::round(*value) : min_;
  // A missing, NaN or infinite entry has become `min_` by now. Clamping as double brings an entry
  // too large for int into range before the cast.
  v = std::clamp(v, static_cast<double>(min_), static_cast<double>(max_));
  int whole = static_cast<int>(v);
  setShownValue(whole);

  if (selected_ >= 0 && static_cast<std::size_t>(selected_) < stages_.size())
    stages_[static_cast<std::size_t>(selected_)].dpiValue = whole;
  // Values move between positions; colours and keys stay where they are.
  auto values = stageValues();
  // With 400, 800, 1600 and stage 0 set to 1000, the stages become 800, 1000, 1600 and the
  // selection moves to position 1. Among equal values the first position is selected.
  std::sort(values.begin(), values.end());
  for (std::size_t i = 0; i < values.size(); ++i) stages_[i].dpiValue = values[i];
  changed("stages");
  auto first = std::find(values.begin(), values.end(), whole);
  if (first != values.end()) setSelected(static_cast<int>(first - values.begin()));

  const auto& record = page_.ctx().state().mouseConfigInfo;
  if (!record) return;
  auto next = *record;
  // `selected_` already follows the moved value, so the index matches the sorted values written
  // below, at most six of them.
  next.dpi_index = selected_;
  for (std::size_t i = 0; i < values.size() && i < 6; ++i) next.dpiValue(static_cast<int>(i)) = values[i];
  applyMouseConfig(page_, next, "writeWhatDpi");
}

void DpiViewModel::restoreDefault() {
  const auto& s = page_.ctx().state();
  if (s.mouseDPIGroups.empty()) {
    page_.sink().console("mouseDPIGroups is empty or not loaded, cannot reset to defaults.");
    return;
  }
  int stageCount = static_cast<int>(s.mouseDPIGroups.size());
  // A model without a default count gives 6.
  int count = std::clamp(given(s.mouseDPIInfo.defaultCount).value_or(6), 1, 6);
  // The empty list has returned above, so `stageCount - 1` is at least 0 and the clamp's bounds
  // are in order.
  int selected = std::clamp(s.mouseDPIInfo.defaultSelected, 0, stageCount - 1);
  stages_ = s.mouseDPIGroups;
  changed("stages");
  count_ = count;
  changed("count");
  setSelected(selected);
  setShownValue(stageValue(selected, min_));

  const auto& record = s.mouseConfigInfo;
  if (!record) {
    page_.sink().console("mouseConfigInfo is null, cannot update device settings on reset.");
    return;
  }
  auto next = *record;
  next.dpi_index = selected;
  next.dpi_count = count;
  // A model stage without a value leaves the record's own value in place, unlike `commit`, which
  // writes `min_` for it.
  for (int i = 0; i < stageCount && i < 6; ++i)
    if (auto v = given(stages_[static_cast<std::size_t>(i)].dpiValue)) next.dpiValue(i) = *v;
  applyMouseConfig(page_, next, "writeWhatDpi");
}

void DpiViewModel::syncFromRecord() {
  auto& ctx = page_.ctx();
  const auto& record = ctx.state().mouseConfigInfo;
  if (!record || !ctx.state().dpiSyncData) return;
  // Absent fields count as 0, so a missing count becomes 1. An index of 4 with a count of 3
  // selects position 2, the last stage in use.
  int index = static_cast<int>(std::clamp<std::int64_t>(record->dpi_index.value_or(0), 0, 5));
  int count = static_cast<int>(std::clamp<std::int64_t>(record->dpi_count.value_or(0), 1, 6));
  count_ = count;
  changed("count");
  setSelected(std::min(index, count - 1));
  // A value missing from the record, or 0, keeps the stage's present value.
  for (int i = 0; i < 6 && static_cast<std::size_t>(i) < stages_.size(); ++i)
    if (auto v = recordValue(record->dpiValue(i))) stages_[static_cast<std::size_t>(i)].dpiValue = *v;
  changed("stages");
  setShownValue(stageValue(selected_, dpiFacts().valueWithoutStage));
  // Cleared last: later changes of the record leave the stages shown as they are until the flag is
  // set again.
  ctx.setDpiSyncData(false);
}

void DpiViewModel::installHandler() {
  uninstallHandler();
  auto mouse = page_.ctx().connectedMouse();
  if (!mouse) return;
  // Remembered so that `uninstallHandler` empties the slot of this very device, even when another
  // one is connected by then.
  handlerDevice_ = mouse;
  // The first report after an installation is accepted whatever the time of the last one.
  anyAccepted_ = false;
  // The device calls the slot synchronously; the view empties it before it goes.
  mouse->onChangeDpiAndReportRate() = [this](int stage, int rate) { onStageReport(stage, rate); };
}

void DpiViewModel::uninstallHandler() {
  if (handlerDevice_) handlerDevice_->onChangeDpiAndReportRate() = nullptr;
  handlerDevice_.reset();
}

void DpiViewModel::onStageReport(int stage, int rateIndex) {
  auto now = device::CoreClock::now();
  // A report inside the quiet time is dropped and does not extend it, since only accepted reports
  // set `lastAccepted_`.
  if (anyAccepted_ && now - lastAccepted_ < kQuietTime) return;
  anyAccepted_ = true;
  lastAccepted_ = now;

  int fallback = stage >= 0 && stage < 6 ? dpiFacts().fallbackStageValues[static_cast<std::size_t>(stage)]
                                         : dpiFacts().valueWithoutStage;
  // The record's value for the stage wins; without one, stages 0 to 5 use the fallback table and
  // others `valueWithoutStage`.
  int value = fallback;
  const auto& record = page_.ctx().state().mouseConfigInfo;
  if (record && stage >= 0 && stage < 6)
    if (auto v = recordValue(record->dpiValue(stage))) value = *v;

  // On the page's executor: the notice never comes after the page closed.
  auto timer = std::make_shared<device::CoreTimer>(page_.tasks().executor(), kNoticeDelay);
  // The handler holds `timer`, because destroying a timer cancels its wait. The DPI value is the
  // one found at the report, while the language and the rate's text are looked up when the notice
  // is shown.
  waitRuleTimer(*timer, [this, timer, stage, value, rateIndex](boost::system::error_code ec) {
    if (ec) return;
    const auto& tr = page_.translator();
    Notice notice;
    notice.status = "success";
    notice.title = tr.t("dpi_updated");
    // The language packs already break the text into its three lines.
    notice.description =
        tr.t("dpi_and_reportrate", {{"valueLevel", std::to_string(stage + 1)},
                                    {"value", std::to_string(value)},
                                    {"rate", reportRateText(rateIndex, page_.ctx().settingsLimits())}});
    notice.durationMs = 3000;
    notice.position = "bottom-right";
    notice.closable = true;
    page_.sink().notice(notice);
  });
}

}  // namespace kt::views
