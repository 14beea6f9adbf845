/*
 * Runs a command as a child process, waits for it and returns its exit code in the shell's
 * convention. The parent ignores the terminal's interrupt and quit signals meanwhile, and puts its
 * old handlers back on both the failed and the successful path.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iostream>

#include "shell/cli_run_command.h"

extern char** environ;

namespace kt::shell {

int runChildProcess(const std::vector<std::string>& argv) {
  if (argv.empty()) return 127;
  std::vector<char*> args;
  // The pointers go into argv's own strings, which outlive the call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Ctrl+C in the terminal goes to the command; we stay to put the profile back after it.
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  // The child gets the default dispositions back.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Ignored signals stay ignored across exec, so without this flag Ctrl+C would not stop the
  // command either.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  int code = 0;
  if (error != 0) {
    std::cerr << "kt508wx run: " << argv[0] << ": " << std::strerror(error) << "\n";
    code = error == ENOENT ? 127 : 126;
  } else {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // A command ended by SIGTERM (15) gives 128 + 15 = 143.
    code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  return code;
}

}  // namespace kt::shell
