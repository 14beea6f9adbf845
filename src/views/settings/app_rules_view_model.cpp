/*
 * Shows which applications each profile follows and edits those rules. Nothing is cached: each
 * getter reads the stored rules or the follower when it is called, and `changed` names the fields
 * whose answer may differ now. An edit checks its position, changes the store and then passes
 * through `rulesChanged`. The follower may be absent, so each use of it tests for that.
 */
#include "views/settings/app_rules_view_model.h"

#include <stdexcept>

#include "context/app_rules.h"
#include "views/focus_follower.h"

namespace kt::views {

AppRulesViewModel::AppRulesViewModel(DevicePage& page) : DescribedViewModel(page.io(), "apps"), page_(page) {
  ctxWatch_ = page_.watchCtx([this](const std::set<std::string>& names) {
    // The profile list sets how many lists `rules` returns and under which names they are looked
    // up.
    if (names.count("profile")) changed("rules");
  });
  if (auto* follower = page_.follower())
    followerWatch_ = follower->onChanged([this] {
      changed("way");
      changed("openApps");
      changed("openAppIcons");
    });
}

AppRulesViewModel::~AppRulesViewModel() {
  // Both callbacks capture `this`, so they are withdrawn before the object goes.
  page_.unwatchCtx(ctxWatch_);
  if (auto* follower = page_.follower()) follower->removeCallback(followerWatch_);
}

const StateDescription<AppRulesViewModel>& AppRulesViewModel::description() {
  // The names given here are the ones the callbacks pass to `changed`.
  static const auto description = StateDescription<AppRulesViewModel>("AppRulesState")
                                      .field("rules", &AppRulesViewModel::rules)
                                      .field("way", &AppRulesViewModel::way)
                                      .field("openApps", &AppRulesViewModel::openApps)
                                      .field("openAppIcons", &AppRulesViewModel::openAppIcons);
  return description;
}

const std::string& AppRulesViewModel::product() const { return page_.ctx().profile().productName(); }

std::string AppRulesViewModel::profileName(std::size_t position) const {
  const auto& list = page_.ctx().profile().profiles();
  // Rules are stored under the profile's name, so a position has to be translated first; a bad one
  // throws before the store is touched.
  if (position >= list.size()) throw std::out_of_range("there is no profile " + std::to_string(position));
  return list[position].nameText();
}

std::vector<std::vector<std::string>> AppRulesViewModel::rules() const {
  std::vector<std::vector<std::string>> out;
  // Without a product the answer is no lists at all, not one empty list per profile.
  if (product().empty()) return out;
  context::AppRules stored(page_.store());
  for (const auto& p : page_.ctx().profile().profiles()) out.push_back(stored.apps(product(), p.nameText()));
  return out;
}

std::string AppRulesViewModel::way() const { return page_.follower() ? page_.follower()->way() : "none"; }

std::vector<std::string> AppRulesViewModel::openApps() const {
  return page_.follower() ? page_.follower()->openApps() : std::vector<std::string>{};
}

std::vector<std::string> AppRulesViewModel::openAppIcons() const {
  return page_.follower() ? page_.follower()->openAppIcons() : std::vector<std::string>{};
}

std::optional<std::string> AppRulesViewModel::add(std::size_t position, const std::string& app) {
  // The position is checked before the product, so a bad one gives std::out_of_range even with no
  // mouse connected.
  const auto profile = profileName(position);
  if (product().empty()) throw std::logic_error("no mouse is connected");
  using P = context::AppProblem;
  const auto& tr = page_.translator();
  // Only `None` leaves the switch; each refusal returns its message without reaching
  // `rulesChanged`.
  switch (context::AppRules(page_.store()).add(product(), profile, app)) {
    case P::None: break;
    case P::Empty: return tr.t("appsNameEmpty");
    case P::TooLong: return tr.t("appsNameTooLong", {{"max", std::to_string(context::kMaxAppIdentityBytes)}});
    case P::ControlChars: return tr.t("appsNameRefused");
    case P::AlreadyNamed: return tr.t("appsAlreadyNamed");
    case P::TooMany: return tr.t("appsTooMany", {{"max", std::to_string(context::kMaxAppsPerProfile)}});
  }
  rulesChanged();
  return std::nullopt;
}

void AppRulesViewModel::remove(std::size_t position, const std::string& app) {
  const auto profile = profileName(position);
  // A removal that reports no change announces nothing and leaves the follower alone.
  if (context::AppRules(page_.store()).remove(product(), profile, app)) rulesChanged();
}

// A rule just added for the window in front (or removed from it) takes effect as a focus
// change would: after the debounce.
void AppRulesViewModel::rulesChanged() {
  changed("rules");
  if (auto* follower = page_.follower()) follower->focusChanged(follower->focused());
}

}  // namespace kt::views
