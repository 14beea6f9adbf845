/*
 * Turns the differences between a mouse and its stored profile into translated text, and holds the
 * finding on show. The free functions need a translator and the finding, not a page. The view
 * model moves the finding out of the device context, at construction and again on context changes,
 * and notice() builds the text from it at every read. applyStored() hands the finding back to the
 * context and waits for the write. A completed write clears it, as dismiss() does, and notice() is
 * then empty.
 */
#include "views/settings/profile_overwrite_view_model.h"

#include "keys/binding_name.h"
#include "keys/key_tables.h"
#include "views/settings/other_settings_view_model.h"

namespace kt::views {

namespace {

// Counts the closing "more" row too: seven differences show as five rows and one that says 2 more.
constexpr std::size_t kShownItems = 6;

std::string profileShownName(const i18n::Translator& t, const std::string& name) {
  return name == "onboardConfig" ? t.t("onboardConfig") : name;
}

// A report rate of 0 to 3 is a power of two over 125: 0 gives 125 Hz, 3 gives 125 << 3 = 1000 Hz.
// Outside that range the bare number is shown and nothing is shifted.
std::string settingValue(std::string_view field, std::int64_t value) {
  if (field == "report_rate" && value >= 0 && value < 4) return std::to_string(125 << value) + " Hz";
  if (field == "dpi_index") return std::to_string(value + 1);  // stages count from 1 where they are shown
  return std::to_string(value);
}

std::string settingName(const i18n::Translator& t, const std::string& field) {
  // Matches "dpi", one character and "_value", ten in all: "dpi2_value" gives n = 2. The size test
  // comes before substr(4), which throws on a shorter string. "dpi_index" has nine and takes the
  // general key below.
  if (field.rfind("dpi", 0) == 0 && field.size() == 10 && field.substr(4) == "_value")
    return t.t("differ_dpiStage", {{"n", field.substr(3, 1)}});
  return t.t("differ_" + field);
}

}  // namespace

// Bindings need stored.mouseKeys, settings need stored.defaultConfig and mouseConfig; each must be
// present when its list of differences is not empty.
std::vector<std::string> overwriteItems(const i18n::Translator& t, const context::ProfileOverwrite& o,
                                        const std::vector<std::string>& macroNames,
                                        const std::vector<device::ModelButton>& buttons) {
  keys::Translate translate = [&t](std::string_view key) { return t.t(key); };
  const auto systemList = keys::systemFunctionList(translate);
  auto name = [&](const device::MouseKey& k) {
    return keys::bindingName(systemList, static_cast<int>(k.type.value_or(0)), static_cast<int>(k.code1.value_or(0)),
                             static_cast<int>(k.code2.value_or(0)), static_cast<int>(k.code3.value_or(0)), translate,
                             macroNames);
  };
  std::vector<std::string> items;
  for (auto p : o.bindingPositions) {
    const auto& onMouse = o.mouseKeys.at(p);
    const auto index = onMouse.index.value_or(static_cast<std::int64_t>(p));
    std::string here;
    // Paired by button index, not by place in the list. Without a match `here` stays empty.
    for (const auto& k : *o.stored.mouseKeys)
      if (k.index == onMouse.index) here = name(k);
    // A button outside the model's list is shown by number, counted from 1: index 7 becomes "8".
    const std::string button = index >= 0 && static_cast<std::size_t>(index) < buttons.size()
                                   ? t.t(buttons[static_cast<std::size_t>(index)].label)
                                   : std::to_string(index + 1);
    items.push_back(t.t("mouseDifferedItem", {{"what", button}, {"here", here}, {"mouse", name(onMouse)}}));
  }
  for (const auto& field : o.settingFields) {
    const auto here = o.stored.defaultConfig->field(field)->value_or(0);
    const auto onMouse = o.mouseConfig->field(field)->value_or(0);
    items.push_back(t.t("mouseDifferedItem", {{"what", settingName(t, field)},
                                              {"here", settingValue(field, here)},
                                              {"mouse", settingValue(field, onMouse)}}));
  }
  return items;
}

// Joins all the differences, without the limit notice() sets.
std::string overwriteLine(const i18n::Translator& t, const context::ProfileOverwrite& o,
                          const std::vector<std::string>& macroNames, const std::vector<device::ModelButton>& buttons) {
  std::string items;
  for (const auto& item : overwriteItems(t, o, macroNames, buttons))
    items += (items.empty() ? "" : t.t("mouseDifferedSeparator")) + item;
  return t.t("mouseDifferedLine",
             {{"title", t.t("mouseDifferedTitle", {{"name", profileShownName(t, o.stored.nameText())}})},
              {"items", items},
              {"kept", t.t("mouseDifferedKept")}});
}

ProfileOverwriteViewModel::ProfileOverwriteViewModel(DevicePage& page)
    : DescribedViewModel(page.io(), "overwrite"), page_(page) {
  // Fetches a finding made before this object was watching.
  take();
  ctxWatch_ = page_.watchCtx([this](const std::set<std::string>&) {
    // The word is about the profile list of the product that connected then: a page that
    // stayed open while the mouse came back through its other connection shows another list.
    if (overwrite_ && wordFor_ != page_.ctx().profile().productName()) {
      overwrite_.reset();
      changed("notice");
    }
    take();
  });
}

ProfileOverwriteViewModel::~ProfileOverwriteViewModel() { page_.unwatchCtx(ctxWatch_); }

const StateDescription<ProfileOverwriteViewModel>& ProfileOverwriteViewModel::description() {
  static const auto description =
      StateDescription<ProfileOverwriteViewModel>("OverwriteState")
          .field(
              "notice", &ProfileOverwriteViewModel::notice,
              "Said once after a connection that found the mouse holding other bindings or settings than the profile.")
          .field("applying", &ProfileOverwriteViewModel::applying_, "True while the stored version is being written.");
  return description;
}

// The context's finding is told once: this page takes it (a later connection's replaces it).
void ProfileOverwriteViewModel::take() {
  auto& found = page_.ctx().profileOverwritten;
  if (!found) return;
  overwrite_ = std::move(*found);
  wordFor_ = page_.ctx().profile().productName();
  // A moved-from optional still counts as filled, so without the reset the next take() would
  // replace the word with an emptied one.
  found.reset();
  changed("notice");
}

std::optional<OverwriteShown> ProfileOverwriteViewModel::notice() const {
  if (!overwrite_) return std::nullopt;
  const auto& t = page_.translator();
  std::vector<std::string> macroNames;
  for (const auto& m : page_.ctx().macro().macroList()) macroNames.push_back(m.name);
  OverwriteShown shown;
  shown.profile = profileShownName(t, overwrite_->stored.nameText());
  shown.title = t.t("mouseDifferedTitle", {{"name", shown.profile}});
  auto items = overwriteItems(t, *overwrite_, macroNames, page_.ctx().buttons());
  // Six items stay whole. Eight give more = 8 - 5 = 3: five are kept and the sixth row stands for
  // three.
  if (items.size() > kShownItems) {
    const auto more = items.size() - (kShownItems - 1);
    items.resize(kShownItems - 1);
    items.push_back(t.t("mouseDifferedMore", {{"count", std::to_string(more)}}));
  }
  shown.items = std::move(items);
  shown.kept = t.t("mouseDifferedKept");
  return shown;
}

boost::asio::awaitable<void> ProfileOverwriteViewModel::applyStored() {
  if (!overwrite_) throw std::logic_error("there is no stored version to apply");
  if (!page_.ctx().connectedMouse()) throw NoDeviceError("no mouse is connected");
  if (applying_) throw BusyError("the stored version is being applied");
  auto& ctx = page_.ctx();
  // A copy, so overwrite_ is still there to show and to apply again if the write fails.
  ctx.profileOverwritten = overwrite_;
  // Read before the wait: overwrite_ is empty by the time the notice is made.
  const std::string name = profileShownName(page_.translator(), overwrite_->stored.nameText());
  applying_ = true;
  changed("applying");
  auto written = ctx.applyStoredProfile();
  try {
    co_await page_.tasks().run(written->wait());
  } catch (...) {
    // A failed write ends the busy state but leaves the finding on show; the caller gets the
    // exception.
    applying_ = false;
    changed("applying");
    throw;
  }
  applying_ = false;
  overwrite_.reset();
  changed("applying");
  changed("notice");
  Notice n;
  n.status = "success";
  n.title = page_.translator().t("mouseDifferedApplied", {{"name", name}});
  n.durationMs = 3000;
  n.closable = true;
  page_.sink().notice(n);
}

void ProfileOverwriteViewModel::dismiss() {
  overwrite_.reset();
  changed("notice");
}

}  // namespace kt::views
