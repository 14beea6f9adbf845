// What the page says when a change did not reach the mouse. The context has already taken its
// state back to what the mouse holds and the profile keeps the change; the page is told both.
#pragma once

#include <optional>
#include <string>

#include "views/device_page.h"

namespace kt::views {

// Once `written` ends without the mouse having taken it, an error notice in the page's
// language names `what` (already in that language: "The sleep time", ...); once the mouse has
// answered, `answered` is shown, when given. Nothing is said once the page has closed.
void noticeIfNotApplied(DevicePage& page, const context::DeviceContext::Written& written, std::string what,
                        std::optional<Notice> answered = std::nullopt);

}  // namespace kt::views
