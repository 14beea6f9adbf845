/*
 * Turns a refused write into one translated sentence by looking at the form of the refused field's
 * name. Button bindings are tried first, then DPI stages, then the selected stage, and last a
 * general sentence with the field's title. Most paths end in the shared out-of-range text, whose
 * limits are worded by the range helper.
 */
#include "views/settings/import_refusal.h"

#include <utility>

#include "records/settings_description.h"

namespace kt::views {

namespace {

// "A-B" as the language writes a range.
std::string rangeText(const std::string& allowed, const i18n::Translator& tr) {
  // The search starts at the second character so that a leading minus sign is not taken for the
  // separator: "-5-10" splits into "-5" and "10", and a lone "-5" is returned as it is.
  const auto dash = allowed.find('-', 1);
  if (dash == std::string::npos) return allowed;
  return tr.t("importRange", {{"low", allowed.substr(0, dash)}, {"high", allowed.substr(dash + 1)}});
}

}  // namespace

std::string importRefusalText(const device::WriteRefused& refused, const i18n::Translator& tr,
                              const std::vector<device::ModelButton>& buttons) {
  const auto& field = refused.field;
  auto outOfRange = [&](const std::string& name, const std::string& value, const std::string& allowed) {
    return tr.t("importValueOutOfRange", {{"field", name}, {"value", value}, {"allowed", rangeText(allowed, tr)}});
  };
  // Bindings: "button N", "button N codeK".
  if (field.starts_with("button ") && field.size() >= 8 && field[7] >= '0' &&
      static_cast<std::size_t>(field[7] - '0') < buttons.size()) {
    // In "button 2 code1" the character at 7 gives slot 2, " code" starts at 8 and the code's
    // number "1" at 13.
    const auto slot = static_cast<std::size_t>(field[7] - '0');
    const auto button = tr.t(buttons[slot].label);
    // Asked before the code check, so a button that keeps its function gets this one sentence
    // whichever part of its binding was refused.
    if (buttons[slot].keepsFunction) return tr.t("importLeftButtonFixed");
    if (field.size() > 8 && field.substr(8).starts_with(" code"))
      return outOfRange(tr.t("importFieldButtonCode", {{"button", button}, {"n", field.substr(13)}}), refused.value,
                        refused.allowed);
    return tr.t("importBindingRefused", {{"button", button}, {"value", refused.value.empty() ? "-" : refused.value}});
  }
  const auto* described = device::settingsField(field);
  if (described && described->stage >= 0)
    return outOfRange(tr.t(described->titleKey, {{"n", std::to_string(described->stage + 1)}}), refused.value,
                      refused.allowed);
  // The selected stage counts from 1, as the DPI tab shows it.
  if (field == "dpi_index" && !refused.allowed.empty()) {
    // A refused value of 6 is shown as 7 against 1 to 6. A value that is no number falls through
    // to the general text below.
    try {
      return outOfRange(tr.t("importFieldDpiSelected"), std::to_string(std::stoll(refused.value) + 1), "1-6");
    } catch (const std::exception&) {}
  }
  // A field without a described title is shown by its raw name.
  const std::string name = described && !described->titleKey.empty() ? tr.t(described->titleKey) : field;
  if (refused.allowed.empty()) return tr.t("importValueRefused", {{"field", name}});
  return outOfRange(name, refused.value, refused.allowed);
}

}  // namespace kt::views
