// The command line: parses arguments and runs the chosen face of the program.
#pragma once

#include "shell/faces.h"

namespace kt::shell {

// Returns the process exit code: 0 success, 1 no device or a runtime failure, 2 bad usage.
// `desktop` runs when no command is given: each executable brings its own (faces.h).
int runMain(int argc, char** argv, DesktopFace desktop);

}  // namespace kt::shell
