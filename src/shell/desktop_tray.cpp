#include "shell/desktop_tray.h"

namespace kt::shell {

namespace {
constexpr const char* kQuitId = "quit";
constexpr const char* kQuitDefault = "退出";
constexpr const char* kProductName = "KT508WX";
}  // namespace

std::string trayQuitLabel(std::string_view lang) {
  return lang == "en_US" || lang == "en" ? "Quit" : kQuitDefault;
}

Tray::Tray(std::function<void()> onQuit, const std::optional<std::filesystem::path>& picture)
    : onQuit_(std::move(onQuit)) {
  // The indicator's id becomes part of a D-Bus object path, so it is plain lower case.
  const std::string icon = picture ? picture->string() : std::string();
  indicator_ = app_indicator_new("kt508wx", icon.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  // Indicators have no separate tooltip; hosts show the title there.
  app_indicator_set_title(indicator_, kProductName);
  if (picture) app_indicator_set_icon_full(indicator_, icon.c_str(), kProductName);
  installMenu(kQuitDefault);
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
}

Tray::~Tray() {
  if (indicator_) {
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(indicator_);
  }
}

void Tray::updateLanguage(std::string_view lang) { installMenu(trayQuitLabel(lang)); }

void Tray::installMenu(const std::string& text) {
  GtkWidget* menu = gtk_menu_new();
  GtkWidget* item = gtk_menu_item_new_with_label(text.c_str());
  // The item's id; the handler acts on it and on nothing else.
  gtk_widget_set_name(item, kQuitId);
  g_signal_connect(item, "activate", G_CALLBACK(&Tray::onItemActivated), this);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  gtk_widget_show_all(menu);
  // The indicator takes its own reference and drops the one of the menu it replaces.
  app_indicator_set_menu(indicator_, GTK_MENU(menu));
  quitItem_ = item;
}

void Tray::onItemActivated(GtkMenuItem* item, gpointer self) {
  auto* tray = static_cast<Tray*>(self);
  if (g_strcmp0(gtk_widget_get_name(GTK_WIDGET(item)), kQuitId) == 0 && tray->onQuit_) tray->onQuit_();
}

}  // namespace kt::shell
