// A view's state, described once. A record type lists its members (`members()`); a view model
// lists its state's fields (`StateDescription`), each a name, how to read it, and a note. From
// that one list come the JSON the page receives (`toJson`), the names a view may announce
// (`names`), and the TypeScript types the pages are written against (`writeTypeScript`; the
// file web/src/lib/view-states.ts is written from it and a test fails when it differs).
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/records.h"
#include "views/view_model.h"

namespace kt::views {

using kt::Member;
using kt::recordJson;
using kt::tsTypeOf;
using kt::TsTypes;

// The state of a view model `V`: every field the page draws from, in the order listed.
template <class V>
class StateDescription {
 public:
  struct Field {
    std::string name;
    std::function<Json(const V&)> read;
    std::function<std::string(TsTypes&)> tsType;
    const char* note;
  };

  // `tsName`: the state's interface in the pages ("DpiState").
  explicit StateDescription(std::string tsName) : tsName_(std::move(tsName)) {}

  // A field read by `get` (a data member, a const member function or a function of `const V&`);
  // its TypeScript type follows from what `get` gives, unless `tsType` names a narrower one.
  template <class Get>
  StateDescription& field(std::string name, Get get, const char* note = nullptr, const char* tsType = nullptr) {
    using Value = std::remove_cvref_t<std::invoke_result_t<Get, const V&>>;
    names_.insert(name);
    fields_.push_back({std::move(name), [get](const V& v) { return recordJson(std::invoke(get, v)); },
                       [tsType](TsTypes& types) { return tsType ? std::string(tsType) : tsTypeOf<Value>(types); },
                       note});
    return *this;
  }

  // A change the view announces that is no field of the state (so not in the snapshot): `get`
  // (a const member function or function of the view and the names announced with it) gives
  // an optional, and nothing leaves the member out. Its type is written into the state's
  // "<TsName>Changes" interface, the event's optional extra, from what `get` gives.
  template <class Get>
  StateDescription& announcement(std::string name, Get get, const char* note = nullptr) {
    using Value =
        typename std::remove_cvref_t<std::invoke_result_t<Get, const V&, const std::set<std::string>&>>::value_type;
    announcementNames_.insert(name);
    announcements_.push_back({std::move(name),
                              [get](const V& v, const std::set<std::string>& announced) -> std::optional<Json> {
                                auto value = std::invoke(get, v, announced);
                                if (!value) return std::nullopt;
                                return recordJson(*value);
                              },
                              [](TsTypes& types) { return tsTypeOf<Value>(types); }, note});
    return *this;
  }

  const std::set<std::string>& names() const { return names_; }
  bool announces(const std::string& name) const { return names_.count(name) || announcementNames_.count(name); }

  Json toJson(const V& view, const std::set<std::string>& wanted) const {
    Json out = Json::object();
    for (const auto& f : fields_)
      if (wanted.count(f.name)) out[f.name] = f.read(view);
    for (const auto& a : announcements_)
      if (wanted.count(a.name))
        if (auto value = a.read(view, wanted)) out[a.name] = std::move(*value);
    return out;
  }

  void writeTypeScript(TsTypes& types) const {
    std::string body;
    for (const auto& f : fields_)
      body += kt::detail::comment(f.note, "  ") + "  " + f.name + ": " + f.tsType(types) + ";\n";
    types.add(tsName_, "export interface " + tsName_ + " {\n" + body + "}\n");
    if (announcements_.empty()) return;
    std::string changes;
    for (const auto& a : announcements_)
      changes += kt::detail::comment(a.note, "  ") + "  " + a.name + "?: " + a.tsType(types) + ";\n";
    types.add(tsName_ + "Changes", "export interface " + tsName_ + "Changes {\n" + changes + "}\n");
  }

 private:
  struct Announcement {
    std::string name;
    std::function<std::optional<Json>(const V&, const std::set<std::string>&)> read;
    std::function<std::string(TsTypes&)> tsType;
    const char* note;
  };

  std::string tsName_;
  std::vector<Field> fields_;
  std::set<std::string> names_;
  std::vector<Announcement> announcements_;
  std::set<std::string> announcementNames_;
};

// A view model whose fields and JSON follow from its description: `V` has
// `static const StateDescription<V>& description()`.
template <class V>
class DescribedViewModel : public ViewModel {
 public:
  using ViewModel::ViewModel;
  std::set<std::string> fields() const final { return V::description().names(); }
  bool announces(const std::string& name) const final { return V::description().announces(name); }
  Json toJson(const std::set<std::string>& names) const final {
    return V::description().toJson(static_cast<const V&>(*this), names);
  }
};

}  // namespace kt::views
