/*
 * Walks one snapshot of the process table, matches each file name with and without its extension
 * against the wanted names, and returns the matches in the caller's order.
 */
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <filesystem>

#include "base/text_windows.h"
#include "context/app_rules.h"
#include "shell/process_watch.h"

namespace kt::shell {

// The process table's executable names ("game.exe" names "game" too).
std::vector<std::string> runningProcesses(const std::vector<std::string>& wanted) {
  std::vector<std::string> found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless dwSize holds the structure's size beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    const std::string file = narrow(entry.szExeFile);
    const std::string stem = narrow(std::filesystem::path(entry.szExeFile).stem().wstring());
    for (const auto& name : wanted)
      if ((context::sameApp(name, file) || context::sameApp(name, stem)) &&
          std::find(found.begin(), found.end(), name) == found.end())
        found.push_back(name);
  }
  CloseHandle(snapshot);
  // `found` is in table order, which varies with what runs; this second pass makes the result
  // depend only on `wanted` and on what was found.
  std::vector<std::string> ordered;
  for (const auto& name : wanted)
    if (std::find(found.begin(), found.end(), name) != found.end()) ordered.push_back(name);
  return ordered;
}

}  // namespace kt::shell
