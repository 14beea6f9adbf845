// Why a command got no answer: the typed side of the command channel's results. Callers that
// only want the answer take the value or an empty list; callers that must tell "the mouse did
// not answer" from "nothing was sent" look at the error.
#pragma once

#include <stdexcept>
#include <string>

#include "base/bytes.h"
#include "base/expected.h"

namespace kt::device {

enum class LinkFailure {
  Timeout,       // the frame went out; no input report came within 500 ms
  WriteFailed,   // the frame could not be written (bus error, short write)
  AccessDenied,  // the device node may not be opened by this user
  Gone,          // the device was unplugged, or the address names no device
};

struct LinkError {
  LinkFailure kind = LinkFailure::Timeout;
  std::string detail;  // the platform's own words, when it gave any
  std::string node;    // the device node concerned (a hidraw path), when known
};

using CommandResult = Expected<Bytes, LinkError>;

// A write that did not reach the mouse, for callers that wait for it: what() names the
// operation and the cause in words.
struct LinkFailed : std::runtime_error {
  LinkFailed(const std::string& operation, LinkError e);
  std::string operation;
  LinkError error;
};

// "timeout", "write failed", "access denied", "gone".
const char* linkFailureName(LinkFailure kind);
// One line for a person: the kind in words, then the detail.
std::string describeLinkError(const LinkError& error);

}  // namespace kt::device
