// `kt508wx` without a command on Linux: the window lives in kt508wx-desktop, which this process
// becomes (same process id, same arguments, same name in argv[0]), so that the commands and
// --serve of this executable never load GTK or WebKitGTK.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "shell/faces.h"

namespace kt::shell {

int runDesktop(const CoreOptions&, std::optional<unsigned short>, int, char** argv) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::cerr << "kt508wx: cannot find this program's own file (/proc/self/exe: " << error.message() << ")\n";
    return 1;
  }
  const auto desktop = (self.parent_path() / KT_DESKTOP_PROGRAM).lexically_normal();
  std::cout.flush();
  std::cerr.flush();
  ::execv(desktop.c_str(), argv);
  const int failure = errno;
  std::cerr << "kt508wx: cannot start the desktop window's program " << desktop.string() << ": "
            << std::strerror(failure) << "\nRun `kt508wx --serve` to use the configurator in a web browser instead.\n";
  return 1;
}

}  // namespace kt::shell
