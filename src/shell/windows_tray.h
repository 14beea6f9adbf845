// The notification-area icon on a message-only window of its own thread, which runs the window's
// message loop. Its handlers run on that thread.
#pragma once

#include <windows.h>

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace kt::shell {

// The menu the icon shows: "open" (the default item), one greyed line per watched mouse
// (`lines`; choosing one does nothing) and the quit item in `quitLabel`.
HMENU createTrayMenu(const std::string& quitLabel, const std::vector<std::string>& lines = {});

struct TrayHandlers {
  std::function<void()> open;  // the menu's first item, a click on the icon, a second copy
  std::function<void()> quit;  // the quit item, WM_CLOSE (as sent by taskkill)
  // Windows is ending the session: the program is ended once this returns, so it returns
  // only when the core has stopped.
  std::function<void()> sessionEnding;
};

class WindowsTray {
 public:
  // Creates the window and adds the icon. Throws std::runtime_error when the window cannot be
  // made; an icon the shell refuses (no notification area) is logged. The window's class is how a second copy finds it;
  // tests name another.
  explicit WindowsTray(TrayHandlers handlers, const wchar_t* windowClass = nullptr);
  ~WindowsTray();
  WindowsTray(const WindowsTray&) = delete;
  WindowsTray& operator=(const WindowsTray&) = delete;

  // From any thread: runs `handlers.open` on the tray's thread.
  void requestOpen();
  // From any thread: the quit item's text from now on follows `lang`.
  void updateLanguage(const std::string& lang);
  // The quit item's current text (for tests and diagnostics).
  std::string quitLabel() const;
  // From any thread: the icon's tooltip and the menu's lines of the watched mice.
  void updateStatus(const std::string& tooltip, const std::vector<std::string>& lines);
  // From any thread: a balloon from the icon (a low battery).
  void showNotice(const std::string& title, const std::string& body);
  // The current tooltip and lines (for tests and diagnostics).
  std::string tooltip() const;
  std::vector<std::string> statusLines() const;

 private:
  struct State;
  void run(std::promise<void>& ready);
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  State* state_;
  std::thread thread_;
};

}  // namespace kt::shell
