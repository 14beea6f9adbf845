// Uploading the macro library into the mouse and checking that the mouse holds it: the
// library's image is written and committed, then the memory is read back and compared.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "device/mouse_device.h"

namespace kt::views {

struct MacroUploadResult {
  enum class Status {
    Verified,  // the mouse holds exactly the library's image
    NoAnswer,  // some piece of the written range could not be read back
    Differs,   // the read-back differs from the image at `address`
    Failed,    // the transfer itself failed (`message`)
  };
  Status status = Status::Failed;
  std::size_t address = 0;
  std::string message;
  bool ok() const { return status == Status::Verified; }
};

// Writes the library's image at slot 0, commits, reads the memory back and compares the
// written range. Never throws for a failure of the transfer: the result says what went wrong.
// `onPhase` hears "writing" and then "verifying".
boost::asio::awaitable<MacroUploadResult> uploadMacroLibrary(std::shared_ptr<device::MouseDevice> mouse,
                                                             std::vector<device::Macro> macros,
                                                             std::function<void(std::string_view)> onPhase = {});

}  // namespace kt::views
