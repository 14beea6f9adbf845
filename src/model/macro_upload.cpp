/*
 * Uploads the macros, then reads the same byte range back and compares it with an image built here
 * from the same list. Each stage that fails ends the run with its own status, so Verified is
 * reached only after a full match.
 */
#include "model/macro_upload.h"

#include <algorithm>

#include "protocol/macro_image.h"

namespace kt::device {

const LinkError* CheckedMacroUpload::writeFailure() const {
  // The pointers lead into `write`, so the result is valid only while this object lives unchanged.
  // Failures of Timeout then Gone yield Gone; Timeouts alone yield the first.
  std::vector<const LinkError*> failures;
  for (const auto& [piece, error] : write.failedPieces) failures.push_back(&error);
  if (write.commitFailure) failures.push_back(&*write.commitFailure);
  for (const auto* failure : failures)
    if (failure->kind != LinkFailure::Timeout) return failure;
  return failures.empty() ? nullptr : failures.front();
}

boost::asio::awaitable<CheckedMacroUpload> uploadMacroLibrary(std::shared_ptr<MouseDevice> mouse,
                                                              std::vector<Macro> macros, MacroUploadSteps steps) {
  // Built before the macros are moved away below.
  const auto image = buildMacroImage(macros);
  CheckedMacroUpload result;
  result.write = co_await mouse->uploadMacros(std::move(macros));
  if (steps.written) steps.written();
  if (!result.write.allAnswered()) {
    result.status = CheckedMacroUpload::Status::NotWritten;
    co_return result;
  }
  if (steps.checking) steps.checking();
  const auto read = co_await mouse->readMacroMemory(0, image.size());
  result.readCommands = macroReadPieces(0, image.size()).size();
  if (!read.complete()) {
    result.status = CheckedMacroUpload::Status::NotReadBack;
    result.unread = read.missing;
    co_return result;
  }
  // Only a complete read gets here, since mismatch takes its length from the image alone.
  const auto differs = std::mismatch(image.begin(), image.end(), read.data.begin());
  if (differs.first != image.end()) {
    result.status = CheckedMacroUpload::Status::Differs;
    result.address = static_cast<std::size_t>(differs.first - image.begin());
    result.held = *differs.second;
    result.written = *differs.first;
    co_return result;
  }
  result.status = CheckedMacroUpload::Status::Verified;
  co_return result;
}

}  // namespace kt::device
