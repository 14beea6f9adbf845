#include "shell/windows_tray.h"

#include <objbase.h>
#include <shellapi.h>
#include <windowsx.h>

#include <memory>
#include <mutex>
#include <stdexcept>

#include "base/console.h"
#include "base/text_windows.h"
#include "shell/tray_shared.h"
#include "shell/windows_face.h"

namespace kt::shell {

namespace {

constexpr UINT kIconId = 1;
constexpr UINT kIconMessage = WM_APP + 1;      // the shell reports clicks on the icon
constexpr UINT kOpenRequest = WM_APP + 2;      // requestOpen()
constexpr UINT kLanguageMessage = WM_APP + 3;  // updateLanguage(): lParam owns a std::string
constexpr UINT kStopMessage = WM_APP + 4;      // the destructor ends the loop
constexpr UINT kStatusMessage = WM_APP + 5;    // updateStatus(): lParam owns a TrayStatus
constexpr UINT kNoticeMessage = WM_APP + 6;    // showNotice(): lParam owns a TrayNotice

struct TrayStatus {
  std::string tooltip;
  std::vector<std::string> lines;
};
struct TrayNotice {
  std::string title;
  std::string body;
};

// `text` cut to fit a fixed field of the icon's data, with its terminating zero.
template <std::size_t N>
void copyField(wchar_t (&field)[N], const std::string& text) {
  wcsncpy(field, widen(text).c_str(), N - 1);
  field[N - 1] = L'\0';
}

HICON loadTrayIcon() {
  // PNG data is a valid icon image since Windows Vista, so the embedded picture serves as is.
  const std::string png = appIconBytes();
  if (!png.empty()) {
    HICON icon = CreateIconFromResourceEx(
        reinterpret_cast<PBYTE>(const_cast<char*>(png.data())), static_cast<DWORD>(png.size()), TRUE, 0x00030000,
        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR);
    if (icon) return icon;
    logWarn("the application icon does not load as a tray icon; the system's default icon stands in");
  }
  return LoadIconA(nullptr, IDI_APPLICATION);
}

}  // namespace

struct WindowsTray::State {
  TrayHandlers handlers;
  const wchar_t* windowClass = kFaceWindowClass;
  HWND window = nullptr;
  HICON icon = nullptr;
  UINT openMessage = 0;
  bool iconShown = false;
  mutable std::mutex labelMutex;
  std::string quitLabel = trayQuitLabel();
  std::string tooltip = kTrayTitle;
  std::vector<std::string> lines;

  NOTIFYICONDATAW iconData() const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = kIconId;
    return data;
  }

  void addIcon() {
    auto data = iconData();
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
    data.uCallbackMessage = kIconMessage;
    data.hIcon = icon;
    copyField(data.szTip, kTrayTitle);
    iconShown = Shell_NotifyIconW(NIM_ADD, &data);
    if (!iconShown) {
      logWarn("the notification area refused the icon (no taskbar?); quit with Ctrl+C or from the Task Manager");
      return;
    }
    data.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &data);
  }

  void removeIcon() {
    if (!iconShown) return;
    auto data = iconData();
    Shell_NotifyIconW(NIM_DELETE, &data);
    iconShown = false;
  }

  void setStatus(TrayStatus status) {
    {
      std::lock_guard lock(labelMutex);
      tooltip = status.tooltip;
      lines = std::move(status.lines);
    }
    if (!iconShown) return;
    auto data = iconData();
    data.uFlags = NIF_TIP | NIF_SHOWTIP;
    copyField(data.szTip, status.tooltip);
    Shell_NotifyIconW(NIM_MODIFY, &data);
  }

  void balloon(const TrayNotice& notice) {
    if (!iconShown) {
      logWarn("no notification area for the notice: " + notice.title);
      return;
    }
    auto data = iconData();
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = NIIF_WARNING;
    copyField(data.szInfoTitle, notice.title);
    copyField(data.szInfo, notice.body);
    Shell_NotifyIconW(NIM_MODIFY, &data);
  }

  void showMenu(POINT at) {
    std::string label;
    std::vector<std::string> shown;
    {
      std::lock_guard lock(labelMutex);
      label = quitLabel;
      shown = lines;
    }
    HMENU menu = createTrayMenu(label, shown);
    // Without the window in front the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(window);
    const UINT flags = TPM_RIGHTBUTTON | (GetSystemMetrics(SM_MENUDROPALIGNMENT) ? TPM_RIGHTALIGN : TPM_LEFTALIGN);
    TrackPopupMenuEx(menu, flags, at.x, at.y, window, nullptr);
    PostMessageW(window, WM_NULL, 0, 0);
    DestroyMenu(menu);
  }
};

HMENU createTrayMenu(const std::string& quitLabel, const std::vector<std::string>& lines) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kTrayOpenCommand, widen(kTrayOpenLabel).c_str());
  // Information only: greyed, and no command of their own.
  for (const auto& line : lines) AppendMenuW(menu, MF_STRING | MF_GRAYED, 0, widen(line).c_str());
  AppendMenuW(menu, MF_STRING, kTrayQuitCommand, widen(quitLabel).c_str());
  SetMenuDefaultItem(menu, kTrayOpenCommand, FALSE);
  return menu;
}

WindowsTray::WindowsTray(TrayHandlers handlers, const wchar_t* windowClass) : state_(new State) {
  state_->handlers = std::move(handlers);
  // Just the pointer is kept, so the name has to outlive the tray.
  if (windowClass) state_->windowClass = windowClass;
  std::promise<void> ready;
  auto created = ready.get_future();
  // The thread owns the promise: setting it may still be finishing when `created` is ready.
  thread_ = std::thread([this, ready = std::move(ready)]() mutable { run(ready); });
  try {
    created.get();
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the thread is joined and the
    // state freed here; destroying a joinable std::thread would end the program.
    thread_.join();
    delete state_;
    throw;
  }
}

WindowsTray::~WindowsTray() {
  // A window can be destroyed only by the thread that created it, so the loop is asked to end. The
  // destructor cannot run on the tray's own thread, which would then join itself.
  PostMessageW(state_->window, kStopMessage, 0, 0);
  thread_.join();
  delete state_;
}

void WindowsTray::requestOpen() { PostMessageW(state_->window, kOpenRequest, 0, 0); }

void WindowsTray::updateLanguage(const std::string& lang) {
  auto* label = new std::string(trayQuitLabel(lang));
  // A posted label belongs to the window procedure, which frees it; when posting fails nobody else
  // would, so it is deleted here.
  if (!PostMessageW(state_->window, kLanguageMessage, 0, reinterpret_cast<LPARAM>(label))) delete label;
}

std::string WindowsTray::quitLabel() const {
  std::lock_guard lock(state_->labelMutex);
  return state_->quitLabel;
}

void WindowsTray::updateStatus(const std::string& tooltip, const std::vector<std::string>& lines) {
  auto* status = new TrayStatus{tooltip, lines};
  if (!PostMessageW(state_->window, kStatusMessage, 0, reinterpret_cast<LPARAM>(status))) delete status;
}

void WindowsTray::showNotice(const std::string& title, const std::string& body) {
  auto* notice = new TrayNotice{title, body};
  if (!PostMessageW(state_->window, kNoticeMessage, 0, reinterpret_cast<LPARAM>(notice))) delete notice;
}

std::string WindowsTray::tooltip() const {
  std::lock_guard lock(state_->labelMutex);
  return state_->tooltip;
}

std::vector<std::string> WindowsTray::statusLines() const {
  std::lock_guard lock(state_->labelMutex);
  return state_->lines;
}

void WindowsTray::run(std::promise<void>& ready) {
  // The shell's file and URL handlers may be COM objects that want a single-threaded
  // apartment; the views are opened on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW classInfo{};
  classInfo.cbSize = sizeof(classInfo);
  classInfo.lpfnWndProc = &WindowsTray::windowProc;
  classInfo.hInstance = instance;
  State& state = *state_;
  classInfo.lpszClassName = state.windowClass;
  state.openMessage = RegisterWindowMessageW(kFaceOpenMessage);
  // A message-only window: it needs no desktop (Wine without a display has none), and a second
  // copy finds it with FindWindowExW(HWND_MESSAGE, ...). Such windows miss the shell's
  // TaskbarCreated broadcast, so an icon lost with Explorer comes back with the next start.
  // Under Wine, with many processes starting at once, the creation has failed now and then
  // without an error code, for a second and more on a loaded machine; such a failure is tried
  // again for up to 4 s before the tray gives up. A refusal with a code is final.
  const bool registered = RegisterClassExW(&classInfo) != 0;
  DWORD error = registered ? 0 : GetLastError();
  for (int attempt = 0; registered && !state.window && attempt < 21; ++attempt) {
    if (attempt > 0) Sleep(200);
    SetLastError(0);
    state.window = CreateWindowExW(0, state.windowClass, widen(kTrayTitle).c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                   nullptr, instance, &state);
    error = GetLastError();
    if (!state.window && error != 0) break;  // a real refusal: no second try
  }
  if (!state.window) {
    UnregisterClassW(state.windowClass, instance);
    if (SUCCEEDED(com)) CoUninitialize();
    ready.set_exception(std::make_exception_ptr(
        std::runtime_error("cannot create the notification-area window (error " + std::to_string(error) + ")")));
    return;
  }
  state.icon = loadTrayIcon();
  state.addIcon();
  ready.set_value();

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  state.removeIcon();
  DestroyWindow(state.window);
  UnregisterClassW(state.windowClass, instance);
  if (state.icon) DestroyIcon(state.icon);
  if (SUCCEEDED(com)) CoUninitialize();
}

LRESULT CALLBACK WindowsTray::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!state) return DefWindowProcW(window, message, wParam, lParam);

  if (message == state->openMessage && message != 0) {
    state->handlers.open();
    return 0;
  }
  switch (message) {
    case kIconMessage:
      switch (LOWORD(lParam)) {
        case NIN_SELECT:
        case NIN_KEYSELECT: state->handlers.open(); break;
        case WM_CONTEXTMENU: state->showMenu(POINT{GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam)}); break;
      }
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kTrayOpenCommand) state->handlers.open();
      if (LOWORD(wParam) == kTrayQuitCommand) state->handlers.quit();
      return 0;
    case kOpenRequest: state->handlers.open(); return 0;
    case kLanguageMessage: {
      std::unique_ptr<std::string> label(reinterpret_cast<std::string*>(lParam));
      std::lock_guard lock(state->labelMutex);
      state->quitLabel = std::move(*label);
      return 0;
    }
    case kStatusMessage: {
      std::unique_ptr<TrayStatus> status(reinterpret_cast<TrayStatus*>(lParam));
      state->setStatus(std::move(*status));
      return 0;
    }
    case kNoticeMessage: {
      std::unique_ptr<TrayNotice> notice(reinterpret_cast<TrayNotice*>(lParam));
      state->balloon(*notice);
      return 0;
    }
    case kStopMessage: PostQuitMessage(0); return 0;
    case WM_CLOSE:
      // The owner tears the window down once the core has stopped.
      state->handlers.quit();
      return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
      if (wParam) state->handlers.sessionEnding();
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kt::shell
