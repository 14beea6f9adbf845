// The command line: parses arguments and runs the chosen face of the program.
#pragma once

namespace kt::shell {

// Returns the process exit code: 0 success, 1 no device or a runtime failure, 2 bad usage.
int runMain(int argc, char** argv);

}  // namespace kt::shell
