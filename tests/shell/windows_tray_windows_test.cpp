// The notification-area icon's window and menu, in this process (under another window class,
// so that a face started by another test never mistakes it for a running copy).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/text_windows.h"
#include "shell/windows_face.h"
#include "shell/windows_tray.h"

namespace kt::shell {
namespace {

using namespace std::chrono_literals;

constexpr const wchar_t* kTestClass = L"kt508wx.face-test";

template <typename Done>
bool waitUntil(Done done) {
  for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(25ms);
  return done();
}

std::string itemText(HMENU menu, int position) {
  wchar_t text[64] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, 64, MF_BYPOSITION);
  return narrow(text);
}

TEST(WindowsTray, MenuOffersOpenFirstAndQuitInTheGivenText) {
  for (const std::string quit : {"退出", "Quit"}) {
    HMENU menu = createTrayMenu(quit);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuItemID(menu, 0), kTrayOpenCommand);
    EXPECT_EQ(itemText(menu, 0), "open");
    EXPECT_EQ(GetMenuItemID(menu, 1), kTrayQuitCommand);
    EXPECT_EQ(itemText(menu, 1), quit);
    EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), kTrayOpenCommand);
    DestroyMenu(menu);
  }
}

TEST(WindowsTray, ItemsAndLanguageReachTheirHandlersOnTheTrayThread) {
  std::atomic<int> opens = 0, quits = 0;
  std::atomic<DWORD> handlerThread = 0;
  WindowsTray tray(TrayHandlers{[&] {
                                  handlerThread = GetCurrentThreadId();
                                  ++opens;
                                },
                                [&] { ++quits; }, [] {}},
                   kTestClass);
  HWND window = FindWindowExW(HWND_MESSAGE, nullptr, kTestClass, nullptr);
  ASSERT_NE(window, nullptr);

  // The views' language command, the menu's items, a second copy's request, a close.
  EXPECT_EQ(tray.quitLabel(), "退出");
  tray.updateLanguage("en_US");
  EXPECT_TRUE(waitUntil([&] { return tray.quitLabel() == "Quit"; }));
  tray.updateLanguage("zh_CN");
  EXPECT_TRUE(waitUntil([&] { return tray.quitLabel() == "退出"; }));

  PostMessageW(window, WM_COMMAND, kTrayOpenCommand, 0);
  PostMessageW(window, RegisterWindowMessageW(kFaceOpenMessage), 0, 0);
  tray.requestOpen();
  EXPECT_TRUE(waitUntil([&] { return opens == 3; })) << opens;
  EXPECT_NE(handlerThread, GetCurrentThreadId());
  EXPECT_EQ(handlerThread, GetWindowThreadProcessId(window, nullptr));

  PostMessageW(window, WM_COMMAND, kTrayQuitCommand, 0);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(waitUntil([&] { return quits == 2; })) << quits;
  // Quitting is the owner's to carry out: the window stays until the tray goes.
  EXPECT_TRUE(IsWindow(window));
}

}  // namespace
}  // namespace kt::shell
