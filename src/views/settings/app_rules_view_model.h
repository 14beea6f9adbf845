// The applications each profile follows (area "apps"): the rules of the product's profiles,
// the windows open now to pick one from, how the window in front is known on this desktop,
// and adding or removing a rule. The rules live in context::AppRules; the switch itself is
// the FocusFollower's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "views/device_page.h"
#include "views/state_description.h"

namespace kt::views {

class AppRulesViewModel : public DescribedViewModel<AppRulesViewModel> {
 public:
  explicit AppRulesViewModel(DevicePage& page);
  ~AppRulesViewModel() override;

  static const StateDescription<AppRulesViewModel>& description();

  // Positions are those of the profile list; std::out_of_range for one outside it. The
  // message (in the page's language) when refused, nothing stored then.
  std::optional<std::string> add(std::size_t position, const std::string& app);
  void remove(std::size_t position, const std::string& app);

  // One list of applications per profile, in the list's order.
  std::vector<std::vector<std::string>> rules() const;
  // "x11", "wlroots", "kde", or "gnome-wayland" or "none" where the window in front cannot be
  // known.
  std::string way() const;
  std::vector<std::string> openApps() const;
  // The pictures of openApps(), in order: data: URLs, empty for none.
  std::vector<std::string> openAppIcons() const;

 private:
  void rulesChanged();
  const std::string& product() const;
  std::string profileName(std::size_t position) const;

  DevicePage& page_;
  int ctxWatch_ = 0;
  int followerWatch_ = 0;
};

}  // namespace kt::views
