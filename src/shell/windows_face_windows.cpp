// `kt508wx.exe` with no subcommand, until Windows has a window of its own: the core on its own
// thread, the views in the user's default browser, the notification-area icon, and one
// running copy, which a second start asks to open the views again.
#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>

#include "base/console.h"
#include "base/text_windows.h"
#include "shell/core_thread.h"
#include "shell/faces.h"
#include "shell/tray_shared.h"
#include "shell/windows_face.h"
#include "shell/windows_tray.h"

namespace kt::shell {

namespace {

// Quitting, from the tray, the console or the end of the session, reaches the main thread
// here; the main thread says when the core has stopped. One face runs per process, and the
// console handler may outlive runDesktop, so this lives for the whole program.
struct FaceControl {
  std::mutex mutex;
  std::condition_variable changed;
  bool quitRequested = false;
  bool coreStopped = false;

  void requestQuit() {
    std::lock_guard lock(mutex);
    quitRequested = true;
    changed.notify_all();
  }
  void waitForQuit() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return quitRequested; });
  }
  void markStopped() {
    std::lock_guard lock(mutex);
    coreStopped = true;
    changed.notify_all();
  }
  // Windows ends the program soon after the session or the console goes; a little grace lets
  // the store close properly.
  void quitAndWaitForStop() {
    requestQuit();
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(4), [this] { return coreStopped; });
  }
};
FaceControl faceControl;

BOOL WINAPI onConsoleEvent(DWORD) {
  faceControl.quitAndWaitForStop();
  return TRUE;
}

// The views' address, once the core listens; empty before.
class StartAddress {
 public:
  void set(std::string url) {
    std::lock_guard lock(mutex_);
    url_ = std::move(url);
  }
  std::string get() const {
    std::lock_guard lock(mutex_);
    return url_;
  }

 private:
  mutable std::mutex mutex_;
  std::string url_;
};

std::optional<std::filesystem::path> openRecordFile() {
  std::wstring value(32768, L'\0');
  const DWORD size = GetEnvironmentVariableW(kOpenRecordVariable, value.data(), static_cast<DWORD>(value.size()));
  if (size == 0 || size >= value.size()) return std::nullopt;
  value.resize(size);
  return std::filesystem::path(value);
}

// The address carries the run's token, so it goes to the browser and nowhere else.
void openViews(const std::string& startUrl) {
  // A second copy may ask before the core listens; the first opening follows anyway.
  if (startUrl.empty()) return;
  if (auto record = openRecordFile()) {
    std::ofstream out(*record, std::ios::app);
    out << startUrl.substr(0, startUrl.find('?')) << "\n";
    if (!out.flush()) logError("cannot append to the file named by KT508WX_OPEN_RECORD");
    return;
  }
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", widen(startUrl).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32)
    logError("cannot start the web browser (error " + std::to_string(result) +
             "); set a default browser in the Windows settings, then choose \"open\" in the tray icon's menu");
}

// The first copy makes its window just after taking the lock, so a copy started at the same
// moment looks for it a little while.
int handOverToRunningCopy() {
  const UINT openMessage = RegisterWindowMessageW(kFaceOpenMessage);
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, kFaceWindowClass, nullptr)) {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      // The user asked for the views here; the browser the running copy starts may come forward.
      AllowSetForegroundWindow(process);
      if (PostMessageW(window, openMessage, 0, 0)) return 0;
    }
    Sleep(100);
  }
  std::cerr << "kt508wx: another copy is running but does not answer; end it in the Task Manager and start again\n";
  return 1;
}

// Started from Explorer, the program gets a console of its own, which would stay open beside
// the browser; it is let go. A console shared with a command prompt stays.
bool releaseOwnConsole() {
  DWORD processes[2];
  if (GetFileType(GetStdHandle(STD_ERROR_HANDLE)) != FILE_TYPE_CHAR || GetConsoleProcessList(processes, 2) != 1)
    return false;
  return FreeConsole() != 0;
}

int failToStart(const std::string& reason, bool consoleReleased) {
  std::cerr << "kt508wx: " << reason << "\n";
  if (consoleReleased) MessageBoxW(nullptr, widen(reason).c_str(), widen(kTrayTitle).c_str(), MB_OK | MB_ICONERROR);
  return 1;
}

}  // namespace

int runDesktop(const CoreOptions& options, std::optional<unsigned short> port, int, char**) {
  HANDLE lock = CreateMutexW(nullptr, FALSE, kFaceMutexName);
  if (!lock)
    return failToStart("cannot create the single-copy lock (error " + std::to_string(GetLastError()) + ")", false);
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(lock);
    return handOverToRunningCopy();
  }
  // Held until the program ends; Windows drops the name with the last handle.
  struct LockHolder {
    HANDLE handle;
    ~LockHolder() { CloseHandle(handle); }
  } holder{lock};
  const bool consoleReleased = releaseOwnConsole();

  StartAddress address;
  std::optional<WindowsTray> tray;
  try {
    tray.emplace(TrayHandlers{[&address] { openViews(address.get()); }, [] { faceControl.requestQuit(); },
                              [] { faceControl.quitAndWaitForStop(); }});
  } catch (const std::exception& e) { return failToStart(e.what(), consoleReleased); }

  // Made after the tray and gone before it: the views' commands reach a tray that exists.
  CoreThread core(
      options, port,
      [&tray](const std::string& name, const nlohmann::json& args) {
        if (auto lang = trayLanguageCommand(name, args)) tray->updateLanguage(*lang);
      },
      CoreTrayHooks{[&tray](const views::TrayState& state) { tray->updateStatus(state.tooltip, state.lines); },
                    [&tray](const views::DesktopNotice& notice) { tray->showNotice(notice.title, notice.body); }});
  try {
    address.set(core.start().startUrl);
  } catch (const std::exception& e) { return failToStart(e.what(), consoleReleased); }
  SetConsoleCtrlHandler(onConsoleEvent, TRUE);
  tray->requestOpen();

  faceControl.waitForQuit();
  core.stop();
  faceControl.markStopped();
  tray.reset();
  return 0;
}

}  // namespace kt::shell
