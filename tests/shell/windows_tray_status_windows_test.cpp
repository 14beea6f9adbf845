// The notification-area icon naming the watched mice: the menu's greyed lines between "open"
// and the quit item, and the tooltip and lines taken over on the icon's own thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/text_windows.h"
#include "shell/windows_face.h"
#include "shell/windows_tray.h"

namespace kt::shell {
namespace {

using namespace std::chrono_literals;

// Items are read by position because the status lines share ID 0 and cannot be told apart by
// command. The zeroed buffer yields an empty string when no text is copied.
std::string itemText(HMENU menu, int position) {
  wchar_t text[128] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, 128, MF_BYPOSITION);
  return narrow(text);
}

TEST(WindowsTrayStatus, MiceLinesSitGreyedBetweenOpenAndQuit) {
  HMENU menu = createTrayMenu("Quit", {"KT508WX · 2.4G · 85 %", "KT508WX · Wired"});
  ASSERT_EQ(GetMenuItemCount(menu), 4);
  EXPECT_EQ(GetMenuItemID(menu, 0), kTrayOpenCommand);
  for (int position : {1, 2}) {
    EXPECT_EQ(GetMenuItemID(menu, position), 0u) << "no command of its own";
    EXPECT_TRUE(GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_GRAYED);
  }
  EXPECT_EQ(itemText(menu, 1), "KT508WX · 2.4G · 85 %");
  EXPECT_EQ(itemText(menu, 2), "KT508WX · Wired");
  EXPECT_EQ(GetMenuItemID(menu, 3), kTrayQuitCommand);
  EXPECT_EQ(itemText(menu, 3), "Quit");
  DestroyMenu(menu);
}

TEST(WindowsTrayStatus, TooltipAndLinesFollowTheCoreAndANoticeLeavesThemAlone) {
  WindowsTray tray(TrayHandlers{[] {}, [] {}, [] {}}, L"kt508wx.face-status-test");
  EXPECT_EQ(tray.tooltip(), "KT508WX");
  EXPECT_TRUE(tray.statusLines().empty());
  // The lines change on the icon's own thread, so the checks below poll for the result instead of
  // reading it at once.
  tray.updateStatus("KT508WX · 有线连接 · 15%", {"KT508WX · 有线连接 · 15%"});
  // The notice follows directly on the update, so the checks below would show it replacing the
  // tooltip or the lines.
  tray.showNotice("鼠标电量低", "KT508WX 剩余电量 15%，请尽快充电。");
  // The wait ends as soon as the tooltip is no longer the starting text, or after 200 pauses of 25
  // ms, about 5 s.
  for (int i = 0; i < 200 && tray.tooltip() == "KT508WX"; ++i) std::this_thread::sleep_for(25ms);
  EXPECT_EQ(tray.tooltip(), "KT508WX · 有线连接 · 15%");
  EXPECT_EQ(tray.statusLines(), (std::vector<std::string>{"KT508WX · 有线连接 · 15%"}));
  tray.updateStatus("KT508WX", {});
  // Only the tooltip is watched here; the lines are expected to have been replaced by the time it
  // changes.
  for (int i = 0; i < 200 && tray.tooltip() != "KT508WX"; ++i) std::this_thread::sleep_for(25ms);
  EXPECT_TRUE(tray.statusLines().empty());
}

}  // namespace
}  // namespace kt::shell
