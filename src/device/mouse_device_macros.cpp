// The macro memory operations of MouseDevice: upload of the library's image, raw writes,
// read-back and erase.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/this_coro.hpp>

#include "base/console.h"
#include "device/mouse_device.h"
#include "device/pending_operation.h"

namespace kt::device {

namespace {

constexpr std::uint8_t kReadAnswerCommand = 12;
constexpr std::size_t kReadAnswerDataStart = 8;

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

asio::awaitable<void> MouseDevice::writePieces(const Bytes& image, std::size_t baseAddress, bool withChecksum) {
  for (std::size_t offset = 0; offset < image.size(); offset += kMacroPieceSize) {
    const auto count = std::min(kMacroPieceSize, image.size() - offset);
    auto frame = macroWritePieceFrame(baseAddress + offset, image.data() + offset, count, withChecksum);
    if (withChecksum) logInfo("checkSum " + std::to_string(frame[3]));
    // Pieces are not confirmed by the mouse; a lost answer costs its 500 ms and the upload goes on.
    co_await api.sendDeviceData(std::move(frame));
  }
  auto commit = macroCommitFrame();
  co_await api.sendDeviceData(std::move(commit));
}

asio::awaitable<void> MouseDevice::setMacro(std::vector<Macro> macros, int slot) {
  if (slot < 0) throw std::invalid_argument("a macro memory slot is 0 or 1, not " + std::to_string(slot));
  const auto image = buildMacroImage(macros);
  const std::size_t base = kMacroSlotSize * static_cast<std::size_t>(slot);
  checkMacroImageFits(image.size(), base);
  co_await writePieces(image, base, true);
}

asio::awaitable<void> MouseDevice::setMacroData(Bytes bytes) {
  checkMacroImageFits(bytes.size(), 0);
  co_await writePieces(bytes, 0, false);
}

asio::awaitable<void> MouseDevice::resetMacroData() {
  auto frame = macroEraseFrame();
  co_await api.sendDeviceData(std::move(frame));
}

asio::awaitable<MacroMemoryRead> MouseDevice::getMacroData() {
  const auto pieces = macroReadPieces();
  auto state = std::make_shared<MemoryReadState>();
  state->answers.resize(pieces.size());
  state->remaining = pieces.size();
  auto executor = co_await asio::this_coro::executor;
  // All reads are queued before any answer is in, so commands queued after this call wait
  // until the whole memory has been read.
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    logInfo(readPieceLine(pieces[i]));
    auto frame = macroReadPieceFrame(pieces[i].address, pieces[i].length);
    asio::co_spawn(executor, api.getDeviceData(std::move(frame)), [state, i](std::exception_ptr error, Bytes answer) {
      if (error) {
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          logError(std::string("reading the macro memory failed: ") + e.what());
        }
      } else {
        state->answers[i] = std::move(answer);
      }
      if (--state->remaining == 0) state->allIn->finish(nullptr);
    });
  }
  co_await state->allIn->wait();

  MacroMemoryRead result;
  result.data.assign(kMacroMemorySize, 0);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto& piece = pieces[i];
    const auto& answer = state->answers[i];
    // A piece counts only when the answer is a read answer that holds all of its bytes; a
    // missing one leaves its bytes at 0 instead of shifting the pieces after it.
    if (!answer || answer->size() < kReadAnswerDataStart + piece.length || (*answer)[0] != kReadAnswerCommand) {
      result.missing.push_back(piece);
      continue;
    }
    std::copy_n(answer->begin() + kReadAnswerDataStart, piece.length, result.data.begin() + static_cast<std::ptrdiff_t>(piece.address));
  }
  if (!result.complete())
    logWarn("[getMacroData] " + std::to_string(result.missing.size()) + " of " + std::to_string(pieces.size()) +
            " pieces of the macro memory got no answer");
  co_return result;
}

}  // namespace kt::device
