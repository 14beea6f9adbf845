#include "i18n/placeholders.h"

#include <gtest/gtest.h>

namespace kt::i18n {
namespace {

TEST(Placeholders, FillOnlyWhatHasAValue) {
  struct Case {
    const char* text;
    TextValues values;
    const char* expected;
  };
  const Case cases[] = {
      {"Found {{count}} devices", {{"count", "3"}}, "Found 3 devices"},
      {"{{a}}{{b}}{{a}}", {{"a", "1"}, {"b", "2"}}, "121"},
      {"{{ count }} left", {{"count", "0"}}, "0 left"},
      {"Less than {{val}}", {}, "Less than {{val}}"},
      {"{{val}} and {{other}}", {{"val", "x"}}, "x and {{other}}"},
      {"open {{count and more", {{"count", "1"}}, "open {{count and more"},
      {"no placeholders", {{"count", "1"}}, "no placeholders"},
      {"{{v}}", {{"v", "{{v}}"}}, "{{v}}"},  // a value is not read again
      {"{{v}}", {{"v", ""}}, ""},
      // Values go in as they are: every text is drawn as text, so "a<b" must not become "a&lt;b".
      {"{{v}}", {{"v", R"(<a href="x">Tom & 'Jerry'</a>)"}}, R"(<a href="x">Tom & 'Jerry'</a>)"},
      {"{{v}}", {{"v", "中文"}}, "中文"},
      // A name is letters, digits, "_" and "." as on the pages; anything else stays as written.
      {"{{a.b_1}}", {{"a.b_1", "x"}}, "x"},
      {"{{a b}}", {{"a b", "x"}}, "{{a b}}"},
  };
  for (const auto& c : cases) EXPECT_EQ(fillPlaceholders(c.text, c.values), c.expected) << c.text;
}

}  // namespace
}  // namespace kt::i18n
