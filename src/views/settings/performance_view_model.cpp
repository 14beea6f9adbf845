/*
 * Shows the sleep, wheel, wake-up and report-rate settings and writes each choice to the mouse.
 * Values come in from the context's settings record and its reported rate, through a watch that
 * lasts as long as the view. A choice goes the other way: it is checked against what the settings
 * description offers, shown at once, then put into a copy of the whole record and applied. The
 * sleep minutes and the never-sleep switch share one record field, where 0 means never.
 */
#include "views/settings/performance_view_model.h"

#include <stdexcept>

#include "views/settings/settings_write.h"

namespace kt::views {

namespace {

// For names the description holds: the looked-up pointer is dereferenced without a test.
const device::SettingsField& described(std::string_view name) { return *device::settingsField(name); }

// A field the record has no value for reads as 0.
int fieldOr0(const device::IntField& field) { return static_cast<int>(field.value_or(0)); }

}  // namespace

PerformanceViewModel::PerformanceViewModel(DevicePage& page) : DescribedViewModel(page.io(), "perf"), page_(page) {
  // Taken before the record is read, so the reported rate stands when there is no record yet;
  // otherwise the record's rate replaces it.
  reportRate_ = page_.ctx().state().mouseReportRate;
  syncFromRecord();
  ctxWatch_ = page_.watchCtx([this](const std::set<std::string>& names) { ctxChanged(names); });
}

PerformanceViewModel::~PerformanceViewModel() { page_.unwatchCtx(ctxWatch_); }

bool PerformanceViewModel::wired() const { return page_.ctx().wired(); }

const StateDescription<PerformanceViewModel>& PerformanceViewModel::description() {
  static const auto description =
      StateDescription<PerformanceViewModel>("PerfState")
          .field("sleepMinutes", &PerformanceViewModel::sleepMinutes_)
          .field("neverSleep", &PerformanceViewModel::neverSleep_)
          .field("scrollDirection", &PerformanceViewModel::scrollDirection_)
          .field("wakeUp", &PerformanceViewModel::wakeUp_)
          .field("reportRate", &PerformanceViewModel::reportRate_)
          .field("wired", &PerformanceViewModel::wired, "On its cable the mouse runs at 1000 Hz only.")
          .field(
              "sleepMaxMinutes", [](const PerformanceViewModel&) { return maxSleepMinutes(); },
              "The sleep slider's end; 0 is never.")
          .field("scrollChoices", &PerformanceViewModel::scrollChoices)
          .field("wakeChoices", &PerformanceViewModel::wakeChoices)
          .field("rateChoices", &PerformanceViewModel::rateChoices, "The model file's report rates, by index.");
  return description;
}

void PerformanceViewModel::ctxChanged(const std::set<std::string>& names) {
  // Handled before the reported rate: when both names arrive together, the record's rate is set
  // first and the reported one has the last word.
  if (names.count("mouseConfigInfo")) syncFromRecord();
  // The rate the mouse reports moves the selection; the record keeps the rate last written.
  if (names.count("mouseReportRate")) set(reportRate_, page_.ctx().state().mouseReportRate, "reportRate");
  if (names.count("connectMode")) changed("wired");
  if (names.count("mouseReportRates")) changed("rateChoices");
}

int PerformanceViewModel::maxSleepMinutes() { return static_cast<int>(described("sleep_light").offeredHigh); }

std::vector<device::OfferedChoice> PerformanceViewModel::scrollChoices() const {
  return device::choicesOf(described("scroll_flag"), page_.ctx().settingsLimits());
}

std::vector<device::OfferedChoice> PerformanceViewModel::wakeChoices() const {
  return device::choicesOf(described("wakeup_flag"), page_.ctx().settingsLimits());
}

std::vector<device::OfferedChoice> PerformanceViewModel::rateChoices() const {
  return device::choicesOf(described("report_rate"), page_.ctx().settingsLimits());
}

// Throws with the field's title and the offered values in the text. The setters that take a value
// call it before they change anything, so a refused value leaves both the view and the mouse
// alone.
void PerformanceViewModel::requireOffered(std::string_view name, int value) const {
  const auto& field = described(name);
  const auto limits = page_.ctx().settingsLimits();
  if (!device::offers(field, limits, value))
    throw std::out_of_range(std::string(field.title) + " must be " + device::offeredText(field, limits));
}

void PerformanceViewModel::syncFromRecord() {
  const auto& record = page_.ctx().state().mouseConfigInfo;
  // Without a record the shown values stay as they are rather than dropping to 0.
  if (!record) return;
  // One field drives both controls: 0 turns never-sleep on and leaves the remembered minutes at 10
  // if they were 10, while 5 turns it off and makes a remembered 10 into 5.
  int sleep = fieldOr0(record->sleep_light);
  set(sleepMinutes_, sleep, "sleepMinutes");
  set(neverSleep_, sleep == 0, "neverSleep");
  // Records set the remembered minutes only until the user has chosen some.
  if (rememberedMinutes_ == kDefaultSleepMinutes) rememberedMinutes_ = sleep == 0 ? kDefaultSleepMinutes : sleep;
  set(reportRate_, fieldOr0(record->report_rate), "reportRate");
  set(scrollDirection_, fieldOr0(record->scroll_flag), "scrollDirection");
  set(wakeUp_, fieldOr0(record->wakeup_flag), "wakeUp");
}

void PerformanceViewModel::write(std::string_view name, int value, const char* whatKey) {
  auto& ctx = page_.ctx();
  const auto& record = ctx.state().mouseConfigInfo;
  // With no mouse or no record there is nothing to base a write on, so the call ends quietly.
  if (!ctx.connectedMouse() || !record) return;
  // The mouse is given a whole record, so the other fields are carried over from the current one
  // and only the named member changes.
  auto next = *record;
  next.*described(name).member = value;
  applyMouseConfig(page_, next, whatKey);
}

void PerformanceViewModel::releaseSleep(int minutes) {
  requireOffered("sleep_light", minutes);
  set(sleepMinutes_, minutes, "sleepMinutes");
  // 0 is never remembered, since clearing never-sleep would then write 0 again and the mouse would
  // still not sleep.
  rememberedMinutes_ = minutes == 0 ? kDefaultSleepMinutes : minutes;
  set(neverSleep_, minutes == 0, "neverSleep");
  write("sleep_light", minutes, "writeWhatSleep");
}

void PerformanceViewModel::setNeverSleep(bool on) {
  set(neverSleep_, on, "neverSleep");
  // The remembered minutes are left untouched here, which is what lets the switch go back: after
  // releaseSleep(5), switching on writes 0 and switching off writes 5.
  int minutes = on ? 0 : rememberedMinutes_;
  set(sleepMinutes_, minutes, "sleepMinutes");
  write("sleep_light", minutes, "writeWhatSleep");
}

void PerformanceViewModel::setScrollDirection(int value) {
  requireOffered("scroll_flag", value);
  set(scrollDirection_, value, "scrollDirection");
  write("scroll_flag", value, "writeWhatScroll");
}

void PerformanceViewModel::setWakeUp(int value) {
  // Checked first, so the shown method changes only for a value the description offers.
  requireOffered("wakeup_flag", value);
  set(wakeUp_, value, "wakeUp");
  write("wakeup_flag", value, "writeWhatWakeUp");
}

void PerformanceViewModel::setReportRate(int value) {
  requireOffered("report_rate", value);
  // Comes after the check, so a rate that is not offered throws even on the cable, and before the
  // set, so an offered one leaves the shown rate alone there.
  if (wired()) return;
  set(reportRate_, value, "reportRate");
  write("report_rate", value, "writeWhatReportRate");
}

}  // namespace kt::views
