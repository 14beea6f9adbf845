#include "shell/desktop_tray.h"

namespace kt::shell {

namespace {
constexpr const char* kShowId = "show";
constexpr const char* kQuitId = "quit";
constexpr const char* kStatusId = "status";

GtkWidget* addItem(GtkWidget* menu, const char* id, const std::string& text, gpointer tray, GCallback handler) {
  GtkWidget* item = gtk_menu_item_new_with_label(text.c_str());
  // The item's id; the handler acts on it and on nothing else.
  gtk_widget_set_name(item, id);
  g_signal_connect(item, "activate", handler, tray);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  return item;
}
}  // namespace

Tray::Tray(std::function<void()> onShow, std::function<void()> onQuit,
           const std::optional<std::filesystem::path>& picture)
    : onShow_(std::move(onShow)), onQuit_(std::move(onQuit)) {
  // The indicator's id becomes part of a D-Bus object path, so it is plain lower case.
  const std::string icon = picture ? picture->string() : std::string();
  indicator_ = app_indicator_new("kt508wx", icon.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  // Indicators have no separate tooltip; hosts show the title there.
  app_indicator_set_title(indicator_, kTrayTitle);
  if (picture) app_indicator_set_icon_full(indicator_, icon.c_str(), kTrayTitle);
  installMenu();
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
}

Tray::~Tray() {
  if (indicator_) {
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_PASSIVE);
    g_object_unref(indicator_);
  }
}

void Tray::updateLanguage(std::string_view lang) {
  quitText_ = trayQuitLabel(lang);
  installMenu();
}

void Tray::updateStatus(const std::string& tooltip, const std::vector<std::string>& lines) {
  app_indicator_set_title(indicator_, tooltip.c_str());
  if (lines == statusLines_) return;
  const bool sameItems = lines.size() == statusLines_.size();
  statusLines_ = lines;
  if (!sameItems) {
    installMenu();
    return;
  }
  // The same mice: their lines change in place, and the menu keeps its items.
  for (std::size_t i = 0; i < lines.size(); ++i)
    gtk_menu_item_set_label(GTK_MENU_ITEM(statusItems_[i]), lines[i].c_str());
}

void Tray::installMenu() {
  GtkWidget* menu = gtk_menu_new();
  GtkWidget* show = addItem(menu, kShowId, kTrayTitle, this, G_CALLBACK(&Tray::onItemActivated));
  statusItems_.clear();
  for (const auto& line : statusLines_) {
    // Information only: greyed, and the handler ignores its id.
    GtkWidget* status = addItem(menu, kStatusId, line, this, G_CALLBACK(&Tray::onItemActivated));
    gtk_widget_set_sensitive(status, FALSE);
    statusItems_.push_back(status);
  }
  GtkWidget* quit = addItem(menu, kQuitId, quitText_, this, G_CALLBACK(&Tray::onItemActivated));
  gtk_widget_show_all(menu);
  // The old target goes with the old menu; the indicator must not be left holding it.
  app_indicator_set_secondary_activate_target(indicator_, nullptr);
  // The indicator takes its own reference and drops the one of the menu it replaces.
  app_indicator_set_menu(indicator_, GTK_MENU(menu));
  // The host's secondary activation (a middle click) activates this item.
  app_indicator_set_secondary_activate_target(indicator_, show);
  showItem_ = show;
  quitItem_ = quit;
}

void Tray::onItemActivated(GtkMenuItem* item, gpointer self) {
  auto* tray = static_cast<Tray*>(self);
  const char* id = gtk_widget_get_name(GTK_WIDGET(item));
  if (g_strcmp0(id, kShowId) == 0 && tray->onShow_) tray->onShow_();
  else if (g_strcmp0(id, kQuitId) == 0 && tray->onQuit_) tray->onQuit_();
}

}  // namespace kt::shell
