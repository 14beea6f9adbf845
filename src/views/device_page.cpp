#include "views/device_page.h"

namespace kt::views {

DevicePage::DevicePage(boost::asio::io_context& io, device::DeviceLink& link, context::KvStore& store,
                       const i18n::Translator& translator, PageSink& sink)
    : io_(io),
      link_(link),
      store_(store),
      translator_(translator),
      sink_(sink),
      tasks_(io),
      ctx_(context::DeviceContext::create(link, store, translator)),
      monitor_(&link.registry.service()) {
  ctx_->setOnChanged([this](const std::set<std::string>& names) {
    // A watcher may register or leave while being called: walk a copy.
    auto watchers = ctxWatchers_;
    for (auto& [id, watcher] : watchers)
      if (ctxWatchers_.count(id)) watcher(names);
  });
}

// The tasks stop first, so none resumes into what follows; then the view models go: they
// may hold on to the context and to the watcher list.
DevicePage::~DevicePage() {
  tasks_.close();
  views_.clear();
  ctxWatchers_.clear();
  ctx_->setOnChanged(nullptr);
  monitor_.stopMonitoring();
}

int DevicePage::watchCtx(CtxWatcher watcher) {
  int id = nextWatcherId_++;
  ctxWatchers_.emplace(id, std::move(watcher));
  return id;
}

void DevicePage::unwatchCtx(int id) { ctxWatchers_.erase(id); }

}  // namespace kt::views
