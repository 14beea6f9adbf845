#include "views/device_page.h"

namespace kt::views {

DevicePage::DevicePage(boost::asio::io_context& io, device::DeviceLink& link, context::KvStore& store,
                       const i18n::Translator& translator, PageSink& sink)
    : io_(io),
      link_(link),
      store_(store),
      translator_(translator),
      sink_(sink),
      ctx_(context::DeviceContext::create(link, store, translator)) {}

// View models go first: they may hold on to the context.
DevicePage::~DevicePage() {
  views_.clear();
  ctx_->setOnChanged(nullptr);
}

}  // namespace kt::views
