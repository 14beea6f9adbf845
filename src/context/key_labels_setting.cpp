/*
 * Keeps one layout name in the store and checks it against the offered layouts on both reading and
 * writing, so a stored name that is no longer offered reads back as automatic instead of reaching
 * the caller.
 */
#include "context/key_labels_setting.h"

#include <algorithm>
#include <stdexcept>

#include "keys/key_layout.h"

namespace kt::context {

namespace {

bool offered(std::string_view name) {
  const auto& all = keys::offeredLayouts();
  return std::find(all.begin(), all.end(), name) != all.end();
}

}  // namespace

std::optional<std::string> loadKeyLabels(KvStore& store) {
  auto stored = store.get(kKeyLabelsKey);
  if (!stored || !offered(*stored)) return std::nullopt;
  return stored;
}

void saveKeyLabels(KvStore& store, std::string_view choice) {
  if (choice != kAutomaticKeyLabels && !offered(choice))
    throw std::invalid_argument("\"" + std::string(choice) + "\" is not a layout the key labels can follow");
  store.set(kKeyLabelsKey, std::string(choice));
}

}  // namespace kt::context
