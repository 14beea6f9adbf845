// The macro library's uploads: one at a time, the newest library after a running one, with
// the check's progress and the notice of an upload that did not end verified.
#include "views/keys/macro_library_view_model.h"

#include <boost/asio/post.hpp>
#include <utility>

#include "base/console.h"
#include "model/macro_upload.h"
#include "protocol/macro_image.h"
#include "views/keys/binding_rules.h"

namespace kt::views {

namespace {

// Why nothing reached the mouse, in the page's language and once: the platform's own words
// (the HID layer's detail) are for the console, not for the notice.
std::string linkFailureText(const i18n::Translator& t, const device::LinkError& error) {
  switch (error.kind) {
    case device::LinkFailure::Gone: return t.t("linkGone");
    case device::LinkFailure::WriteFailed: return t.t("linkWriteFailed");
    case device::LinkFailure::AccessDenied: return t.t("linkAccessDenied", {{"node", error.node}});
    case device::LinkFailure::Timeout: break;
  }
  return t.t("macroUploadNoAnswer");
}

}  // namespace

// ---- uploads: one at a time; a request while one runs uploads the newest library after it

Notice MacroLibraryViewModel::uploadFailureNotice(const std::optional<device::CheckedMacroUpload>& result,
                                                  const std::string& refusal) const {
  Notice n;
  n.status = "error";
  n.durationMs = 0;
  n.position = "top";
  n.closable = true;
  const auto& t = page_.translator();
  using Status = device::CheckedMacroUpload::Status;
  if (!result) {
    n.title = t.t("macroUploadError", {{"reason", refusal}});
    return n;
  }
  const auto* cause = result->status == Status::NotWritten ? result->writeFailure() : nullptr;
  if (result->status == Status::Differs)
    n.title = t.t("macroUploadDiffers", {{"address", std::to_string(result->address)}});
  else if (cause && cause->kind != device::LinkFailure::Timeout)
    n.title = t.t("macroUploadError", {{"reason", linkFailureText(t, *cause)}});
  else n.title = t.t("macroUploadNoAnswer");
  return n;
}

std::string MacroLibraryViewModel::delayProblemText(const device::MacroDelayProblem& problem) const {
  const auto& t = page_.translator();
  if (problem.sum)
    return t.t("macroPauseRefused", {{"name", problem.name},
                                     {"first", std::to_string(problem.firstEvent + 1)},
                                     {"event", std::to_string(problem.event + 1)},
                                     {"value", problem.value}});
  return t.t("macroDelayRefused",
             {{"name", problem.name}, {"event", std::to_string(problem.event + 1)}, {"value", problem.value}});
}

void MacroLibraryViewModel::requestUpload(bool rewriteModes) {
  rewriteModes_ = rewriteModes_ || rewriteModes;
  if (uploadRunning_) {
    uploadAgain_ = true;
    return;
  }
  uploadRunning_ = true;
  page_.tasks().spawn(runUploads(), "uploading the macros");
}

boost::asio::awaitable<void> MacroLibraryViewModel::runUploads() {
  do {
    uploadAgain_ = false;
    const bool rewrite = std::exchange(rewriteModes_, false);
    auto mouse = page_.ctx().connectedMouse();
    if (!mouse) {
      notOnMouse_ = true;
      break;
    }
    notOnMouse_ = false;
    std::vector<device::Macro> macros = page_.ctx().macro().macroList();
    // A stored library may hold a delay the mouse cannot play: none of it goes out (the row
    // of the macro says what to mend), rather than a wrapped pause or half a library.
    if (const auto problem = device::macroDelayProblem(macros)) {
      notOnMouse_ = true;
      page_.sink().notice(uploadFailureNotice(std::nullopt, delayProblemText(*problem)));
      break;
    }
    uploadBytes_ = device::macroImageSize(macros);
    uploadPhase_ = "writing";
    changed("upload");
    // The upload runs on the loop to its end even if the page closes meanwhile; its steps
    // reach the context (shared with it) at once and this view only while the page is open.
    // Named locals: g++ 12 destroys a lambda made inside a co_await expression twice.
    device::MacroUploadSteps steps;
    steps.written = [ctx = page_.ctxPtr(), rewrite] {
      if (!rewrite) return;
      // The play mode reaches the mouse only in the bindings that name the macro. They go
      // out now, ahead of the check's reads.
      ctx->writeBindings(bindingsWithMacroModes(ctx->state().mouseKeys, ctx->macro().macroList()));
    };
    steps.checking = [this, page = page_.tasks().executor()] {
      boost::asio::post(page, [this] {
        uploadPhase_ = "verifying";
        changed("upload");
      });
    };
    std::optional<device::CheckedMacroUpload> result;
    std::string refusal;
    try {
      auto upload = device::uploadMacroLibrary(mouse, std::move(macros), std::move(steps));
      result = co_await runToEnd(page_.io(), std::move(upload));
    } catch (const std::exception& e) {
      refusal = e.what();  // the library does not fit: nothing was sent
    }
    if (!result || !result->ok()) {
      notOnMouse_ = true;
      page_.sink().notice(uploadFailureNotice(result, refusal));
    }
  } while (uploadAgain_);
  uploadRunning_ = false;
  uploadPhase_.clear();
  changed("upload");
}

}  // namespace kt::views
