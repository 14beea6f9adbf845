#include "views/view_model.h"

#include <boost/asio/post.hpp>
#include <stdexcept>

namespace kt::views {

ViewModel::ViewModel(boost::asio::io_context& io, std::string area) : io_(io), area_(std::move(area)) {}

ViewModel::~ViewModel() { *alive_ = false; }

void ViewModel::setOnChanged(std::function<void(const std::set<std::string>&)> onChanged) {
  onChanged_ = std::move(onChanged);
}

void ViewModel::changed(const std::string& field) {
  // A name the page has no field for would reach it as a member no type declares.
  if (!announces(field)) throw std::logic_error("\"" + field + "\" is not a field of " + area_);
  pending_.insert(field);
  if (flushPosted_) return;
  flushPosted_ = true;
  boost::asio::post(io_, [this, alive = alive_] {
    if (!*alive) return;
    flushPosted_ = false;
    auto fields = std::move(pending_);
    pending_.clear();
    if (onChanged_ && !fields.empty()) onChanged_(fields);
    announced();
  });
}

}  // namespace kt::views
