// Cleaning of inserted text by line mode and security.
#include "kelp/fields/insert_filter.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelp::edit {
namespace {

// Filters each input once and compares the whole result, so a wrongly kept character fails as
// surely as a dropped one.
TEST(InsertFilter, EachLineModeKeepsItsOwnCharacters) {
  struct Case {
    const char* name;
    bool secure;
    std::optional<el::LineMode> mode;
    std::string in, out;
  };
  constexpr el::LineMode single = el::LineMode::Single, multi = el::LineMode::Multi;
  // One CR LF pair and one lone CR are enough to tell the three rules apart: "a\nb\rc", "abc" and
  // "a\nb\nc".
  const std::string mixed = "a\r\nb\rc";
  // Some literals are split after a hex escape because the escape would also take a following b or
  // c as a hex digit. The bytes c2 85 and c2 9f are U+0085 and U+009F in UTF-8, so these cases
  // check that controls are judged by character, not by byte.
  const std::vector<Case> cases = {
      {"multi-line joins CR LF and keeps a lone CR", false, multi, mixed, "a\nb\rc"},
      {"single-line drops every line break", false, single, mixed, "abc"},
      {"secure multi-line turns every CR into LF", true, multi, mixed, "a\nb\nc"},
      {"an unset plain field takes the multi-line rule", false, std::nullopt, mixed, "a\nb\rc"},
      {"an unset secure field takes the single-line rule", true, std::nullopt, mixed, "abc"},
      {"a tab survives multi-line", false, multi, "a\tb", "a\tb"},
      {"a tab survives secure multi-line", true, multi, "a\tb", "a\tb"},
      {"a tab is dropped in a single line", false, single, "a\tb", "ab"},
      {"single-line drops C1 controls and DEL", false, single, "a\x7f" "b\xc2\x85" "c", "abc"},
      {"secure multi-line drops other C0 and C1 controls", true, multi, "a\x01\x7f\xc2\x9f" "b", "ab"},
      {"line and paragraph separators go in a single line", false, single, "a\u2028b\u2029c", "abc"},
      {"plain multi-line keeps the separators", false, multi, "a\u2028b", "a\u2028b"},
      {"characters of several bytes pass", false, single, "é漢🙂", "é漢🙂"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(filter_inserted_text(c.secure, c.mode, c.in), c.out);
  }
}

}  // namespace
}  // namespace kelp::edit
