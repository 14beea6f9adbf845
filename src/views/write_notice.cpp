#include "views/write_notice.h"

namespace kt::views {

void noticeIfNotApplied(DevicePage& page, const context::DeviceContext::Written& written, std::string what,
                        std::optional<Notice> answered) {
  if (!written) return;
  // On the page's tasks: a page that closed meanwhile is told nothing.
  page.tasks().spawn(
      [](DevicePage& page, context::DeviceContext::Written written, std::string what,
         std::optional<Notice> answered) -> boost::asio::awaitable<void> {
        try {
          co_await written->wait();
          if (answered) page.sink().notice(*answered);
          co_return;
        } catch (const std::exception&) {
          // Whatever the reason (no answer, the mouse gone, a write that failed), the mouse
          // does not have the change.
        }
        const auto& t = page.translator();
        Notice notice;
        notice.status = "error";
        notice.title = t.t("writeNotApplied");
        notice.description = t.t("writeNotAppliedText", {{"what", what}});
        notice.durationMs = 8000;
        notice.position = "top";
        notice.closable = true;
        page.sink().notice(notice);
      }(page, written, std::move(what), std::move(answered)),
      "telling a write the mouse did not take");
}

}  // namespace kt::views
