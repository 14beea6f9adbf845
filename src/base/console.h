// The diagnostic console: one function every layer writes its diagnostics through.
// Lines go to stderr when verbose output is on; a sink (the device page's session) may
// receive them as well.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kt {

enum class LogLevel { Debug, Info, Warn, Error };

void logLine(LogLevel level, std::string_view text);
inline void logInfo(std::string_view text) { logLine(LogLevel::Info, text); }
inline void logWarn(std::string_view text) { logLine(LogLevel::Warn, text); }
inline void logError(std::string_view text) { logLine(LogLevel::Error, text); }
inline void logDebug(std::string_view text) { logLine(LogLevel::Debug, text); }

// Verbose: every line goes to stderr. Otherwise only warnings and errors do.
void setConsoleVerbose(bool verbose);

// An extra receiver of every line (all levels); an empty function removes it.
using ConsoleSink = std::function<void(LogLevel, std::string_view)>;
void setConsoleSink(ConsoleSink sink);

// For the program's lifetime: a Windows console shows the program's UTF-8 output (Chinese
// binding names) as text, whatever code page the user's console has; the console's own code
// page comes back when this goes, so the command prompt that started us is left as it was.
// Nothing to do elsewhere.
class ConsoleOutputSetup {
 public:
  ConsoleOutputSetup();
  ~ConsoleOutputSetup();
  ConsoleOutputSetup(const ConsoleOutputSetup&) = delete;
  ConsoleOutputSetup& operator=(const ConsoleOutputSetup&) = delete;

 private:
  unsigned previousCodePage_ = 0;
};

}  // namespace kt
