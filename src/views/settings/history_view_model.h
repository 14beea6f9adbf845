// The history of destructive changes on the Others tab (area "history"): when, what happened,
// in the page's language, and the restore of one entry.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <string>
#include <vector>

#include "context/history_store.h"
#include "i18n/translator.h"
#include "views/device_page.h"
#include "views/state_description.h"

namespace kt::views {

// A kept entry's time as the views and the command line show it: local time,
// "2027-01-04 03:12:45".
std::string historyWhen(std::int64_t timeMs);
// What happened, in the translator's language ("Profile Game deleted").
std::string historyText(const i18n::Translator& translator, const context::HistoryEntry& entry);

struct HistoryRow {
  int number = 0;  // 1 is the newest, as `kt508wx restore N` counts
  std::string when;
  std::string what;  // the kind, as the store names it
  std::string text;

  static constexpr const char* tsName = "HistoryRow";
  static constexpr auto members() {
    return std::tuple{kt::member("number", &HistoryRow::number), kt::member("when", &HistoryRow::when),
                      kt::member("what", &HistoryRow::what), kt::member("text", &HistoryRow::text)};
  }
};

class HistoryViewModel : public DescribedViewModel<HistoryViewModel> {
 public:
  explicit HistoryViewModel(DevicePage& page);
  ~HistoryViewModel() override;

  static const StateDescription<HistoryViewModel>& description();
  void languageChanged() override;

  // Restores entry `number` (1 the newest) and completes once the mouse has all of it.
  // Throws NoDeviceError without a mouse, BusyError while one runs, std::out_of_range for no
  // such entry; a failing restore throws what the road threw.
  boost::asio::awaitable<void> restore(int number);
  bool restoring() const { return restoring_; }

 private:
  void reload();
  boost::asio::awaitable<void> runRestore(std::size_t position);

  DevicePage& page_;
  int ctxWatch_ = 0;
  std::vector<context::HistoryEntry> entries_;
  std::vector<HistoryRow> rows_;
  std::string loadedFor_;
  bool restoring_ = false;
};

}  // namespace kt::views
