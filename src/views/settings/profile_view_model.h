// The profile panel: the product's stored profiles, the one in use, switching between them,
// create, rename, delete, and the profile file's export and import.
#pragma once

#include <optional>
#include <string>

#include "views/device_page.h"
#include "context/mouse_news.h"
#include "context/profile_file.h"
#include "views/state_description.h"

namespace kt::views {

// What an export hands to the page's download.
struct ProfileExport {
  std::string fileName;
  std::string text;
  std::string mediaType = "text/plain;charset=utf-8";
};

// A row of the profile list.
struct ProfileRow {
  std::string name;
  std::string displayName;
  bool active = false;

  static constexpr const char* tsName = "ProfileRow";
  static constexpr auto members() {
    return std::tuple{kt::member("name", &ProfileRow::name), kt::member("displayName", &ProfileRow::displayName),
                      kt::member("active", &ProfileRow::active)};
  }
};

class ProfileViewModel : public DescribedViewModel<ProfileViewModel> {
 public:
  explicit ProfileViewModel(DevicePage& page);
  ~ProfileViewModel() override;

  static const StateDescription<ProfileViewModel>& description();

  // The device context's fields changed (names as it announces them); the page calls this.
  void ctxChanged(const std::set<std::string>& names);
  // The page's language changed: display names follow, translated onboard names go back to
  // their key.
  void languageChanged() override;

  // Every action taking a position throws std::out_of_range for one outside the list.
  // `why` is what the service tells scripts once the mouse has the profile.
  void switchProfile(std::size_t position, context::SwitchReason why = {});
  bool switching() const { return switching_; }

  // The message the name rules give for a name being typed, or nothing when it is fine.
  std::optional<std::string> checkCreateName(std::string_view name) const;
  std::optional<std::string> checkRenameName(std::size_t position, std::string_view name) const;
  // Test the rules again; on success act and notify. The message when refused.
  std::optional<std::string> createProfile(const std::string& name);
  std::optional<std::string> renameProfile(std::size_t position, const std::string& name);
  // True when the confirmation may open; a profile in use gets its notice instead.
  bool requestDelete(std::size_t position);
  void delProfile(std::size_t position);

  ProfileExport exportProfile(std::size_t position) const;
  // One part of a chosen file's text; `size` is the file's size in bytes. The first part
  // starts a new import (whatever an unfinished one had sent is dropped); the file is
  // imported when the final part arrives.
  void importPart(std::int64_t size, std::string_view text, bool first, bool final);
  void importText(std::string_view text);

  std::string displayName(const context::Profile& profile) const;
  std::size_t profileCount() const { return profiles().size(); }

 private:
  // `news` is told when the switch ended with the mouse holding the profile.
  void endSwitch(const context::MouseNews* news);
  const std::vector<context::Profile>& profiles() const;
  std::vector<ProfileRow> rows() const;
  void requirePosition(std::size_t position) const;
  std::optional<std::size_t> activePosition() const;
  void keepIndexInStep();
  void restoreOnboardNames();
  void notify(const char* status, std::string title, std::string description, int durationMs, bool closable,
              const char* position = "top");
  void notifyImportFail(const char* descriptionKey);
  std::string problemText(context::NameProblem problem, bool renaming) const;

  DevicePage& page_;
  int ctxWatch_ = 0;
  std::string loadedFor_;  // the product whose list the panel last read
  bool switching_ = false;
  bool importOpen_ = false;
  bool importTooLarge_ = false;
  std::string importBuffer_;
};

}  // namespace kt::views
