/*
 * Runs a command through the PATH search, waits for it and returns its exit code, or 127 when it
 * is not found.
 */
#include <process.h>

#include <cerrno>
#include <iostream>

#include "base/text_windows.h"
#include "shell/cli_run_command.h"

namespace kt::shell {

int runChildProcess(const std::vector<std::string>& argv) {
  if (argv.empty()) return 127;
  std::vector<std::wstring> wide;
  for (const auto& a : argv) wide.push_back(widen(a));
  std::vector<const wchar_t*> args;
  // Filled only once wide is complete, since a growing vector may move its strings and leave these
  // pointers dangling.
  for (const auto& w : wide) args.push_back(w.c_str());
  args.push_back(nullptr);
  const intptr_t code = _wspawnvp(_P_WAIT, args[0], args.data());
  if (code == -1) {
    std::cerr << "kt508wx run: " << argv[0] << " could not be started\n";
    return errno == ENOENT ? 127 : 126;
  }
  return static_cast<int>(code);
}

}  // namespace kt::shell
