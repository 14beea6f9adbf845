// Built instead of the desktop shell when the project is configured without it
// (-DKT_BUILD_DESKTOP=OFF, for machines without GTK and WebKitGTK).
#include <iostream>

#include "shell/faces.h"

namespace kt::shell {
int runDesktop(const CoreOptions&, std::optional<unsigned short>, int, char**) {
  std::cerr << "kt508wx: this build has no desktop window; run `kt508wx --serve` and open the URL it prints\n";
  return 1;
}
}  // namespace kt::shell
