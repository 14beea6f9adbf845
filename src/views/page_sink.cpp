#include "views/page_sink.h"

namespace kt::views {

nlohmann::ordered_json toJson(const Notice& notice) {
  return {{"status", notice.status},         {"title", notice.title},       {"description", notice.description},
          {"duration", notice.durationMs},   {"position", notice.position}, {"closable", notice.closable}};
}

}  // namespace kt::views
