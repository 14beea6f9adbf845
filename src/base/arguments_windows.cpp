#include <windows.h>
#include <shellapi.h>

#include "base/arguments.h"
#include "base/text_windows.h"

namespace kt {

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) texts_.push_back(narrow(wide[i]));
    LocalFree(wide);
  } else {
    // Not expected; the narrow arguments are still better than none.
    texts_.assign(argv, argv + argc);
  }
  point();
}

}  // namespace kt
