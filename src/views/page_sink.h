// What a page's view models may send to their page besides their own state: notices and
// one-off events. The session implements it; tests record what was sent.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace kt::views {

// A short pop-up message. Texts arrive resolved in the page's language; the page only draws.
struct Notice {
  std::string status = "info";   // "success", "error", "warning" or "info"
  std::string title;             // may be empty
  std::string description;       // may be empty
  int durationMs = 2000;         // 0: stays until closed
  std::string position = "top";  // "top", "below-header", "top-right", "bottom" ...
  bool closable = false;
};

nlohmann::ordered_json toJson(const Notice& notice);

class PageSink {
 public:
  virtual ~PageSink() = default;
  // Event "notice".
  virtual void notice(const Notice& notice) = 0;
  // Any other event of the page's own: {"event": name, "data": data}.
  virtual void event(std::string_view name, const nlohmann::ordered_json& data) = 0;

  // A diagnostic line of the page's own: to stderr like every console line (when verbose),
  // and to the page as event "console" {"level", "text"}, where the web engine's console
  // shows it.
  void console(std::string_view text);
  void consoleError(std::string_view text);
};

}  // namespace kt::views
