// The Windows face (`kt508wx.exe` with no subcommand): the core on its own thread, the views in
// the user's browser, a notification-area icon, and one running copy. Its names are shared
// with the tests, which drive a running copy the way a second copy or the shell would.
#pragma once

namespace kt::shell {

// The tray's message-only window; a second copy finds the first one by this class.
inline constexpr const wchar_t* kFaceWindowClass = L"kt508wx.face";
// Held by the running copy for its whole life (per logon session).
inline constexpr const wchar_t* kFaceMutexName = L"Local\\kt508wx.face";
// Registered window message: a second copy asks the running one to open the views again.
inline constexpr const wchar_t* kFaceOpenMessage = L"kt508wx.open-views";
// The tray menu's command ids (WM_COMMAND).
inline constexpr unsigned kTrayOpenCommand = 1;
inline constexpr unsigned kTrayQuitCommand = 2;
// The tray menu's first item.
inline constexpr const char* kTrayOpenLabel = "open";
// When set to a file name, every opening of the views appends one line to that file (the
// address without its token) instead of starting the browser: for tests and machines
// without one.
inline constexpr const wchar_t* kOpenRecordVariable = L"KT508WX_OPEN_RECORD";

}  // namespace kt::shell
