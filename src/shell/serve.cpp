// Placeholder until the loopback server lands; replaced by the server's own runner.
#include <iostream>

#include "shell/faces.h"

namespace kt::shell {
int runServe(const CoreOptions&, std::optional<unsigned short>) {
  std::cerr << "kt508wx: --serve is not available in this build yet\n";
  return 1;
}
}  // namespace kt::shell
