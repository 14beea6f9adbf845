// The state of one open device page: its `DeviceContext` and the view models of its views.
// A session makes one when its page opens the device page and drops it when the socket
// closes. The device layer below (registry, handles, channels) is shared by every page.
#pragma once

#include <boost/asio/io_context.hpp>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <memory>
#include <typeindex>

#include "context/device_context.h"
#include "context/kv_store.h"
#include "link/command_channel.h"
#include "hid/hid_connection_monitor.h"
#include "i18n/translator.h"
#include "keys/key_layout.h"
#include "views/page_sink.h"
#include "views/page_tasks.h"
#include "views/view_model.h"

namespace kt::views {

class FocusFollower;

class DevicePage {
 public:
  // Everything referenced must outlive the page; the translator is the session's, so a
  // language switch relabels what the page's view models resolve from then on.
  DevicePage(boost::asio::io_context& io, device::DeviceLink& link, context::KvStore& store,
             const i18n::Translator& translator, PageSink& sink);
  ~DevicePage();
  DevicePage(const DevicePage&) = delete;
  DevicePage& operator=(const DevicePage&) = delete;

  context::DeviceContext& ctx() { return *ctx_; }
  const std::shared_ptr<context::DeviceContext>& ctxPtr() const { return ctx_; }
  boost::asio::io_context& io() { return io_; }
  device::DeviceLink& link() { return link_; }
  context::KvStore& store() { return store_; }
  const i18n::Translator& translator() const { return translator_; }
  PageSink& sink() { return sink_; }

  // The page's background work (see PageTasks): it ends with the page, before the view
  // models go.
  PageTasks& tasks() { return tasks_; }

  // The page's own hot-plug monitor. Each page has its own, so that one page leaving (and
  // stopping its monitor) never silences the page opened after it.
  device::HidConnectionMonitor& monitor() { return monitor_; }

  // Everyone who follows the context's changes (the session, view models that derive state
  // from it) registers here: the context itself has one slot, which the page keeps. The
  // callback receives the names changed during one loop turn. Returns an id for `unwatchCtx`.
  using CtxWatcher = std::function<void(const std::set<std::string>&)>;
  int watchCtx(CtxWatcher watcher);
  void unwatchCtx(int id);

  // The page's view model of type T (a ViewModel constructible as T(DevicePage&)), made on
  // first use. Each new model is handed to the callback of `setOnViewMade` so that the
  // session can forward its changes.
  template <class T>
  T& view() {
    auto it = views_.find(std::type_index(typeid(T)));
    if (it == views_.end()) {
      auto made = std::make_unique<T>(*this);
      T& ref = *made;
      views_.emplace(std::type_index(typeid(T)), std::move(made));
      if (onViewMade_) onViewMade_(ref);
      return ref;
    }
    return static_cast<T&>(*it->second);
  }

  void setOnViewMade(std::function<void(ViewModel&)> onViewMade) { onViewMade_ = std::move(onViewMade); }

  // Work the user still has open (a macro dialog) holds the page when its mouse goes: the
  // frame leaves once the hold ends. The holder sets it; the frame listens.
  void holdLeave(bool held) {
    if (held == leaveHeld_) return;
    leaveHeld_ = held;
    if (!held && onLeaveReleased_) onLeaveReleased_();
  }
  bool leaveHeld() const { return leaveHeld_; }

  // A dialog of the page is open (the page says so): a profile switch that follows the
  // window in front waits until it closes, rather than changing what the dialog is about.
  void setDialogOpen(bool open) { dialogOpen_ = open; }
  bool dialogOpen() const { return dialogOpen_; }

  // The program's follower of the window in front, when it keeps one (set by whoever opens
  // the page; the command line's pages have none).
  void setFollower(FocusFollower* follower) { follower_ = follower; }
  FocusFollower* follower() const { return follower_; }
  void setOnLeaveReleased(std::function<void()> released) { onLeaveReleased_ = std::move(released); }

  // The layout that labels the keys (US until the session says otherwise). Every view model
  // made so far hears of a change.
  const keys::KeyLayout& keyLayout() const { return *keyLayout_; }
  void setKeyLayout(std::shared_ptr<const keys::KeyLayout> layout) {
    if (!layout || layout == keyLayout_) return;
    keyLayout_ = std::move(layout);
    for (auto& [type, model] : views_) model->keyLayoutChanged();
  }

  // Tells every view model made so far that the translator's language changed.
  void languageChanged() {
    for (auto& [type, model] : views_) model->languageChanged();
  }

 private:
  boost::asio::io_context& io_;
  device::DeviceLink& link_;
  context::KvStore& store_;
  const i18n::Translator& translator_;
  PageSink& sink_;
  PageTasks tasks_;
  std::shared_ptr<context::DeviceContext> ctx_;
  device::HidConnectionMonitor monitor_;
  std::map<int, CtxWatcher> ctxWatchers_;
  int nextWatcherId_ = 1;
  std::map<std::type_index, std::unique_ptr<ViewModel>> views_;
  std::function<void(ViewModel&)> onViewMade_;
  bool leaveHeld_ = false;
  bool dialogOpen_ = false;
  FocusFollower* follower_ = nullptr;
  std::shared_ptr<const keys::KeyLayout> keyLayout_ = keys::KeyLayout::us();
  std::function<void()> onLeaveReleased_;
};

}  // namespace kt::views
