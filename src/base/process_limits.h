// Limits of the process that the program sets for itself at start.
#pragma once

namespace kt {

// Raises the soft limit of open descriptors to the hard limit (Linux), so that many idle
// connections to the loopback server cannot use up what the page and the mouse need.
// Nothing happens where the system has no such limit.
void raiseDescriptorLimit();

}  // namespace kt
