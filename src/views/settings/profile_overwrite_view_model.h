// The device page's word when the connection found the mouse holding other bindings or
// settings than the active profile (area "overwrite"): which profile, what differs, that the
// mouse's were kept, and the action that applies the stored version to the mouse instead.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <optional>
#include <string>
#include <vector>

#include "context/profile_overwrite.h"
#include "i18n/translator.h"
#include "views/device_page.h"
#include "views/state_description.h"

namespace kt::views {

// "DPI stage 2: 1600 here, 3200 on the mouse", one per difference (bindings first), in the
// translator's language; `macroNames` names the macro bindings, `buttons` (the model's) the
// buttons.
std::vector<std::string> overwriteItems(const i18n::Translator& translator, const context::ProfileOverwrite& overwrite,
                                        const std::vector<std::string>& macroNames,
                                        const std::vector<device::ModelButton>& buttons);
// The whole word on one line, as `info` prints it.
std::string overwriteLine(const i18n::Translator& translator, const context::ProfileOverwrite& overwrite,
                          const std::vector<std::string>& macroNames, const std::vector<device::ModelButton>& buttons);

struct OverwriteShown {
  std::string profile;  // as the profile list shows it
  std::string title;
  std::vector<std::string> items;  // at most six, then "and N more"
  std::string kept;

  static constexpr const char* tsName = "OverwriteShown";
  static constexpr auto members() {
    return std::tuple{kt::member("profile", &OverwriteShown::profile), kt::member("title", &OverwriteShown::title),
                      kt::member("items", &OverwriteShown::items), kt::member("kept", &OverwriteShown::kept)};
  }
};

class ProfileOverwriteViewModel : public DescribedViewModel<ProfileOverwriteViewModel> {
 public:
  explicit ProfileOverwriteViewModel(DevicePage& page);
  ~ProfileOverwriteViewModel() override;

  static const StateDescription<ProfileOverwriteViewModel>& description();
  void languageChanged() override { changed("notice"); }

  std::optional<OverwriteShown> notice() const;
  // Applies the stored version (as a profile switch loads one) and completes once the mouse
  // has it; then the word goes. std::logic_error when there is nothing to apply.
  boost::asio::awaitable<void> applyStored();
  // "Keep the mouse's": the word goes, nothing changes.
  void dismiss();

 private:
  void take();

  DevicePage& page_;
  int ctxWatch_ = 0;
  std::optional<context::ProfileOverwrite> overwrite_;
  std::string wordFor_;  // the product name whose profile list the word is about
  bool applying_ = false;
};

}  // namespace kt::views
