/*
 * Writes a diagnostic line to stderr if its level passes, then hands it to the sink whatever its
 * level. One mutex guards the settings and the stderr write.
 */
#include "base/console.h"

#include <cstdio>
#include <mutex>

namespace kt {
namespace {
std::mutex consoleMutex;
bool verboseOutput = false;
ConsoleSink consoleSink;

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
  }
  return "";
}
}  // namespace

void logLine(LogLevel level, std::string_view text) {
  ConsoleSink sink;
  {
    std::lock_guard lock(consoleMutex);
    if (verboseOutput || level >= LogLevel::Warn)
      std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()), text.data());
    sink = consoleSink;
  }
  // Runs on a copy after the lock is released, so a sink may call logLine or setConsoleSink
  // without deadlock.
  if (sink) sink(level, text);
}

void setConsoleVerbose(bool verbose) {
  std::lock_guard lock(consoleMutex);
  verboseOutput = verbose;
}

void setConsoleSink(ConsoleSink sink) {
  std::lock_guard lock(consoleMutex);
  consoleSink = std::move(sink);
}

}  // namespace kt
