// Placeholder until the desktop shell lands.
#include <iostream>

#include "shell/faces.h"

namespace kt::shell {
int runDesktop(const CoreOptions&, std::optional<unsigned short>, int, char**) {
  std::cerr << "kt508wx: the desktop program is not available in this build yet; see --help\n";
  return 2;
}
}  // namespace kt::shell
