#include <windows.h>

#include "base/console.h"

namespace kt {

namespace {
bool isConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}
}  // namespace

ConsoleOutputSetup::ConsoleOutputSetup() {
  // Output redirected to a file or a pipe stays UTF-8 bytes; only a console translates.
  if (!isConsole(STD_OUTPUT_HANDLE) && !isConsole(STD_ERROR_HANDLE)) return;
  const UINT current = GetConsoleOutputCP();
  if (current == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
  previousCodePage_ = current;
}

ConsoleOutputSetup::~ConsoleOutputSetup() {
  if (previousCodePage_ != 0) SetConsoleOutputCP(previousCodePage_);
}

}  // namespace kt
