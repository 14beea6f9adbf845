/*
 * Holds the context's state and tells its listener what changed. A setter or a store callback
 * calls changed(), which gathers field names and posts a single flush to the link's loop, where
 * onChanged_ gets the whole set. Setters, JSON readers, field names and the TypeScript interface
 * are expanded from KT_DEVICE_STATE_FIELDS, so they agree on the state's fields. The entries
 * connectedMouse, profile and macro are written out by hand in fieldReaders(), fieldNames() and
 * writeTypeScript(), and must be kept alike in all three.
 */
#include "context/device_context.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <charconv>
#include <map>

#include "base/console.h"
#include "model/write_gate.h"

namespace kt::context {

// Parts compare as numbers, so "2.10" is above "2.9". Zero means equal or undecided: "2.0" against
// "2.0.1" gives 0, and so does a text without a numeric part.
int compareVersions(const std::string& a, const std::string& b) {
  auto parts = [](const std::string& text) {
    std::vector<std::optional<long long>> out;
    std::size_t start = 0;
    for (;;) {
      auto end = text.find('.', start);
      auto part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      long long value = 0;
      auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
      // from_chars stops at the first character that is no digit, so "3b" is not used up and
      // becomes nullopt, as does an empty part or one too large for long long. Each still keeps
      // its place, so later parts stay aligned.
      bool whole = ec == std::errc() && ptr == part.data() + part.size() && !part.empty();
      out.push_back(whole ? std::optional<long long>(value) : std::nullopt);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return out;
  };
  auto pa = parts(a), pb = parts(b);
  for (std::size_t i = 0; i < pa.size(); ++i) {
    // A part missing in b, or one that is not a number, decides nothing.
    if (i >= pb.size() || !pa[i] || !pb[i]) continue;
    if (*pa[i] < *pb[i]) return -1;
    if (*pa[i] > *pb[i]) return 1;
  }
  return 0;
}

std::shared_ptr<DeviceContext> DeviceContext::create(device::DeviceLink& link, KvStore& store,
                                                     const i18n::Translator& translator) {
  // The private constructor rules out make_shared; shared ownership is required because changed()
  // relies on weak_from_this().
  return std::shared_ptr<DeviceContext>(new DeviceContext(link, store, translator));
}

DeviceContext::DeviceContext(device::DeviceLink& link, KvStore& store, const i18n::Translator& translator)
    : link_(link),
      store_(store),
      translator_(translator),
      profile_(store),
      macro_(store),
      history_(store),
      share_(store) {
  // The callbacks can hold a plain this because both stores are members. Neither may fire during
  // construction: weak_from_this() is still empty then, so the posted flush would return early and
  // leave flushPosted_ set for good.
  profile_.setOnChange([this] { changed("profile"); });
  macro_.setOnChange([this] { changed("macro"); });
}

void DeviceContext::changed(const std::string& field) {
  pendingChanges_.insert(field);
  if (flushPosted_) return;
  flushPosted_ = true;
  std::weak_ptr<DeviceContext> weak = weak_from_this();
  asio::post(link_.io(), [weak] {
    auto self = weak.lock();
    if (!self) return;
    // Flag and set are reset before the callback runs, so a setter called from it posts a new
    // flush instead of losing its change.
    self->flushPosted_ = false;
    auto fields = std::move(self->pendingChanges_);
    self->pendingChanges_.clear();
    if (self->onChanged_) self->onChanged_(fields);
  });
}

// A setter announces its field even when the new value equals the old one.
#define KT_DEFINE_SETTER(field, Suffix, Type, start) \
  void DeviceContext::set##Suffix(Type value) {      \
    state_.field = std::move(value);                 \
    changed(#field);                                 \
  }
#define KT_NO_SETTER(field, Type, start)
KT_DEVICE_STATE_FIELDS(KT_DEFINE_SETTER, KT_NO_SETTER)
#undef KT_DEFINE_SETTER
#undef KT_NO_SETTER

namespace {

using FieldReader = Json (*)(const DeviceContext&);

// Every field's reader, from the same table as the members and setters, plus what the context
// holds beside its state.
const std::map<std::string, FieldReader>& fieldReaders() {
  static const std::map<std::string, FieldReader> readers = {
#define KT_READER(field, ...) {#field, [](const DeviceContext& c) { return kt::recordJson(c.state().field); }},
#define KT_READ_ONLY_READER(field, Type, start) KT_READER(field)
      KT_DEVICE_STATE_FIELDS(KT_READER, KT_READ_ONLY_READER)
#undef KT_READER
#undef KT_READ_ONLY_READER
          {"connectedMouse", [](const DeviceContext& c) { return Json(c.connectedMouse() != nullptr); }},
      {"profile", [](const DeviceContext& c) { return kt::recordJson(c.profile().profiles()); }},
      {"macro", [](const DeviceContext& c) { return kt::recordJson(c.macro().macroList()); }},
  };
  return readers;
}

}  // namespace

const std::vector<std::string>& DeviceContext::fieldNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
#define KT_NAME(field, ...) out.push_back(#field);
#define KT_READ_ONLY_NAME(field, Type, start) out.push_back(#field);
    KT_DEVICE_STATE_FIELDS(KT_NAME, KT_READ_ONLY_NAME)
#undef KT_NAME
#undef KT_READ_ONLY_NAME
    for (const char* extra : {"connectedMouse", "profile", "macro"}) out.push_back(extra);
    return out;
  }();
  return names;
}

void DeviceContext::writeTypeScript(kt::TsTypes& types) {
  std::string body;
#define KT_TS_FIELD(field, Suffix, Type, start) \
  body += std::string("  ") + #field + ": " + kt::tsTypeOf<Type>(types) + ";\n";
// Passes an empty suffix, which the row's text does not use, so both kinds of row share one
// format.
#define KT_TS_READ_ONLY_FIELD(field, Type, start) KT_TS_FIELD(field, , Type, start)
  KT_DEVICE_STATE_FIELDS(KT_TS_FIELD, KT_TS_READ_ONLY_FIELD)
#undef KT_TS_FIELD
#undef KT_TS_READ_ONLY_FIELD
  body += "  // Whether a device object exists (the object itself stays in the core).\n  connectedMouse: boolean;\n";
  body += "  // The stored profiles and macro library, in their stored form.\n";
  body += "  profile: " + kt::tsTypeOf<std::vector<Profile>>(types) + ";\n";
  body += "  macro: " + kt::tsTypeOf<MacroList>(types) + ";\n";
  types.add("DeviceContextState", "export interface DeviceContextState {\n" + body + "}\n");
}

// Stores both values before announcing either; the two names reach the listener in one set.
void DeviceContext::setBattery(int level, int chargeFlag) {
  state_.battery = level;
  state_.chargeFlag = chargeFlag;
  changed("battery");
  changed("chargeFlag");
}

// Only the status and the device pointer change; what was last read, such as battery and bindings,
// stays in the state.
void DeviceContext::disconnectMouse() {
  setDeviceStatus(false);
  connectedMouse_.reset();
  changed("connectedMouse");
}

std::size_t DeviceContext::activeProfilePosition() const {
  // A negative index would become a huge position when cast, so it counts as 0.
  return static_cast<std::size_t>(std::max(state_.profileIndex, 0));
}

void DeviceContext::storeMouseKeys(const std::vector<MouseKey>& keys) {
  profile_.updateMouseKeys(activeProfilePosition(), keys);
}

void DeviceContext::storeMouseConfig(const MouseConfig& config) {
  profile_.updateMouseConfig(activeProfilePosition(), config);
}

Json DeviceContext::toJson() const {
  const auto& names = fieldNames();
  return toJson(std::set<std::string>(names.begin(), names.end()));
}

Json DeviceContext::toJson(const std::set<std::string>& fields) const {
  Json out = Json::object();
  const auto& readers = fieldReaders();
  for (const auto& f : fields) {
    auto reader = readers.find(f);
    // A name without a reader is left out of the object.
    if (reader != readers.end()) out[f] = reader->second(*this);
  }
  return out;
}

}  // namespace kt::context
