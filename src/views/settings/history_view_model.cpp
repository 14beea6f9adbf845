/*
 * Keeps the rows of the history list and restores one entry on request. Entries are read from the
 * context's history store under the current product name, then turned into numbered, translated
 * rows; a store change or a new product name rereads them, while a language change only rebuilds
 * the rows. A restore is checked first, then run as one of the page's tasks, with a flag that
 * keeps a second one out until the first has ended.
 */
#include "views/settings/history_view_model.h"

#include <ctime>

#include "views/settings/other_settings_view_model.h"

namespace kt::views {

std::string historyWhen(std::int64_t timeMs) {
  // Whole seconds only: the division drops the milliseconds, so 1999 ms and 1000 ms give the same
  // text.
  const std::time_t seconds = static_cast<std::time_t>(timeMs / 1000);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

std::string historyText(const i18n::Translator& translator, const context::HistoryEntry& entry) {
  std::string name = entry.detail == "onboardConfig" ? translator.t("onboardConfig") : entry.detail;
  if (entry.what == context::kHistoryRestore) {
    // The detail is the restored entry's time.
    try {
      // A detail that is not a number makes stoll throw; the name then stays the raw detail.
      name = historyWhen(std::stoll(entry.detail));
    } catch (const std::exception&) {}
  }
  return translator.t("history_" + entry.what, {{"name", name}});
}

HistoryViewModel::HistoryViewModel(DevicePage& page) : DescribedViewModel(page.io(), "history"), page_(page) {
  // The callback holds this view's address, so the destructor has to clear it before the view
  // goes.
  page_.ctx().history().setOnChange([this] { reload(); });
  // The product is known once the page has connected.
  ctxWatch_ = page_.watchCtx([this](const std::set<std::string>& names) {
    if (names.count("profile") && page_.ctx().profile().productName() != loadedFor_) reload();
  });
  reload();
}

HistoryViewModel::~HistoryViewModel() {
  page_.ctx().history().setOnChange(nullptr);
  page_.unwatchCtx(ctxWatch_);
}

const StateDescription<HistoryViewModel>& HistoryViewModel::description() {
  static const auto description =
      StateDescription<HistoryViewModel>("HistoryState")
          .field("entries", &HistoryViewModel::rows_, "The kept entries, newest first.")
          .field("restoring", &HistoryViewModel::restoring_, "True while an entry is being restored.");
  return description;
}

void HistoryViewModel::reload() {
  loadedFor_ = page_.ctx().profile().productName();
  // Without a product name there is nothing to look up, so the list is empty until a profile
  // change brings one.
  entries_ = loadedFor_.empty() ? std::vector<context::HistoryEntry>{} : page_.ctx().history().entries(loadedFor_);
  languageChanged();
}

void HistoryViewModel::languageChanged() {
  rows_.clear();
  int number = 0;
  for (const auto& e : entries_)
    rows_.push_back({++number, historyWhen(e.time), e.what, historyText(page_.translator(), e)});
  changed("entries");
}

boost::asio::awaitable<void> HistoryViewModel::restore(int number) {
  if (!page_.ctx().connectedMouse()) throw NoDeviceError("no mouse is connected");
  if (restoring_) throw BusyError("a restore is already running");
  // Testing for below 1 first keeps a negative number out of the unsigned cast. With 3 entries, 3
  // passes and becomes position 2, while 0 and 4 throw.
  if (number < 1 || static_cast<std::size_t>(number) > entries_.size())
    throw std::out_of_range("the history holds no entry " + std::to_string(number));
  co_await page_.tasks().run(runRestore(static_cast<std::size_t>(number - 1)));
}

boost::asio::awaitable<void> HistoryViewModel::runRestore(std::size_t position) {
  restoring_ = true;
  changed("restoring");
  try {
    co_await page_.ctx().restoreHistory(position);
  } catch (...) {
    // Lowered on failure too, or each later restore would end in BusyError.
    restoring_ = false;
    changed("restoring");
    throw;
  }
  restoring_ = false;
  changed("restoring");
  Notice notice;
  notice.status = "success";
  notice.title = page_.translator().t("historyRestored");
  notice.durationMs = 3000;
  notice.position = "top";
  notice.closable = true;
  page_.sink().notice(notice);
}

}  // namespace kt::views
