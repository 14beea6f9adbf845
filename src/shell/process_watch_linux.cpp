#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "context/app_rules.h"
#include "shell/process_watch.h"

namespace kt::shell {

namespace {

namespace fs = std::filesystem;

// The kernel keeps a command name of at most this many bytes.
constexpr std::size_t kCommandNameBytes = 15;

std::string firstLine(const fs::path& file, char end) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::getline(in, line, end);
  return line;
}

// What one process is named by: its executable file (readable for our own processes), the
// program it was started as, and its command name (cut to 15 bytes by the kernel).
std::vector<std::string> namesOf(const fs::path& process) {
  std::vector<std::string> names;
  std::error_code error;
  if (auto exe = fs::read_symlink(process / "exe", error); !error) names.push_back(exe.filename().string());
  if (auto argv0 = firstLine(process / "cmdline", '\0'); !argv0.empty())
    names.push_back(fs::path(argv0).filename().string());
  if (auto comm = firstLine(process / "comm", '\n'); !comm.empty()) names.push_back(comm);
  return names;
}

bool names(const std::string& wanted, const std::vector<std::string>& given) {
  return std::any_of(given.begin(), given.end(), [&](const std::string& name) {
    if (context::sameApp(name, wanted)) return true;
    // The command name of a longer program name is its beginning.
    return wanted.size() > kCommandNameBytes && name.size() == kCommandNameBytes &&
           context::sameApp(name, std::string_view(wanted).substr(0, kCommandNameBytes));
  });
}

}  // namespace

std::vector<std::string> runningProcesses(const std::vector<std::string>& wanted) {
  std::vector<std::string> found;
  std::error_code error;
  for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const auto pid = it->path().filename().string();
    if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    const auto given = namesOf(it->path());
    for (const auto& name : wanted)
      if (std::find(found.begin(), found.end(), name) == found.end() && names(name, given)) found.push_back(name);
    if (found.size() == wanted.size()) break;
  }
  // In the rules' order, whatever order the table gave.
  std::vector<std::string> ordered;
  for (const auto& name : wanted)
    if (std::find(found.begin(), found.end(), name) != found.end()) ordered.push_back(name);
  return ordered;
}

}  // namespace kt::shell
