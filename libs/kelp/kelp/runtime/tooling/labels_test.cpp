/*
 * Checks the labels of injected keys and texts against a table with cases on both sides of the
 * 24-character limit and of the repeat count of 2.
 */
#include "kelp/runtime/tooling/labels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kelp::runtime::tooling {
namespace {

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ToolingLabels, TypeTextLabel) {
  const std::string letters30 = "abcdefghijklmnopqrstuvwxyz0123";
  struct Case {
    InjectedItem item;
    std::string want;
  };
  const std::vector<Case> cases = {
      {{.text = "Tab", .repeat = 1}, "Tab"},
      {{.text = "Tab", .repeat = 2}, "Tab \u00d72"},
      {{.text = "Tab", .repeat = 3}, "Tab \u00d73"},
      {{.text = "Tab", .repeat = 0}, "Tab"},
      {{.text = "   ", .is_text = true}, repeat("\u2423", 3)},
      {{.text = repeat(" ", 40), .is_text = true}, repeat("\u2423", 24)},
      {{.text = "", .is_text = true}, ""},
      {{.text = letters30.substr(0, 24), .is_text = true}, letters30.substr(0, 24)},
      {{.text = letters30.substr(0, 25), .is_text = true}, "\u2026" + letters30.substr(2, 23)},
      {{.text = letters30, .is_text = true}, "\u2026" + letters30.substr(7)},
      {{.text = repeat("\u00e9", 30), .is_text = true}, "\u2026" + repeat("\u00e9", 23)},
  };
  for (const Case& c : cases) EXPECT_EQ(type_text_label(c.item), c.want) << c.item.text;
}

}  // namespace
}  // namespace kelp::runtime::tooling
