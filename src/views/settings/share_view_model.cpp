/*
 * Holds an offer to share profiles and macros with another product name, and the partner of a
 * sharing in force. take() moves the offer out of the context and compares the partner, announcing
 * what it updates. It runs at construction, on profile or device name changes, and after accept()
 * and stop().
 */
#include "views/settings/share_view_model.h"

namespace kt::views {

ShareViewModel::ShareViewModel(DevicePage& page) : DescribedViewModel(page.io(), "share"), page_(page) {
  take();
  ctxWatch_ = page_.watchCtx([this](const std::set<std::string>& names) {
    if (names.count("profile") || names.count("deviceName")) take();
  });
}

ShareViewModel::~ShareViewModel() { page_.unwatchCtx(ctxWatch_); }

const StateDescription<ShareViewModel>& ShareViewModel::description() {
  static const auto description =
      StateDescription<ShareViewModel>("ShareState")
          .field("offer", &ShareViewModel::offer_,
                 "The other product name of this model whose profiles and macros are offered here (once).")
          .field("sharedWith", &ShareViewModel::sharedWith_,
                 "The product name this one shares its profiles and macros with, when sharing is on.");
  return description;
}

// The context's offer is made once: this page takes it.
void ShareViewModel::take() {
  auto& ctx = page_.ctx();
  if (ctx.shareOffer) {
    offer_ = std::move(*ctx.shareOffer);
    ctx.shareOffer.reset();
    changed("offer");
  }
  auto shared = ctx.sharingWith();
  // An empty partner differs from a named one, so the end of sharing is announced too.
  if (shared != sharedWith_) {
    sharedWith_ = std::move(shared);
    changed("sharedWith");
  }
}

void ShareViewModel::accept() {
  if (!offer_) throw std::logic_error("nothing is offered to share");
  // Emptied before sharing starts, so a second accept() throws instead of sharing twice. The name
  // is kept for the notice.
  const auto partner = *std::exchange(offer_, std::nullopt);
  changed("offer");
  page_.ctx().shareWith(partner);
  take();
  Notice n;
  n.status = "success";
  n.title = page_.translator().t("shareStarted", {{"name", partner}});
  n.durationMs = 3000;
  n.closable = true;
  page_.sink().notice(n);
}

void ShareViewModel::decline() {
  offer_.reset();
  changed("offer");
}

void ShareViewModel::stop() {
  page_.ctx().stopSharing();
  take();
}

}  // namespace kt::views
