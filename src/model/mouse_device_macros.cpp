// The macro memory operations of MouseDevice: upload of the library's image, raw writes,
// read-back and erase.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/this_coro.hpp>

#include "base/console.h"
#include "model/mouse_device.h"
#include "async/pending_operation.h"

namespace kt::device {

namespace {

std::string readPieceLine(const MacroPiece& piece) {
  return "9999 " + std::to_string(piece.length) + " " + std::to_string(piece.address & 0xFF) + " " +
         std::to_string((piece.address >> 8) & 0xFF);
}

// Every answer of a whole-memory read, collected as they complete.
struct MemoryReadState {
  std::vector<std::optional<Bytes>> answers;
  std::size_t remaining = 0;
  std::shared_ptr<PendingOperation> allIn = std::make_shared<PendingOperation>();
};

}  // namespace

asio::awaitable<MacroUploadResult> MouseDevice::writePieces(const Bytes& image, std::size_t baseAddress,
                                                            bool withChecksum) {
  MacroUploadResult result;
  result.imageSize = image.size();
  for (std::size_t offset = 0; offset < image.size(); offset += kMacroPieceSize) {
    const auto count = std::min(kMacroPieceSize, image.size() - offset);
    auto frame = macroWritePieceFrame(baseAddress + offset, image.data() + offset, count, withChecksum);
    if (withChecksum) logInfo("checkSum " + std::to_string(frame[MacroWriteByte::Checksum]));
    ++result.pieceCount;
    // Pieces are not confirmed by the mouse; the upload goes on past one without an answer.
    auto answer = co_await exchange("setMacro", std::move(frame));
    if (!answer) result.failedPieces.emplace_back(MacroPiece{baseAddress + offset, count}, answer.error());
  }
  auto commit = co_await exchange("setMacro", macroCommitFrame());
  if (!commit) result.commitFailure = commit.error();
  co_return result;
}

asio::awaitable<void> MouseDevice::setMacro(std::vector<Macro> macros, int slot) {
  co_await uploadMacros(std::move(macros), slot);
}

asio::awaitable<MacroUploadResult> MouseDevice::uploadMacros(std::vector<Macro> macros, int slot) {
  if (slot < 0) throw std::invalid_argument("a macro memory slot is 0 or 1, not " + std::to_string(slot));
  const auto image = buildMacroImage(macros);
  const std::size_t base = kMacroSlotSize * static_cast<std::size_t>(slot);
  checkMacroImageFits(image.size(), base);
  co_return co_await writePieces(image, base, true);
}

asio::awaitable<MacroUploadResult> MouseDevice::setMacroData(Bytes bytes) {
  checkMacroImageFits(bytes.size(), 0);
  co_return co_await writePieces(bytes, 0, false);
}

asio::awaitable<CommandResult> MouseDevice::resetMacroData() {
  co_return co_await exchange("resetMacroData", macroEraseFrame());
}

asio::awaitable<MacroMemoryRead> MouseDevice::getMacroData() { return readMacroMemory(0, kMacroMemorySize); }

asio::awaitable<MacroMemoryRead> MouseDevice::readMacroMemory(std::size_t address, std::size_t length) {
  checkMacroImageFits(length, address);
  const auto pieces = macroReadPieces(address, length);
  auto state = std::make_shared<MemoryReadState>();
  state->answers.resize(pieces.size());
  state->remaining = pieces.size();
  auto executor = co_await asio::this_coro::executor;
  // All reads are queued before any answer is in, so commands queued after this call wait
  // until the whole range has been read.
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    logInfo(readPieceLine(pieces[i]));
    auto frame = macroReadPieceFrame(pieces[i].address, pieces[i].length);
    asio::co_spawn(executor, exchange("getMacroData", std::move(frame)),
                   [state, i](std::exception_ptr error, CommandResult answer) {
                     if (!error && answer) state->answers[i] = std::move(answer).value();
                     if (--state->remaining == 0) state->allIn->finish(nullptr);
                   });
  }
  if (!pieces.empty()) co_await state->allIn->wait();

  MacroMemoryRead result;
  result.data.assign(length, 0);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto& piece = pieces[i];
    const auto& answer = state->answers[i];
    // The piece's bytes follow the answer's header whatever its first byte holds. A missing or
    // short answer leaves its bytes at 0 instead of shifting the pieces after it.
    if (!answer || answer->size() < MacroReadAnswerByte::Data + piece.length) {
      result.missing.push_back(piece);
      continue;
    }
    std::copy_n(answer->begin() + MacroReadAnswerByte::Data, piece.length,
                result.data.begin() + static_cast<std::ptrdiff_t>(piece.address - address));
  }
  if (!result.complete())
    logWarn("[getMacroData] " + std::to_string(result.missing.size()) + " of " + std::to_string(pieces.size()) +
            " pieces of the macro memory got no answer");
  co_return result;
}

}  // namespace kt::device
