/*
 * Runs the profile list of the page's product. The list is read from the device context each time,
 * not kept here, and changes go back through the context's profile store. Context announcements
 * arrive in ctxChanged(), which brings the profile index in step and tells the page which fields
 * to read again. switchProfile() raises switching_, and endSwitch() lowers it, either directly or
 * from a task that waited for the mouse. Imports gather their parts in importBuffer_ until the
 * final one, then importText() checks the whole and appends it to the list.
 */
#include "views/settings/profile_view_model.h"

#include <stdexcept>

#include "base/console.h"
#include "context/app_rules.h"
#include "views/settings/import_refusal.h"
#include "views/write_notice.h"

namespace kt::views {

using namespace kt::context;  // the profile file format and its name rules

namespace {

constexpr const char* kOnboardKey = "onboardConfig";

// The onboard configuration's name in every language the program has ever shipped: a list
// stored under one of them goes back to the key, so it shows in the language in use.
constexpr const char* kOnboardNames[] = {"板载配置",
                                         "Встроеная конфигурация",
                                         "Konfiguracja pokładowa.",
                                         "온보드 구성",
                                         "オンボード設定",
                                         "Configuration intégrée",
                                         "Configuración integrada",
                                         "Onboard configuration",
                                         "Onboard-Konfiguration"};

}  // namespace

// The names and the index are put right before the watch starts; from then on ctxChanged() does
// both.
ProfileViewModel::ProfileViewModel(DevicePage& page) : DescribedViewModel(page.io(), "profile"), page_(page) {
  loadedFor_ = page_.ctx().profile().productName();
  restoreOnboardNames();
  keepIndexInStep();
  ctxWatch_ = page_.watchCtx([this](const std::set<std::string>& names) { ctxChanged(names); });
}

// The watch's callback holds `this`, so it must not outlive the object.
ProfileViewModel::~ProfileViewModel() { page_.unwatchCtx(ctxWatch_); }

// Refers to the store's own list: what is needed after the list changes has to be copied first, as
// delProfile() does with the name.
const std::vector<Profile>& ProfileViewModel::profiles() const { return page_.ctx().profile().profiles(); }

// `name` is the stored one, so the onboard row carries its key there and the translation in
// displayName.
std::vector<ProfileRow> ProfileViewModel::rows() const {
  std::vector<ProfileRow> out;
  for (const auto& p : profiles()) out.push_back({p.nameText(), displayName(p), p.active});
  return out;
}

const StateDescription<ProfileViewModel>& ProfileViewModel::description() {
  static const auto description =
      StateDescription<ProfileViewModel>("ProfileState")
          .field("profiles", &ProfileViewModel::rows)
          .field("activePosition", &ProfileViewModel::activePosition)
          .field("profileIndex", [](const ProfileViewModel& v) { return v.page_.ctx().state().profileIndex; })
          .field("switching", &ProfileViewModel::switching_)
          .field("full", [](const ProfileViewModel& v) { return v.profiles().size() >= kMaxProfiles; });
  return description;
}

void ProfileViewModel::ctxChanged(const std::set<std::string>& names) {
  if (names.count("profile")) {
    // A list loaded after the panel was made is read as if the panel were made now.
    if (page_.ctx().profile().productName() != loadedFor_) {
      // Noted before the names are restored: an announcement raised by that write then finds the
      // product known and does not start the restoring again.
      loadedFor_ = page_.ctx().profile().productName();
      restoreOnboardNames();
    }
    keepIndexInStep();
    changed("profiles");
    changed("activePosition");
    changed("full");
  }
  if (names.count("profileIndex")) changed("profileIndex");
}

void ProfileViewModel::languageChanged() {
  restoreOnboardNames();
  changed("profiles");
}

// The stored name serves as the translation key, which is how kOnboardKey comes out in the page's
// language. A profile without a name shows as empty text.
std::string ProfileViewModel::displayName(const Profile& profile) const {
  if (!profile.name) return {};
  return page_.translator().t(*profile.name);
}

// With three profiles 0 to 2 pass and 3 throws. Callers run this before they index the list.
void ProfileViewModel::requirePosition(std::size_t position) const {
  if (position >= profiles().size()) throw std::out_of_range("there is no profile " + std::to_string(position));
}

std::optional<std::size_t> ProfileViewModel::activePosition() const {
  return page_.ctx().profile().activeProfilePosition();
}

// Changes land in the profile at `profileIndex`; a stored list may mark another profile than
// the first as in use, and that is the one the user expects them in.
void ProfileViewModel::keepIndexInStep() {
  auto active = activePosition();
  auto& ctx = page_.ctx();
  // Writes only on a difference: active at 2 with the index at 0 sets 2. A list with no active
  // profile leaves the index alone.
  if (active && static_cast<int>(*active) != ctx.state().profileIndex) ctx.setProfileIndex(static_cast<int>(*active));
}

void ProfileViewModel::restoreOnboardNames() {
  auto& store = page_.ctx().profile();
  // Works on a copy and stores it only if a name changed, so a list already in order causes no
  // write. A name has to match one of the known ones exactly.
  auto list = store.profiles();
  bool any = false;
  for (auto& p : list) {
    if (!p.name) continue;
    for (const char* onboard : kOnboardNames)
      if (*p.name == onboard) {
        p.name = kOnboardKey;
        any = true;
        break;
      }
  }
  if (any) store.setProfiles(std::move(list));
}

// Where the notices of creating, refusing a delete and importing show: below the page's header.
constexpr const char* kBelowHeader = "below-header";

void ProfileViewModel::notify(const char* status, std::string title, std::string description, int durationMs,
                              bool closable, const char* position) {
  Notice n;
  n.status = status;
  n.title = std::move(title);
  n.description = std::move(description);
  n.durationMs = durationMs;
  n.position = position;
  n.closable = closable;
  page_.sink().notice(n);
}

// Takes a translation key, not text; the title is the same for every failure told this way.
void ProfileViewModel::notifyImportFail(const char* descriptionKey) {
  const auto& tr = page_.translator();
  notify("error", tr.t("importFail"), tr.t(descriptionKey), 3000, true, kBelowHeader);
}

// Makes the profile current in the context, starts its write and ends the switch when that write
// is settled. A request during a running switch, or for the profile already in use, returns
// without a notice.
void ProfileViewModel::switchProfile(std::size_t position, context::SwitchReason why) {
  requirePosition(position);
  if (switching_) return;
  // With no active profile the optional is empty and equals no position, so any profile can be
  // chosen.
  if (activePosition() == position) return;
  switching_ = true;
  changed("switching");
  auto& ctx = page_.ctx();
  // A copy, because the calls below change the list this element sits in.
  Profile chosen = profiles()[position];
  context::DeviceContext::Written written;
  try {
    const auto& product = ctx.profile().productName();
    // Asks for the mark importText() left under the product and the name. The history entry is
    // made before the index and the active profile move.
    if (ctx.history().takeImported(product, chosen.nameText()))
      ctx.keepHistory(context::kHistoryProfileImport, chosen.nameText());
    // The index moves ahead of the active mark, so keepIndexInStep() finds the two equal when the
    // mark's change is announced.
    ctx.setProfileIndex(static_cast<int>(position));
    ctx.profile().activeProfile(position);
    written = ctx.loadCustomProfile(chosen);
    noticeIfNotApplied(page_, written, page_.translator().t("writeWhatProfile", {{"name", displayName(chosen)}}));
  } catch (const std::exception& e) { page_.sink().consoleError(std::string("switching profiles: ") + e.what()); }
  // Told once the mouse has the profile: one it did not take is no switch to speak of.
  context::MouseNews news{ctx.profile().productName(), "profile", chosen.nameText(), std::move(why), {}};
  // An exception before the write was made leaves `written` empty, and a finished write needs no
  // wait: both end the switch here. News is passed on only with a mouse connected and a write
  // made.
  if (!written || written->done()) {
    endSwitch(ctx.connectedMouse() && written ? &news : nullptr);
    return;
  }
  // The rows stay dimmed until the mouse has the profile (or did not answer: logged).
  page_.tasks().spawn(
      [](ProfileViewModel& self, context::DeviceContext::Written written,
         context::MouseNews news) -> boost::asio::awaitable<void> {
        // `self`, `written` and `news` are parameters rather than captures: the coroutine's frame
        // keeps parameters across the wait, while the lambda itself is a temporary. A failed link
        // ends the switch without news.
        bool answered = true;
        try {
          co_await written->wait();
        } catch (const device::LinkFailed&) { answered = false; }
        self.endSwitch(answered ? &news : nullptr);
      }(*this, std::move(written), std::move(news)),
      "switching profiles");
}

// `news` is read during the call only, so a pointer to the caller's local is enough; null means
// there is nothing to tell. The rows are released before the news goes out.
void ProfileViewModel::endSwitch(const context::MouseNews* news) {
  switching_ = false;
  changed("switching");
  if (news) context::tellMouseNews(*news);
}

// `renaming` matters for a duplicate name alone, which has a different message in each dialog. The
// text for special characters is a constant and is not translated here.
std::string ProfileViewModel::problemText(NameProblem problem, bool renaming) const {
  const auto& tr = page_.translator();
  switch (problem) {
    case NameProblem::None: return {};
    case NameProblem::Empty: return tr.t("lengthNotAllowEmpty");
    case NameProblem::Length: return tr.t("lengthLimit");
    case NameProblem::SpecialChars: return kSpecialCharsText;
    case NameProblem::SameName: return tr.t(renaming ? "isHave" : "haveSameName");
  }
  return {};
}

std::optional<std::string> ProfileViewModel::checkCreateName(std::string_view name) const {
  auto problem = createNameProblem(name, profiles());
  if (problem == NameProblem::None) return std::nullopt;
  return problemText(problem, false);
}

std::optional<std::string> ProfileViewModel::checkRenameName(std::size_t position, std::string_view name) const {
  requirePosition(position);
  // The position goes along because the list still holds the profile being renamed.
  auto problem = renameNameProblem(name, position, profiles());
  if (problem == NameProblem::None) return std::nullopt;
  return problemText(problem, true);
}

// Returns the message of a refusal, or nothing once the profile is created.
std::optional<std::string> ProfileViewModel::createProfile(const std::string& name) {
  if (auto problem = checkCreateName(name)) return problem;
  // The page disables Create at the limit; a request that comes anyway changes nothing.
  if (profiles().size() >= kMaxProfiles) return page_.translator().t("maxLimit");
  auto& ctx = page_.ctx();
  auto source = ctx.activeProfilePosition();
  // The new profile's source is the one in use; a position past the end falls back to the first,
  // so 3 in a list of three becomes 0.
  if (source >= profiles().size()) source = 0;
  ctx.profile().createProfile(name, source);
  notify("success", page_.translator().t("createSuccess"), {}, 3000, true, kBelowHeader);
  return std::nullopt;
}

std::optional<std::string> ProfileViewModel::renameProfile(std::size_t position, const std::string& name) {
  requirePosition(position);
  if (position == 0) throw std::invalid_argument("the onboard configuration keeps its name");
  if (auto problem = checkRenameName(position, name)) return problem;
  // Copied before the rename: the application rules are found by the old name, which the list no
  // longer holds afterwards.
  const std::string before = profiles()[position].nameText();
  page_.ctx().profile().renameProfile(position, name);
  // The applications the profile follows go with it.
  context::AppRules(page_.store()).renameProfile(page_.ctx().profile().productName(), before, name);
  notify("success", page_.translator().t("succeededRename"), {}, 2000, true);
  return std::nullopt;
}

// Two kinds of refusal: position 0 throws, while the active profile gives a notice and false.
bool ProfileViewModel::requestDelete(std::size_t position) {
  requirePosition(position);
  if (position == 0) throw std::invalid_argument("the onboard configuration cannot be deleted");
  if (activePosition() == position) {
    notify("error", page_.translator().t("noAllowDel"), {}, 2000, false, kBelowHeader);
    return false;
  }
  return true;
}

void ProfileViewModel::delProfile(std::size_t position) {
  // Tested again, since the active profile may have changed while the confirmation was open.
  if (!requestDelete(position)) return;
  auto& ctx = page_.ctx();
  // The index keeps naming the same profile when one before it goes.
  int index = ctx.state().profileIndex;
  // The history entry and the copy of the name both come before the removal, while `position`
  // still means this profile.
  ctx.keepHistory(context::kHistoryProfileDelete, profiles()[position].nameText());
  const std::string name = profiles()[position].nameText();
  ctx.profile().delProfile(position);
  context::AppRules(page_.store()).removeProfile(ctx.profile().productName(), name);
  // With the index at 3, deleting 1 gives 2 and deleting 4 leaves 3. The value read before the
  // removal is used, so an index that keepIndexInStep() has already lowered is not lowered twice.
  if (static_cast<int>(position) < index) ctx.setProfileIndex(index - 1);
  notify("success", page_.translator().t("deleteSuccess"), {}, 2000, true);
}

ProfileExport ProfileViewModel::exportProfile(std::size_t position) const {
  requirePosition(position);
  const auto& profile = profiles()[position];
  ProfileExport out;
  // The file is named after the displayed name, so the onboard profile's follows the language. The
  // text carries the device name, and importText() reads a file against the same state field.
  out.fileName = profileFileName(displayName(profile));
  out.text = exportProfileText(page_.ctx().state().deviceName, profile);
  return out;
}

void ProfileViewModel::importPart(std::int64_t size, std::string_view text, bool first, bool final) {
  // A part that arrives with no import open starts one even if it is not marked first. A negative
  // size is treated like one above the limit.
  if (first || !importOpen_) {
    importOpen_ = true;
    importBuffer_.clear();
    importTooLarge_ = size < 0 || static_cast<std::uint64_t>(size) > kMaxProfileFileBytes;
  }
  if (!importTooLarge_) {
    // The bytes received are counted as well as the announced size, which may be smaller. Once
    // over the limit, later parts are dropped and the refusal waits for the final one.
    if (importBuffer_.size() + text.size() > kMaxProfileFileBytes) {
      importTooLarge_ = true;
      // Swapping with an empty string gives the memory back; clear() may keep it.
      std::string().swap(importBuffer_);
    } else {
      importBuffer_.append(text);
    }
  }
  if (!final) return;
  importOpen_ = false;
  // The members are reset before the text is worked on, so the next part meets a fresh state.
  std::string whole = std::move(importBuffer_);
  importBuffer_.clear();
  if (importTooLarge_) {
    notifyImportFail("failTypeError");
    return;
  }
  importText(whole);
}

// The checks run in order: the file's form and name, room in the list, then the values. Nothing is
// stored until all have passed, and an empty file ends without a notice.
void ProfileViewModel::importText(std::string_view text) {
  const auto& tr = page_.translator();
  auto& ctx = page_.ctx();
  auto read = readProfileFile(text, ctx.state().deviceName);
  switch (read.problem) {
    case ImportProblem::Empty: return;
    case ImportProblem::NotJson:
    case ImportProblem::Unreadable: notifyImportFail("failTypeError"); return;
    case ImportProblem::NameRefused:
      notify("error", tr.t("importFail"),
             read.nameProblem == NameProblem::SpecialChars ? std::string(context::kSpecialCharsText)
             : read.nameProblem == NameProblem::Empty      ? tr.t("lengthNotAllowEmpty")
                                                           : tr.t("lengthLimit"),
             3000, true, kBelowHeader);
      return;
    case ImportProblem::MissingParts: notify("error", tr.t("errorType"), {}, 3000, true, kBelowHeader); return;
    case ImportProblem::OtherProduct: notify("error", tr.t("notApplicable"), {}, 3000, true, kBelowHeader); return;
    case ImportProblem::None: break;
  }
  // Comes after reading, so a faulty file is reported as such even when the list is full.
  if (profiles().size() >= kMaxProfiles) {
    notifyImportFail("maxLimit");
    return;
  }
  // A file holding what the mouse cannot take is refused whole, naming the member: the user
  // (or the script that wrote it) learns what to mend rather than getting another profile.
  if (auto refused = ctx.refusedProfileValue(read.profileData)) {
    // The user's file, not a fault of the program: the notice says it, the page's console
    // keeps the detail, and the command line prints the notice's one line only.
    page_.sink().console("importing a profile: " + std::string(refused->what()));
    notify("error", tr.t("importFail"), importRefusalText(*refused, tr, page_.ctx().buttons()), 5000, true,
           kBelowHeader);
    return;
  }
  try {
    Profile profile = std::move(read.profileData);
    // History marks and application rules go by name, so the name is settled against the present
    // list.
    profile.name = freeProfileName(profile.nameText(), profiles());
    // Importing does not switch: the profile in use stays the active one, whatever the file says.
    profile.active = false;
    const std::string name = profile.nameText();
    auto list = profiles();
    list.push_back(std::move(profile));
    ctx.profile().setProfiles(std::move(list));
    // Marked after the list is stored; if storing throws, no mark is left for switchProfile() to
    // find.
    ctx.history().markImported(ctx.profile().productName(), name);
  } catch (const std::exception& e) {
    page_.sink().consoleError(std::string("importing a profile: ") + e.what());
    notifyImportFail("failTypeError");
    return;
  }
  notify("success", tr.t("importSuccess"), {}, 3000, true, kBelowHeader);
}

}  // namespace kt::views
