// One mouse on cable and receiver: the two product names of one model file sharing their
// profiles and macros, kept in step by writing every change of a list to both keys.
#include "base/console.h"
#include "context/device_context.h"
#include "model/device_catalog.h"

namespace kt::context {

namespace {

// The number of records of a stored list; 0 for none or one that cannot be read.
std::size_t storedCount(KvStore& store, const std::string& key) {
  auto text = store.get(key);
  if (!text) return 0;
  auto parsed = Json::parse(*text, nullptr, false);
  return parsed.is_array() ? parsed.size() : 0;
}

}  // namespace

std::optional<std::string> DeviceContext::sharingWith() {
  const auto& name = profile_.productName();
  if (name.empty()) return std::nullopt;
  return share_.partnerOf(name);
}

void DeviceContext::joinSharing(const std::string& name) {
  shareOffer.reset();
  share_.seen(name, device::findCatalogEntry(name).configFile);
  if (auto partner = share_.partnerOf(name)) {
    profile_.setMirrorKey(ProfileStore::keyFor(*partner));
    macro_.setMirrorKey(MacroStore::keyFor(*partner));
    return;
  }
  auto other = share_.sameModel(name);
  if (!other || share_.offered(name, *other)) return;
  // Empty: no macros, and at most the profile made at the first connection.
  auto empty = [&](const std::string& n) {
    return storedCount(store_, ProfileStore::keyFor(n)) <= 1 && storedCount(store_, MacroStore::keyFor(n)) == 0;
  };
  // Offered to the name without lists of its own: accepting takes the other's lists, so the
  // name that holds some would lose them for nothing.
  if (!empty(name) || empty(*other)) return;
  share_.markOffered(name, *other);
  shareOffer = *other;
}

void DeviceContext::renameMacroBindings() {
  const auto& macros = macro_.macroList();
  auto keys = state_.mouseKeys;
  bool renamed = false;
  for (auto& k : keys) {
    if (k.type.value_or(0) != 112) continue;
    const auto at = static_cast<std::size_t>(k.code1.value_or(0));
    if (at < macros.size() && k.keyName != macros[at].name) {
      k.keyName = macros[at].name;
      renamed = true;
    }
  }
  if (renamed) commitBindings(keys);
}

void DeviceContext::shareWith(const std::string& partner) {
  const std::string name = profile_.productName();
  if (name.empty()) throw std::logic_error("no product is connected");
  if (partner == name) throw std::invalid_argument("a product name cannot share with itself");
  keepHistory(kHistoryShared, partner);
  // The partner's lists become this name's, as their very text.
  if (auto text = store_.get(ProfileStore::keyFor(partner))) {
    store_.set(profile_.storageKey(), *text);
    profile_.initProfiles(name);
    setProfileIndex(static_cast<int>(profile_.activeProfilePosition().value_or(0)));
  }
  if (auto text = store_.get(MacroStore::keyFor(partner))) {
    store_.set(macro_.storageKey(), *text);
    macro_.initMacro(name);
  }
  share_.share(name, partner);
  profile_.setMirrorKey(ProfileStore::keyFor(partner));
  macro_.setMirrorKey(MacroStore::keyFor(partner));
  shareOffer.reset();
  // The mouse keeps what it holds, which the taken active profile may not (the mouse was
  // changed elsewhere since): it goes into that profile, in both names' lists, and the
  // profile's earlier content is kept and said, as when a connection finds the same.
  const auto position = profile_.activeProfilePosition();
  if (connectedMouse_ && position) {
    const Profile before = profile_.profiles()[*position];
    auto entry = historySnapshot(kHistoryMouseDiffered, before.nameText());
    if (held_.keys) storeMouseKeys(*held_.keys);
    if (held_.settings) storeMouseConfig(*held_.settings);
    keepOverwrittenProfile(*position, before, std::move(entry), held_.keys, held_.settings);
  }
  renameMacroBindings();
  logInfo("the profiles and macros of \"" + name + "\" are shared with \"" + partner + "\"");
}

void DeviceContext::stopSharing() {
  const auto& name = profile_.productName();
  if (name.empty()) throw std::logic_error("no product is connected");
  share_.stop(name);
  profile_.setMirrorKey({});
  macro_.setMirrorKey({});
}

}  // namespace kt::context
