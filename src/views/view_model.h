// The base of every view model: a view's rules and state on the core thread. A view model
// changes its fields through `changed`; the names gathered during one loop turn are handed
// to the page once, on the next turn, as one partial-state event "<area>.changed" whose data
// is `toJson(names)`.
#pragma once

#include <boost/asio/io_context.hpp>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace kt::views {

using Json = nlohmann::ordered_json;

class ViewModel {
 public:
  // `area` names the view's RPC methods ("dpi.commit") and its state event ("dpi.changed").
  ViewModel(boost::asio::io_context& io, std::string area);
  virtual ~ViewModel();
  ViewModel(const ViewModel&) = delete;
  ViewModel& operator=(const ViewModel&) = delete;

  const std::string& area() const { return area_; }

  // Every field the page draws from, and their values.
  virtual std::set<std::string> fields() const = 0;
  virtual Json toJson(const std::set<std::string>& fields) const = 0;
  Json snapshot() const { return toJson(fields()); }
  // Whether `changed` may announce the name: a field, or a change that is no field (see
  // StateDescription::announcement).
  virtual bool announces(const std::string& name) const { return fields().count(name) != 0; }

  // The page's language changed: what the model resolved itself is resolved again. Texts
  // resolved when they are sent follow by themselves.
  virtual void languageChanged() {}
  // The layout the keys are labelled by changed (views/device_page.h).
  virtual void keyLayoutChanged() {}

  // Receives the names changed during one loop turn, once, on the next turn.
  void setOnChanged(std::function<void(const std::set<std::string>&)> onChanged);

 protected:
  void changed(const std::string& field);
  // Runs once the names of a turn have been handed on: a field that tells what changed since
  // the last announcement starts afresh here.
  virtual void announced() {}
  boost::asio::io_context& io() { return io_; }

 private:
  boost::asio::io_context& io_;
  std::string area_;
  std::set<std::string> pending_;
  bool flushPosted_ = false;
  std::function<void(const std::set<std::string>&)> onChanged_;
  // Lets a flush posted before destruction see that the model is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace kt::views
