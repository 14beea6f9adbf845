// The macro library panel's list: its state, assigning a macro by click and deleting one with
// the bindings kept in step. The dialogs and the uploads have files of their own.
#include "views/keys/macro_library_view_model.h"

#include <stdexcept>
#include <utility>

#include "protocol/macro_image.h"
#include "model/macro_upload.h"
#include "views/keys/binding_rules.h"
#include "views/keys/button_assignment_view_model.h"
#include "views/write_notice.h"

namespace kt::views {

MacroLibraryViewModel::MacroLibraryViewModel(DevicePage& page)
    : DescribedViewModel(page.io(), "macroLibrary"), page_(page) {
  editor().setOnMacroChange([this] {
    if (dialog_) changed("dialog");
  });
  editor().setOnRecord([this](bool) {
    if (dialog_) changed("dialog");
  });
  ctxWatch_ = page_.watchCtx([this](const std::set<std::string>& names) { ctxChanged(names); });
}

MacroLibraryViewModel::~MacroLibraryViewModel() { page_.unwatchCtx(ctxWatch_); }

MacroEditorViewModel& MacroLibraryViewModel::editor() { return page_.view<MacroEditorViewModel>(); }
const MacroEditorViewModel& MacroLibraryViewModel::editor() const { return page_.view<MacroEditorViewModel>(); }

std::vector<MacroRow> MacroLibraryViewModel::rows() const {
  std::vector<MacroRow> out;
  const auto& list = page_.ctx().macro().macroList();
  for (std::size_t p = 0; p < list.size(); ++p) {
    const auto& m = list[p];
    const auto problem = device::macroDelayProblem(m, p);
    out.push_back({m.name, static_cast<int>(m.type.value_or(0)),
                   problem ? std::optional<std::string>(delayProblemText(*problem)) : std::nullopt});
  }
  return out;
}

MacroMemory MacroLibraryViewModel::memory() const {
  return {macroMemoryNeeded(page_.ctx().macro().macroList()), device::kMacroMemorySize};
}

std::optional<MacroUploadShown> MacroLibraryViewModel::upload() const {
  if (!uploadRunning_) return std::nullopt;
  return MacroUploadShown{uploadPhase_, uploadBytes_};
}

const StateDescription<MacroLibraryViewModel>& MacroLibraryViewModel::description() {
  static const auto description =
      StateDescription<MacroLibraryViewModel>("MacroLibraryState")
          .field("macros", &MacroLibraryViewModel::rows)
          .field("canCreate",
                 [](const MacroLibraryViewModel& v) { return v.page_.ctx().macro().macroList().size() < kMaxMacros; })
          .field("memory", &MacroLibraryViewModel::memory)
          .field("upload", &MacroLibraryViewModel::upload)
          .field("dialog", &MacroLibraryViewModel::dialogShown);
  return description;
}

void MacroLibraryViewModel::ctxChanged(const std::set<std::string>& names) {
  if (names.count("macro")) {
    changed("macros");
    changed("canCreate");
    changed("memory");
    if (dialog_) changed("dialog");
  }
  if (names.count("hasMacroType4") && dialog_) changed("dialog");
  if (names.count("connectedMouse") && notOnMouse_ && page_.ctx().connectedMouse()) requestUpload(true);
  // The mouse went: a recording stops (what it caught stays in the dialog, to be saved into
  // the library or left).
  if (names.count("connectedMouse") && !page_.ctx().connectedMouse() && editor().recording()) editor().stopRecording();
}

// ---- the list

boost::asio::awaitable<bool> MacroLibraryViewModel::assign(std::size_t position) {
  auto& ctx = page_.ctx();
  const auto& list = ctx.macro().macroList();
  if (position >= list.size()) throw std::invalid_argument("there is no macro at position " + std::to_string(position));
  const int target = ctx.state().selKeyIndex;
  if (target < 0) throw std::invalid_argument("no button is selected");
  if (target == 0) {
    page_.sink().notice(assignmentNotice(page_.translator().t("leftBtnNoChange")));
    co_return false;
  }
  const auto& macro = list[position];
  auto keys = withBinding(ctx.state().mouseKeys, target, macro.name, BindingType::Macro, static_cast<int>(position), 0,
                          static_cast<int>(macro.type.value_or(0)));
  auto written = ctx.writeBindings(std::move(keys));
  noticeIfNotApplied(page_, written, page_.translator().t("writeWhatBinding", {{"name", macro.name}}));
  co_await written->wait();
  co_return true;
}

boost::asio::awaitable<void> MacroLibraryViewModel::deleteMacro(std::size_t position) {
  if (dialog_) throw std::logic_error("a macro dialog is open");
  auto& ctx = page_.ctx();
  if (position >= ctx.macro().macroList().size())
    throw std::invalid_argument("there is no macro at position " + std::to_string(position));
  const auto& translator = page_.translator();
  auto keys = bindingsAfterMacroDeleted(
      ctx.state().mouseKeys, position, [&translator](std::string_view key) { return translator.t(key); },
      ctx.factoryBindings());
  ctx.keepHistory(context::kHistoryMacroDelete, ctx.macro().macroList()[position].name);
  auto written = ctx.writeBindings(std::move(keys));
  noticeIfNotApplied(page_, written, translator.t("writeWhatMacroDelete"));
  // The library follows the bindings at once, whatever the mouse answers: they no longer
  // name the macro. The upload queues behind the bindings.
  ctx.macro().deleteMacro(position);
  if (ctx.connectedMouse()) requestUpload(false);
  else notOnMouse_ = true;
  try {
    co_await written->wait();
  } catch (const device::LinkFailed&) {
    // Logged on the road; the page is not touched after the wait.
  }
}

}  // namespace kt::views
