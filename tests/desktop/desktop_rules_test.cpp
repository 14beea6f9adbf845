// The desktop shell's own rules: which navigations leave the window, the tray item's text and
// the tray picture, including a picture that does not decode.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "shell/desktop_focus_wlr.h"
#include "shell/desktop_icon.h"
#include "shell/desktop_link_policy.h"
#include "shell/desktop_tray.h"

namespace kt::shell {
namespace {

constexpr unsigned short kPort = 47123;

NavigationRequest click(std::string uri) {
  NavigationRequest r;
  r.uri = std::move(uri);
  r.linkClick = true;
  r.mouseButton = 1;
  return r;
}

NavigationRequest blankTarget(std::string uri) {
  auto r = click(std::move(uri));
  r.newWindow = true;
  return r;
}

TEST(LinkPolicy, ViewsStayOnTheirOrigin) {
  EXPECT_EQ(decideNavigation(click("http://127.0.0.1:47123/detail/?productName=x"), kPort), NavigationVerdict::Allow);
  NavigationRequest load;  // the start page, a reload, going back
  load.uri = "http://127.0.0.1:47123/?token=abc";
  EXPECT_EQ(decideNavigation(load, kPort), NavigationVerdict::Allow);
  load.uri = "about:blank";
  EXPECT_EQ(decideNavigation(load, kPort), NavigationVerdict::Allow);
  // The application's own pages never leave the window: a browser outside has no cookie.
  auto ctrl = click("http://127.0.0.1:47123/detail/?productName=x");
  ctrl.ctrl = true;
  EXPECT_EQ(decideNavigation(ctrl, kPort), NavigationVerdict::Allow);
  EXPECT_EQ(decideNavigation(blankTarget("http://127.0.0.1:47123/"), kPort), NavigationVerdict::Refuse);
}

TEST(LinkPolicy, TheViewsOwnBlobsAreAllowedForDownloads) {
  EXPECT_EQ(decideNavigation(click("blob:http://127.0.0.1:47123/4f1c9a2e-0d1b-4c1e-9a57-2f7c1d3b6e10"), kPort),
            NavigationVerdict::Allow);
  for (const char* uri : {"blob:http://127.0.0.1:47124/x", "blob:https://example.org/x", "blob:null/x", "blob:"}) {
    EXPECT_EQ(decideNavigation(click(uri), kPort), NavigationVerdict::Refuse) << uri;
  }
  EXPECT_EQ(decideNavigation(blankTarget("blob:http://127.0.0.1:47123/x"), kPort), NavigationVerdict::Refuse);
}

TEST(LinkPolicy, EveryOtherPlaceIsRefused) {
  for (const char* uri : {"https://example.org/", "http://127.0.0.1:47124/", "https://127.0.0.1:47123/",
                          "http://localhost:47123/", "http://127.0.0.1:47123@example.org/", "file:///etc/passwd",
                          "mailto:someone@example.org", "data:text/html,hi", "javascript:alert(1)", "not a uri"}) {
    EXPECT_EQ(decideNavigation(click(uri), kPort), NavigationVerdict::Refuse) << uri;
  }
}

TEST(LinkPolicy, BlankTargetAndCtrlOrShiftOpenTheFourSchemesOutside) {
  for (const char* uri :
       {"https://example.org/", "http://example.org/", "mailto:a@example.org", "tel:+491234", "HTTPS://example.org/"}) {
    EXPECT_EQ(decideNavigation(blankTarget(uri), kPort), NavigationVerdict::OpenExternally) << uri;
    auto ctrl = click(uri);
    ctrl.ctrl = true;
    EXPECT_EQ(decideNavigation(ctrl, kPort), NavigationVerdict::OpenExternally) << uri;
    auto shift = click(uri);
    shift.shift = true;
    EXPECT_EQ(decideNavigation(shift, kPort), NavigationVerdict::OpenExternally) << uri;
  }
  auto keyboard = blankTarget("https://example.org/");
  keyboard.mouseButton = 0;
  EXPECT_EQ(decideNavigation(keyboard, kPort), NavigationVerdict::OpenExternally);
}

TEST(LinkPolicy, OtherSchemesButtonsAndModifiersAreNotTaken) {
  for (const char* uri : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org/", "data:text/html,x"}) {
    EXPECT_EQ(decideNavigation(blankTarget(uri), kPort), NavigationVerdict::Refuse) << uri;
  }
  auto middle = blankTarget("https://example.org/");
  middle.mouseButton = 2;
  EXPECT_EQ(decideNavigation(middle, kPort), NavigationVerdict::Refuse);
  auto alt = blankTarget("https://example.org/");
  alt.alt = true;
  EXPECT_EQ(decideNavigation(alt, kPort), NavigationVerdict::Refuse);
  auto meta = click("https://example.org/");
  meta.ctrl = true;
  meta.meta = true;
  EXPECT_EQ(decideNavigation(meta, kPort), NavigationVerdict::Refuse);
  // A script's window.open is no click on a link: no window, nothing opened outside.
  NavigationRequest script;
  script.uri = "https://example.org/";
  script.newWindow = true;
  EXPECT_EQ(decideNavigation(script, kPort), NavigationVerdict::Refuse);
  // Ctrl on something that is not a link click (a form post, a redirect) opens nothing.
  NavigationRequest other;
  other.uri = "https://example.org/";
  other.ctrl = true;
  EXPECT_EQ(decideNavigation(other, kPort), NavigationVerdict::Refuse);
}

TEST(FollowWay, WithoutAWatcherOnlyGnomeOnWaylandIsNamed) {
  struct Case {
    const char* wayland;
    const char* desktop;
    const char* way;
  };
  const Case cases[] = {
      {"wayland-0", "GNOME", "gnome-wayland"},
      {"wayland-0", "ubuntu:GNOME", "gnome-wayland"},
      {"wayland-0", "GNOME-Flashback", "none"},
      {nullptr, "GNOME", "none"},
      {"", "GNOME", "none"},
      {"wayland-0", "KDE", "none"},
      {"wayland-0", nullptr, "none"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(unwatchedWay(c.wayland, c.desktop), c.way)
        << (c.wayland ? c.wayland : "-") << " " << (c.desktop ? c.desktop : "-");
}

TEST(TrayLabel, QuitOnlyForExactlyEnglish) {
  EXPECT_EQ(trayQuitLabel("en_US"), "Quit");
  EXPECT_EQ(trayQuitLabel("en"), "Quit");
  for (const char* lang : {"zh_CN", "EN_US", "en-US", "en_us", "En", "en_GB", "", "en_US "}) {
    EXPECT_EQ(trayQuitLabel(lang), "退出") << lang;
  }
}

class DesktopWithDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "run this program under Xvfb (see tests/desktop/CMakeLists.txt)";
    dir_ = std::filesystem::temp_directory_path() / ("kt508wx-desktop-test-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(DesktopWithDisplay, EmbeddedIconIsA128PixelPicture) {
  const std::string bytes = appIconBytes();
  ASSERT_FALSE(bytes.empty());
  GdkPixbuf* icon = decodePicture(bytes);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 128);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 128);
  g_object_unref(icon);
}

TEST_F(DesktopWithDisplay, TrayPictureIsWrittenForTheIndicator) {
  const std::string bytes = appIconBytes();
  testing::internal::CaptureStderr();
  const auto path = prepareTrayPicture(bytes, dir_);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(path.has_value());
  std::ifstream in(*path, std::ios::binary);
  std::stringstream written;
  written << in.rdbuf();
  EXPECT_EQ(written.str(), bytes);
}

TEST_F(DesktopWithDisplay, UndecodablePictureWarnsOnceAndLeavesTheTrayWithout) {
  std::string corrupt = appIconBytes();
  ASSERT_GT(corrupt.size(), 64u);
  corrupt.resize(60);  // header and the start of the first chunk only
  for (const std::string& bytes : {corrupt, std::string("not a png"), std::string()}) {
    testing::internal::CaptureStderr();
    const auto path = prepareTrayPicture(bytes, dir_);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "⚠️ 无法加载图标 icons/favicon.png\n");
    EXPECT_FALSE(path.has_value());
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "kt508wx-tray.png"));

  int quits = 0;
  Tray tray([] {}, [&] { ++quits; }, std::nullopt);
  ASSERT_NE(tray.quitItem(), nullptr);
  gtk_menu_item_activate(GTK_MENU_ITEM(tray.quitItem()));
  EXPECT_EQ(quits, 1);
}

TEST_F(DesktopWithDisplay, TrayMenuShowsTheWindowFirstAndQuitFollowsTheLanguage) {
  int shows = 0, quits = 0;
  Tray tray([&] { ++shows; }, [&] { ++quits; }, std::nullopt);
  auto itemsOfMenu = [&] {
    GList* children = gtk_container_get_children(GTK_CONTAINER(app_indicator_get_menu(tray.indicator())));
    std::vector<std::pair<std::string, std::string>> items;
    for (GList* c = children; c; c = c->next) {
      items.emplace_back(gtk_widget_get_name(GTK_WIDGET(c->data)), gtk_menu_item_get_label(GTK_MENU_ITEM(c->data)));
    }
    g_list_free(children);
    return items;
  };
  using Items = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(itemsOfMenu(), (Items{{"show", "KT508WX"}, {"quit", "退出"}}));
  EXPECT_STREQ(app_indicator_get_title(tray.indicator()), "KT508WX");
  EXPECT_EQ(app_indicator_get_secondary_activate_target(tray.indicator()), tray.showItem());

  tray.updateLanguage("en_US");
  EXPECT_EQ(itemsOfMenu(), (Items{{"show", "KT508WX"}, {"quit", "Quit"}}));
  tray.updateLanguage("zh_CN");
  EXPECT_EQ(itemsOfMenu(), (Items{{"show", "KT508WX"}, {"quit", "退出"}}));
  tray.updateLanguage("en");
  EXPECT_EQ(itemsOfMenu(), (Items{{"show", "KT508WX"}, {"quit", "Quit"}}));
  // The replacing menu's show item is the secondary activation's target again.
  EXPECT_EQ(app_indicator_get_secondary_activate_target(tray.indicator()), tray.showItem());

  // Each item runs its own action, on the replacing menu too; the handler acts only on the ids.
  gtk_menu_item_activate(GTK_MENU_ITEM(tray.showItem()));
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(quits, 0);
  gtk_menu_item_activate(GTK_MENU_ITEM(tray.quitItem()));
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(shows, 1);
  gtk_widget_set_name(tray.quitItem(), "other");
  gtk_menu_item_activate(GTK_MENU_ITEM(tray.quitItem()));
  EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace kt::shell
