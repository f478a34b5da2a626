#include "kelp/el/wipe.h"

#include <gtest/gtest.h>

#include <string>

namespace kelp::el {
namespace {

// A replacement gives what the string's own replace gives, in place or in a new
// buffer, and a text that shrinks in place leaves none of its old bytes past its end.
TEST(WipeReplace, GivesTheReplacedTextAndLeavesNoOldBytes) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t room;  // the capacity reserved first
    std::size_t pos, count;
    std::string with;
  };
  const std::string long_text(300, 's');
  const std::vector<Case> cases = {
      {"insert in the middle, in place", "abcdefgh", 64, 4, 0, "XY"},
      {"insert at the end", "abcdefgh", 64, 8, 0, "Z"},
      {"delete a range, in place", "abcdefgh", 64, 2, 3, ""},
      {"replace by a shorter text", "abcdefgh", 64, 1, 6, "Q"},
      {"grow past the buffer", long_text, 0, 150, 0, std::string(200, 'n')},
      {"a range past the end is clipped", "abc", 16, 1, 50, "Z"},
      {"a position past the end appends", "abc", 16, 9, 0, "Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string s = c.text;
    s.reserve(c.room);
    const std::size_t old_size = s.size();
    std::string want = c.text;
    want.replace(std::min(c.pos, want.size()), c.count, c.with);
    wipe_replace(s, c.pos, c.count, c.with);
    EXPECT_EQ(s, want);
    // The freed bytes of an in-place shrink are zero.
    for (std::size_t i = s.size(); i < old_size && i < s.capacity(); ++i) EXPECT_EQ(s.data()[i], '\0') << i;
  }
  // A replacement read from the text itself.
  std::string s = "abcdefgh";
  s.reserve(64);
  wipe_replace(s, 0, 2, std::string_view(s).substr(4, 4));
  EXPECT_EQ(s, "efghcdefgh");
}

}  // namespace
}  // namespace kelp::el
