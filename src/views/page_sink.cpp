/*
 * Turns a notice into an ordered JSON object, and sends each diagnostic text two ways: to the
 * program's log and, with its level, through the virtual `event` to the page.
 */
#include "views/page_sink.h"

#include "base/console.h"

namespace kt::views {

nlohmann::ordered_json toJson(const Notice& notice) {
  return {{"status", notice.status},       {"title", notice.title},       {"description", notice.description},
          {"duration", notice.durationMs}, {"position", notice.position}, {"closable", notice.closable}};
}

void PageSink::console(std::string_view text) {
  logInfo(text);
  event("console", {{"level", "info"}, {"text", text}});
}

void PageSink::consoleError(std::string_view text) {
  logError(text);
  event("console", {{"level", "error"}, {"text", text}});
}

}  // namespace kt::views
