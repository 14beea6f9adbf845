// One mouse on its cable and on its receiver: each product name keeps its own profiles and
// macros, and two names of the same model file may share them. Kept under a key of our own
// ("kt508wx.sharing"): the product names seen with their model file, the pairs that share, and
// the pairs already offered (the offer is made once).
#pragma once

#include <optional>
#include <string>

#include "context/kv_store.h"
#include "context/profile_store.h"

namespace kt::context {

class ShareStore {
 public:
  static constexpr const char* kKey = "kt508wx.sharing";

  explicit ShareStore(KvStore& store) : store_(store) {}

  // Remembers that `productName` connected with model file `model`.
  void seen(const std::string& productName, const std::string& model);
  // The name `productName` shares with, when sharing is on.
  std::optional<std::string> partnerOf(const std::string& productName);
  // Another name seen with the same model file (the first), sharing or not.
  std::optional<std::string> sameModel(const std::string& productName);
  bool offered(const std::string& a, const std::string& b);
  void markOffered(const std::string& a, const std::string& b);
  // Starts sharing between the two (each name shares with one other at most).
  void share(const std::string& a, const std::string& b);
  // Stops whatever `productName` shares.
  void stop(const std::string& productName);

 private:
  Json load();
  void save(const Json& j);

  KvStore& store_;
};

}  // namespace kt::context
