// The parts of a model file the views draw from, as typed records: where each button's
// callout sits on the picture (`keysLayout`), the DPI stages with their colours (`dpi`) and
// the DPI range with the slider's marks (`dpiConfig`). A member a file lacks, or holds in
// another form, keeps its starting value.
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/records.h"

namespace kt::device {

// One button's place on the picture, in px of the picture's column.
struct KeyLayout {
  double keyTop = 0;
  // The callout's box is placed from one side: the left one for callouts right of the picture.
  std::optional<double> keyLeft;
  std::optional<double> keyRight;
  double line1Left = 0, line1Top = 0, line1Width = 0;
  double line2Left = 0, line2Top = 0, line2Width = 0, line2Rotate = 0;
  double keyDotLeft = 0, keyDotTop = 0;

  static constexpr const char* tsName = "CalloutLayout";
  static constexpr auto members() {
    using L = KeyLayout;
    return std::tuple{kt::member("keyTop", &L::keyTop),         kt::member("keyLeft", &L::keyLeft),
                      kt::member("keyRight", &L::keyRight),     kt::member("line1Left", &L::line1Left),
                      kt::member("line1Top", &L::line1Top),     kt::member("line1Width", &L::line1Width),
                      kt::member("line2Left", &L::line2Left),   kt::member("line2Top", &L::line2Top),
                      kt::member("line2Width", &L::line2Width), kt::member("line2Rotate", &L::line2Rotate),
                      kt::member("keyDotLeft", &L::keyDotLeft), kt::member("keyDotTop", &L::keyDotTop)};
  }
};

// A DPI stage as the model file lists it (its value is the factory one).
struct DpiStage {
  std::string key;
  int dpiIndex = 0;
  int dpiValue = 0;
  std::string dpiColor;
  std::string dpiBgColor;

  static constexpr const char* tsName = "DpiStage";
  static constexpr auto members() {
    return std::tuple{kt::member("key", &DpiStage::key), kt::member("dpiIndex", &DpiStage::dpiIndex),
                      kt::member("dpiValue", &DpiStage::dpiValue), kt::member("dpiColor", &DpiStage::dpiColor),
                      kt::member("dpiBgColor", &DpiStage::dpiBgColor)};
  }
};

// The model's DPI range, its factory stage count and selection, and the slider's marks.
struct DpiInfo {
  int min = 0;
  int max = 0;
  int defaultCount = 0;
  int defaultSelected = 0;
  std::vector<int> sliderMarks;

  static constexpr const char* tsName = "DpiConfig";
  static constexpr auto members() {
    return std::tuple{kt::member("min", &DpiInfo::min), kt::member("max", &DpiInfo::max),
                      kt::member("defaultCount", &DpiInfo::defaultCount),
                      kt::member("defaultSelected", &DpiInfo::defaultSelected),
                      kt::member("sliderMarks", &DpiInfo::sliderMarks)};
  }
};

// The report rates a model file lists (`reportRate`), in Hz, by the index the mouse is sent:
// on the cable ("USB") and through the receiver ("2.4G"). A file without them lists none.
struct ReportRates {
  std::vector<int> wired;
  std::vector<int> receiver;

  static constexpr const char* tsName = "ReportRates";
  static constexpr auto members() {
    return std::tuple{kt::member("USB", &ReportRates::wired), kt::member("2.4G", &ReportRates::receiver)};
  }
};

}  // namespace kt::device
