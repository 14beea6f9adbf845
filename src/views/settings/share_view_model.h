// One mouse on cable and receiver (area "share"): the device page's offer to use the profiles
// and macros of the model's other product name here too, and the Others tab's sharing, which
// it shows and can stop.
#pragma once

#include <optional>
#include <string>

#include "views/device_page.h"
#include "views/state_description.h"

namespace kt::views {

class ShareViewModel : public DescribedViewModel<ShareViewModel> {
 public:
  explicit ShareViewModel(DevicePage& page);
  ~ShareViewModel() override;

  static const StateDescription<ShareViewModel>& description();

  // "Share": copies the other name's profiles and macros here and keeps both in step.
  // std::logic_error when nothing is offered.
  void accept();
  // "Not now": the offer goes (it is made once).
  void decline();
  // Stops keeping them in step; both copies stay.
  void stop();

 private:
  void take();

  DevicePage& page_;
  int ctxWatch_ = 0;
  std::optional<std::string> offer_;
  std::optional<std::string> sharedWith_;
};

}  // namespace kt::views
