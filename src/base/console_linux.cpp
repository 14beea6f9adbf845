#include "base/console.h"

namespace kt {

// Linux terminals take UTF-8 as it comes.
ConsoleOutputSetup::ConsoleOutputSetup() = default;
ConsoleOutputSetup::~ConsoleOutputSetup() = default;

}  // namespace kt
