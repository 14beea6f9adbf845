// Saving the macro library into the mouse, checked: the library's image is written at slot 0
// and committed, then exactly the written range is read back and compared. The mouse does not
// confirm what it stored, so the read-back is the only proof. Views and the command line both
// upload through here.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/mouse_device.h"

namespace kt::device {

struct CheckedMacroUpload {
  enum class Status {
    Verified,     // the mouse holds exactly the library's image
    NotWritten,   // a piece or the commit failed (`write`); nothing was read back
    NotReadBack,  // some of the written range could not be read back (`unread`)
    Differs,      // the read-back differs from the image at `address`
  };
  Status status = Status::NotWritten;
  MacroUploadResult write;         // every piece and the commit, with what failed
  std::vector<MacroPiece> unread;  // NotReadBack: the reads that got no answer
  std::size_t address = 0;         // Differs: the first byte that differs
  std::uint8_t held = 0;           // Differs: what the mouse holds there
  std::uint8_t written = 0;        // Differs: what was written there
  std::size_t readCommands = 0;    // reads the check sent (none when nothing was written)
  bool ok() const { return status == Status::Verified; }
  // NotWritten: the first failure of a piece or the commit, preferring one where nothing
  // reached the mouse (a refused write, a gone device) over a missing answer.
  const LinkError* writeFailure() const;
};

struct MacroUploadSteps {
  // Once the image and the commit have been sent (whatever their answers), before the check
  // is queued: commands queued here go out ahead of the read-back.
  std::function<void()> written;
  // Once the read-back starts.
  std::function<void()> checking;
};

// Throws MacroImageTooLarge before sending anything when the library does not fit. Every
// failure of the link is in the result, never thrown.
boost::asio::awaitable<CheckedMacroUpload> uploadMacroLibrary(std::shared_ptr<MouseDevice> mouse,
                                                              std::vector<Macro> macros, MacroUploadSteps steps = {});

}  // namespace kt::device
