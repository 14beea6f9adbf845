// The macro library's create and edit dialogs: naming, the play mode, saving, resetting the
// events and leaving, with the question when something is unsaved.
#include "views/keys/macro_library_view_model.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "context/profile_file.h"
#include "protocol/macro_image.h"
#include "views/keys/binding_rules.h"
#include "views/keys/macro_edit_rules.h"

namespace kt::views {

namespace {

constexpr int kNoMode = -1;

std::string memoryText(std::size_t bytes) { return std::to_string(bytes); }

}  // namespace

// ---- the dialogs' state

std::string MacroLibraryViewModel::workingName() const { return editor().macro().name; }

int MacroLibraryViewModel::workingType() const { return static_cast<int>(editor().macro().type.value_or(kNoMode)); }

std::string MacroLibraryViewModel::step() const {
  if (!dialog_ || dialog_->kind == DialogKind::Edit) return "editing";
  if (workingName().empty()) return "naming";
  if (workingType() == kNoMode) return "mode";
  return "editing";
}

bool MacroLibraryViewModel::unsaved() const {
  if (!dialog_) return false;
  if (dialog_->lastSaved) return editor().macro() != *dialog_->lastSaved;
  return !workingName().empty() || !dialog_->draftName.empty() || workingType() != kNoMode ||
         !editor().macro().actions.empty();
}

std::optional<MacroDialogShown> MacroLibraryViewModel::dialogShown() const {
  if (!dialog_) return std::nullopt;
  MacroDialogShown out;
  out.kind = dialog_->kind == DialogKind::Create ? "create" : "edit";
  out.step = step();
  out.name = workingName();
  out.type = workingType();
  out.saved = !unsaved();
  out.exitQuestion = dialog_->exitQuestion;
  out.recording = editor().recording();
  out.nameTaken = dialog_->nameTaken;
  if (out.step == "editing") out.memoryNeeded = macroMemoryNeeded(librarySaved());
  // The create dialog offers the modes in its second step.
  out.modes = offeredModes(page_.ctx().state().hasMacroType4);
  return out;
}

MacroLibraryViewModel::Dialog& MacroLibraryViewModel::requireDialog() {
  if (!dialog_) throw std::logic_error("no macro dialog is open");
  return *dialog_;
}

void MacroLibraryViewModel::requireNotRecording() {
  requireDialog();
  if (editor().recording()) throw std::logic_error("not possible while recording");
}

bool MacroLibraryViewModel::nameTakenElsewhere(const std::string& name) const {
  const auto& list = page_.ctx().macro().macroList();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (dialog_ && dialog_->position && *dialog_->position == i) continue;  // the macro itself
    if (list[i].name == name) return true;
  }
  return false;
}

void MacroLibraryViewModel::dialogNotice(const std::string& key, const std::string& status) {
  Notice n;
  n.status = status;
  n.title = page_.translator().t(key);
  n.durationMs = 2000;
  // At the top too, but in the dialogs' own look: a box fitted to its text with a mark.
  n.position = "macro-dialog";
  page_.sink().notice(n);
}

void MacroLibraryViewModel::openCreate() {
  if (dialog_) throw std::logic_error("a macro dialog is already open");
  if (page_.ctx().macro().macroList().size() >= kMaxMacros)
    throw std::logic_error("the library holds 32 macros, as many as the mouse takes");
  dialog_ = Dialog{};  // a create dialog
  page_.holdLeave(true);
  device::Macro fresh;
  fresh.type = kNoMode;
  editor().open(std::move(fresh));
  changed("dialog");
}

void MacroLibraryViewModel::openEdit(std::size_t position) {
  if (dialog_) throw std::logic_error("a macro dialog is already open");
  const auto& list = page_.ctx().macro().macroList();
  if (position >= list.size()) throw std::invalid_argument("there is no macro at position " + std::to_string(position));
  dialog_ = Dialog{};
  dialog_->kind = DialogKind::Edit;
  dialog_->position = position;
  page_.holdLeave(true);
  editor().open(list[position]);
  dialog_->lastSaved = editor().macro();
  changed("dialog");
}

namespace {

// The profile names' rule: no control or direction characters, however the name comes.
void requireSafeName(const std::string& text) {
  if (textLength(text) > kMaxMacroNameLength) throw std::invalid_argument("a macro name has at most 20 characters");
  if (context::hasUnsafeNameCharacter(text))
    throw std::invalid_argument("a macro name holds no control characters and none that turn the text's direction");
}

}  // namespace

void MacroLibraryViewModel::nameMacro(const std::string& text) {
  auto& d = requireDialog();
  if (d.kind != DialogKind::Create || step() != "naming") throw std::logic_error("the macro is already named");
  if (text.empty()) return;
  requireSafeName(text);
  d.nameTaken = nameTakenElsewhere(text);
  editor().setName(text);
  changed("dialog");
}

void MacroLibraryViewModel::chooseMode(int mode) {
  auto& d = requireDialog();
  if (d.kind != DialogKind::Create || step() != "mode") throw std::logic_error("the mode is chosen in the editor now");
  if (!isOfferedMode(mode, page_.ctx().state().hasMacroType4))
    throw std::invalid_argument("play mode " + std::to_string(mode) + " is not offered");
  editor().setModeFromDialog(mode);
  changed("dialog");
}

bool MacroLibraryViewModel::checkName(const std::string& text) {
  auto& d = requireDialog();
  if (step() == "naming") d.draftName = text;
  // The store's own check, as the name field asks it on every change.
  const bool taken = page_.ctx().macro().checkName(text) && nameTakenElsewhere(text);
  if (d.nameTaken != taken) {
    d.nameTaken = taken;
    changed("dialog");
  }
  return taken;
}

void MacroLibraryViewModel::rename(const std::string& text) {
  requireNotRecording();
  if (step() != "editing") throw std::logic_error("the macro is not named yet");
  requireSafeName(text);
  const std::string name = text.empty() ? kUnnamedMacro : text;
  dialog_->nameTaken = nameTakenElsewhere(name);
  editor().setName(name);
  changed("dialog");
}

// ---- saving

context::MacroList MacroLibraryViewModel::librarySaved() const {
  auto list = page_.ctx().macro().macroList();
  auto macro = editor().macro();
  if (dialog_ && dialog_->position && *dialog_->position < list.size()) list[*dialog_->position] = std::move(macro);
  else list.push_back(std::move(macro));
  return list;
}

bool MacroLibraryViewModel::store() {
  auto& d = *dialog_;
  auto& macros = page_.ctx().macro();
  const bool appends = !(d.position && *d.position < macros.macroList().size());
  if (appends && macros.macroList().size() >= kMaxMacros)
    throw std::logic_error("the library holds 32 macros, as many as the mouse takes");

  // Refused before anything is stored or sent: an image past the memory's end would be cut.
  auto list = librarySaved();
  const auto needed = macroMemoryNeeded(list);
  if (!needed || *needed > device::kMacroMemorySize) {
    errorNotice(page_.translator().t("macroMemoryFull", {{"needed", needed ? memoryText(*needed) : "?"},
                                                         {"total", memoryText(device::kMacroMemorySize)}}));
    return false;
  }
  // Only the working macro: another one needing mending is shown in its row, and mended there.
  const auto at = appends ? list.size() - 1 : *d.position;
  if (const auto problem = device::macroDelayProblem(list[at], at)) {
    errorNotice(delayProblemText(*problem));
    return false;
  }

  // What the mouse's macro memory held is kept when the save changes it. A stored library that
  // holds a delay the mouse cannot play was never its memory as such: the save changes it.
  const auto storedImage = [&macros]() -> std::optional<kt::Bytes> {
    try {
      return device::buildMacroImage(macros.macroList());
    } catch (const device::MacroDelayRefused&) { return std::nullopt; }
  };
  if (page_.ctx().connectedMouse() && storedImage() != device::buildMacroImage(list))
    page_.ctx().keepHistory(context::kHistoryMacroUpload, editor().macro().name);
  if (appends) {
    d.position = macros.macroList().size();
    macros.setMacroList(std::move(list));
  } else {
    macros.changeMacro(*d.position, editor().macro());
  }
  if (page_.ctx().connectedMouse()) requestUpload(true);
  else notOnMouse_ = true;
  return true;
}

void MacroLibraryViewModel::errorNotice(const std::string& title) {
  Notice n;
  n.status = "error";
  n.title = title;
  n.durationMs = 6000;
  n.position = "top";
  n.closable = true;
  page_.sink().notice(n);
}

bool MacroLibraryViewModel::save() {
  requireNotRecording();
  if (step() != "editing") throw std::logic_error("the macro needs a name and a mode before it is saved");
  if (!store()) return false;
  dialog_->lastSaved = editor().macro();
  dialogNotice("saveSuccess");
  changed("dialog");
  return true;
}

void MacroLibraryViewModel::resetEvents() {
  requireNotRecording();
  if (step() != "editing") throw std::logic_error("the macro has no events yet");
  editor().clearEvents();
  dialogNotice("haveReset");
}

void MacroLibraryViewModel::closeDialog() {
  dialog_.reset();
  editor().close();
  changed("dialog");
  page_.holdLeave(false);
}

void MacroLibraryViewModel::exit() {
  auto& d = requireDialog();
  requireNotRecording();
  if (!unsaved()) {
    closeDialog();
    return;
  }
  d.exitQuestion = true;
  changed("dialog");
}

void MacroLibraryViewModel::saveExit() {
  auto& d = requireDialog();
  requireNotRecording();
  if (workingName().empty()) {
    // Nothing to keep: the macro was never named. Said as the failure it is.
    dialogNotice("saveFail", "error");
    closeDialog();
    return;
  }
  if (workingType() == kNoMode) {
    // A macro without a mode cannot be played; ask for it rather than store an invalid one.
    d.exitQuestion = false;
    dialogNotice("selectMacroType", "warning");
    changed("dialog");
    return;
  }
  if (!store()) {
    // Too large: the dialog stays, so that nothing the user made is lost.
    d.exitQuestion = false;
    changed("dialog");
    return;
  }
  dialogNotice("saveSuccess");
  closeDialog();
}

void MacroLibraryViewModel::directExit() {
  requireDialog();
  requireNotRecording();
  closeDialog();
}

void MacroLibraryViewModel::cancelExit() {
  auto& d = requireDialog();
  d.exitQuestion = false;
  changed("dialog");
}

}  // namespace kt::views
