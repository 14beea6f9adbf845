// The macro library panel (area "macroLibrary"): the list of macros, assigning one by click,
// deleting with the bindings kept in step, the create and edit dialogs with their steps,
// save, reset and exit, and the upload of the library with its check and progress. The three
// jobs are in three files: macro_library_view_model.cpp (the list), macro_library_dialogs.cpp
// and macro_library_upload.cpp.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <memory>
#include <optional>
#include <string>

#include "model/macro_upload.h"
#include "records/macro_delays.h"
#include "views/device_page.h"
#include "views/keys/macro_editor_view_model.h"
#include "views/state_description.h"

namespace kt::views {

struct MacroRow {
  std::string name;
  int type = 0;
  std::optional<std::string> mend;

  static constexpr const char* tsName = "MacroRow";
  static constexpr auto members() {
    return std::tuple{kt::member("name", &MacroRow::name), kt::member("type", &MacroRow::type),
                      kt::member("mend", &MacroRow::mend,
                                 "What to mend before the library can go to the mouse (a delay it cannot play), in the "
                                 "page's language; null when nothing.")};
  }
};

// The share of the mouse's macro memory the library takes.
struct MacroMemory {
  std::optional<std::size_t> used;  // nothing when the library cannot be built
  std::size_t total = 0;

  static constexpr const char* tsName = "MacroMemory";
  static constexpr auto members() {
    return std::tuple{kt::member("used", &MacroMemory::used), kt::member("total", &MacroMemory::total)};
  }
};

struct MacroUploadShown {
  std::string phase;
  std::size_t bytes = 0;

  static constexpr const char* tsName = "MacroUpload";
  static constexpr auto members() {
    return std::tuple{kt::member("phase", &MacroUploadShown::phase, nullptr, "\"writing\" | \"verifying\" | \"\""),
                      kt::member("bytes", &MacroUploadShown::bytes)};
  }
};

struct MacroDialogShown {
  std::string kind;
  std::string step;
  std::string name;
  int type = -1;
  bool saved = false;
  bool exitQuestion = false;
  bool recording = false;
  bool nameTaken = false;
  std::optional<std::size_t> memoryNeeded;
  std::vector<int> modes;

  static constexpr const char* tsName = "MacroDialog";
  static constexpr auto members() {
    using D = MacroDialogShown;
    return std::tuple{
        kt::member("kind", &D::kind, nullptr, "\"create\" | \"edit\""),
        kt::member("step", &D::step, nullptr, "\"naming\" | \"mode\" | \"editing\""),
        kt::member("name", &D::name),
        kt::member("type", &D::type),
        kt::member("saved", &D::saved),
        kt::member("exitQuestion", &D::exitQuestion),
        kt::member("recording", &D::recording),
        kt::member("nameTaken", &D::nameTaken),
        kt::member("memoryNeeded", &D::memoryNeeded,
                   "Bytes the library would need once this macro is saved; null outside the editing step."),
        kt::member("modes", &D::modes)};
  }
};

class MacroLibraryViewModel : public DescribedViewModel<MacroLibraryViewModel> {
 public:
  explicit MacroLibraryViewModel(DevicePage& page);
  ~MacroLibraryViewModel() override;

  // "macros": name and mode of each macro in library order; "canCreate": fewer than 32;
  // "memory": {used, total} bytes of the mouse's macro memory the library needs; "upload":
  // null, or the phase of the running upload; "dialog": null, or the open dialog's state.
  static const StateDescription<MacroLibraryViewModel>& description();
  void ctxChanged(const std::set<std::string>& names);

  // A click on a macro row: the selected button gets the macro. False when refused (the left
  // button; notice shown). Throws std::invalid_argument for a macro that does not exist or
  // when no button is selected.
  boost::asio::awaitable<bool> assign(std::size_t position);
  // The bin of a row: bindings of the macro go back to their button's default, later ones
  // move down, the macro leaves the library, and the shortened library is uploaded.
  boost::asio::awaitable<void> deleteMacro(std::size_t position);

  // The dialogs. Operations that do not fit the dialog's state throw std::logic_error;
  // values out of place throw std::invalid_argument. Nothing changes in either case.
  void openCreate();
  void openEdit(std::size_t position);
  // Enter in the naming step: the name becomes the text (an empty text changes nothing).
  void nameMacro(const std::string& text);
  void chooseMode(int mode);
  // The name field: the text while it is typed; true when another macro has that name.
  bool checkName(const std::string& text);
  // The name field's tick or Enter: the name becomes the text, or "未命名" when it is empty.
  void rename(const std::string& text);
  // "save": false when refused (the library would not fit the mouse's memory; notice shown).
  bool save();
  // The reset bubble's "reset": the working macro's events are emptied; nothing is saved.
  void resetEvents();
  // "exitMacro": closes a dialog with nothing unsaved at once; otherwise opens the exit question.
  void exit();
  // The exit question's buttons.
  void saveExit();
  void directExit();
  void cancelExit();

  bool uploading() const { return uploadRunning_; }

 private:
  enum class DialogKind { Create, Edit };
  struct Dialog {
    DialogKind kind = DialogKind::Create;
    std::optional<std::size_t> position;  // edit: the macro edited; create: where it was added
    // What the dialog last saved (edit: the macro as opened); nothing yet for a new macro.
    std::optional<device::Macro> lastSaved;
    bool exitQuestion = false;
    // What the naming field holds while a new macro is named (the field asks `checkName` as
    // it is typed): something to save before Enter made it the name.
    std::string draftName;
    bool nameTaken = false;
  };

  MacroEditorViewModel& editor();
  const MacroEditorViewModel& editor() const;
  std::string workingName() const;
  int workingType() const;
  std::string step() const;
  // The working macro differs from what was last saved; a new macro, never saved, has a name
  // (or one typed), a mode or events.
  bool unsaved() const;
  std::vector<MacroRow> rows() const;
  MacroMemory memory() const;
  std::optional<MacroUploadShown> upload() const;
  std::optional<MacroDialogShown> dialogShown() const;
  Dialog& requireDialog();
  void requireNotRecording();
  bool nameTakenElsewhere(const std::string& name) const;
  // The library as the save would make it.
  context::MacroList librarySaved() const;
  // Stores the working macro; false (with the notice) when the library would not fit or
  // holds a delay the mouse cannot play.
  bool store();
  // The delay rule's refusal in the page's language, naming the macro and its event.
  std::string delayProblemText(const device::MacroDelayProblem& problem) const;
  void errorNotice(const std::string& title);
  void closeDialog();
  void dialogNotice(const std::string& key, const std::string& status = "success");
  void requestUpload(bool rewriteModes);
  boost::asio::awaitable<void> runUploads();
  // The error notice of an upload that did not end verified; without a result, the upload
  // was refused before anything was sent, for `refusal`.
  Notice uploadFailureNotice(const std::optional<device::CheckedMacroUpload>& result, const std::string& refusal) const;

  DevicePage& page_;
  int ctxWatch_ = 0;
  std::optional<Dialog> dialog_;
  bool uploadRunning_ = false;
  bool uploadAgain_ = false;
  bool rewriteModes_ = false;
  // The library changed while no mouse was connected, or its last upload did not complete:
  // it goes to the mouse as soon as one is connected again.
  bool notOnMouse_ = false;
  std::string uploadPhase_;
  std::size_t uploadBytes_ = 0;
};

}  // namespace kt::views
