/*
 * Writes the macros through the mouse device, reads its memory back and reports the first gap or
 * difference found. The expected image is built first, because the macros are moved into the
 * write.
 */
#include "views/macro_upload.h"

#include "device/macro_image.h"

namespace kt::views {

boost::asio::awaitable<MacroUploadResult> uploadMacroLibrary(std::shared_ptr<device::MouseDevice> mouse,
                                                             std::vector<device::Macro> macros,
                                                             std::function<void(std::string_view)> onPhase) {
  MacroUploadResult result;
  try {
    const auto image = device::buildMacroImage(macros);
    if (onPhase) onPhase("writing");
    co_await mouse->setMacro(std::move(macros));
    if (onPhase) onPhase("verifying");
    const auto read = co_await mouse->getMacroData();
    // Gaps beyond the image do not matter: with an image of 100 bytes, a missing piece at 40 ends
    // the check, one at 120 is ignored.
    for (const auto& piece : read.missing) {
      if (piece.address < image.size()) {
        result.status = MacroUploadResult::Status::NoAnswer;
        result.address = piece.address;
        co_return result;
      }
    }
    for (std::size_t i = 0; i < image.size(); ++i) {
      // A read-back shorter than the image counts as differing at its first absent byte.
      if (i >= read.data.size() || read.data[i] != image[i]) {
        result.status = MacroUploadResult::Status::Differs;
        result.address = i;
        co_return result;
      }
    }
    result.status = MacroUploadResult::Status::Verified;
  } catch (const std::exception& e) {
    result.status = MacroUploadResult::Status::Failed;
    result.message = e.what();
  }
  co_return result;
}

}  // namespace kt::views
