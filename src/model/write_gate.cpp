#include "model/write_gate.h"

#include <algorithm>
#include <optional>

#include "protocol/mouse_protocol.h"
#include "keys/binding_name.h"

namespace kt::device {

namespace {

std::string rangeText(std::int64_t low, std::int64_t high) { return std::to_string(low) + "-" + std::to_string(high); }

// One field's rule: missing takes the fallback; out of [low, high] is refused or takes the
// fallback (or, when that is out of range too, the default, then the nearest end). A field
// that is not being changed (it equals the fallback, what the mouse holds) is no request:
// with `repaired`, a held value the mouse cannot take is put right (the default goes out and
// the field is listed there); without it (bindings), it goes back as it is.
class FieldGate {
 public:
  FieldGate(OutOfRange mode, std::vector<std::string>& replaced, std::vector<std::string>* repaired = nullptr)
      : mode_(mode), replaced_(replaced), repaired_(repaired) {}

  void apply(IntField& field, const IntField& fallback, std::int64_t low, std::int64_t high, const std::string& name,
             const IntField& preset = std::nullopt) {
    auto inRange = [&](const IntField& v) { return v && *v >= low && *v <= high; };
    const std::int64_t backstop = inRange(preset) ? *preset : low;
    if (!field) {
      // Missing: the held value, or the default where the held one cannot go out.
      field = inRange(fallback) ? *fallback : backstop;
      if (fallback && !inRange(fallback) && repaired_) repaired_->push_back(name);
      return;
    }
    if (inRange(field)) return;
    if (field == fallback) {
      if (!repaired_) return;
      repaired_->push_back(name);
      field = backstop;
      return;
    }
    if (mode_ == OutOfRange::Refuse)
      throw WriteRefused(
          name + ": " + std::to_string(*field) + " is outside what the mouse takes (" + rangeText(low, high) + ")",
          name, std::to_string(*field), rangeText(low, high));
    replaced_.push_back(name);
    field = inRange(fallback) ? *fallback : inRange(preset) ? *preset : std::clamp(*field, low, high);
  }

 private:
  OutOfRange mode_;
  std::vector<std::string>& replaced_;
  std::vector<std::string>* repaired_;
};

bool sameBinding(const MouseKey& a, const MouseKey& b) {
  return a.type == b.type && a.code1 == b.code1 && a.code2.value_or(0) == b.code2.value_or(0) &&
         a.code3.value_or(0) == b.code3.value_or(0);
}

}  // namespace

SettingsLimits settingsLimitsOf(const DpiInfo& dpiConfig, const ReportRates& reportRates) {
  SettingsLimits limits;
  auto usable = [](int v) { return v >= 1 && v <= 65535; };
  if (usable(dpiConfig.min) && usable(dpiConfig.max) && dpiConfig.min <= dpiConfig.max) {
    limits.dpiMin = dpiConfig.min;
    limits.dpiMax = dpiConfig.max;
  }
  limits.reportRates = reportRates.receiver;
  return limits;
}

using keys::BindingType;

bool isWrittenBindingType(std::int64_t type) {
  if (type < 0 || type > 255) return false;
  switch (static_cast<BindingType>(type)) {
    case BindingType::Keyboard:
    case BindingType::MouseButton:
    case BindingType::MouseFunction:
    case BindingType::Multimedia:
    case BindingType::Macro:
    case BindingType::DpiStep: return true;
    default: return false;
  }
}

MouseConfig overlaid(MouseConfig base, const MouseConfig& over) {
  for (auto name : MouseConfig::fieldNames())
    if (const auto& v = *over.field(name)) *base.field(name) = v;
  return base;
}

MouseKey leftClickBinding() { return MouseKey::make(0, static_cast<int>(BindingType::MouseButton), 1, 0, 0); }

Gated<MouseConfig> gateSettings(const MouseConfig& wanted, const MouseConfig& fallback, const MouseConfig& defaults,
                                const SettingsLimits& limits, OutOfRange mode) {
  Gated<MouseConfig> out{wanted, {}, {}};
  auto& c = out.value;
  FieldGate gate(mode, out.replaced, &out.repaired);
  auto check = [&](const SettingsField& f) {
    const auto range = rangeOf(f, limits);
    if (f.stage >= *c.dpi_count) {
      // A stage beyond the count is not used by the mouse: it is only kept within the range.
      std::vector<std::string> ignored;
      FieldGate quiet(OutOfRange::KeepFallback, ignored, &ignored);
      quiet.apply(c.*f.member, fallback.*f.member, range.low, range.high, std::string(f.name), defaults.*f.member);
    } else {
      gate.apply(c.*f.member, fallback.*f.member, range.low, range.high, std::string(f.name), defaults.*f.member);
    }
  };
  // The written fields first, then those only read; the description lists the stage count
  // before the stages' values, so the count each stage is held against has passed already.
  for (const auto& f : settingsFields())
    if (f.written) check(f);
  for (const auto& f : settingsFields())
    if (!f.written) check(f);
  return out;
}

Gated<std::vector<MouseKey>> gateBindings(const std::vector<MouseKey>& wanted, const std::vector<MouseKey>& fallback,
                                          OutOfRange mode, const ButtonRule& buttons) {
  if (wanted.size() < buttons.count)
    throw WriteRefused("the mouse needs " + std::to_string(buttons.count) + " bindings, but only " +
                       std::to_string(wanted.size()) + " were given");
  Gated<std::vector<MouseKey>> out{wanted, {}, {}};
  FieldGate gate(mode, out.replaced);
  for (int slot = 0; slot < static_cast<int>(buttons.count); ++slot) {
    auto& key = out.value[static_cast<std::size_t>(slot)];
    const auto name = "button " + std::to_string(slot);
    const MouseKey* previous =
        static_cast<std::size_t>(slot) < fallback.size() ? &fallback[static_cast<std::size_t>(slot)] : nullptr;
    if (slot == buttons.fixed) {
      const auto& fixed = buttons.fixedBinding;
      if (!sameBinding(key, fixed)) {
        // Asking for something new there is refused; what the mouse held is put right.
        if (mode == OutOfRange::Refuse && !(previous && sameBinding(key, *previous)))
          throw WriteRefused(sameBinding(fixed, leftClickBinding()) ? name + " is always the left click"
                                                                    : name + " always keeps its own function",
                             name, "", "");
        out.replaced.push_back(name);
      }
      for (const auto& byte : kBindingBytes) key.*byte.field = fixed.*byte.field;
      continue;
    }
    // A binding the mouse already holds goes back as it is, whatever its type.
    const bool held = previous && sameBinding(key, *previous);
    const bool usable = held || (key.type && isWrittenBindingType(*key.type));
    if (!usable) {
      if (mode == OutOfRange::Refuse)
        throw WriteRefused(name + ": binding type " + (key.type ? std::to_string(*key.type) : std::string("(none)")) +
                               " is not one the application writes",
                           name, key.type ? std::to_string(*key.type) : std::string(), "");
      out.replaced.push_back(name);
      const bool previousUsable = previous && previous->type && isWrittenBindingType(*previous->type);
      const MouseKey substitute =
          previousUsable ? *previous
                         : MouseKey::make(slot, static_cast<int>(BindingType::MouseButton), 1 << slot, 0, 0);
      for (const auto& byte : kBindingBytes) key.*byte.field = substitute.*byte.field;
      key.keyName = substitute.keyName;
      continue;
    }
    static const MouseKey kNone;
    const auto& fb = previous ? *previous : kNone;
    // The codes are bytes; the type was checked above.
    for (const auto& byte : kBindingBytes)
      if (byte.field != &MouseKey::type) gate.apply(key.*byte.field, fb.*byte.field, 0, 255, name + " " + byte.name);
  }
  return out;
}

}  // namespace kt::device
