// A text written by difference over another reads as a plain copy of its source, across
// a table of edits that meet the compared blocks' edges; a long released text is kept
// for one taker, a short one or one far larger than the copy is not.
#include "kelp/el/kept_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/el/edit_state.h"
#include "kelp/el/wipe.h"

namespace kelp::el {
namespace {

// About three compared blocks of varied bytes.
std::string long_text() {
  std::string t;
  for (std::size_t i = 0; t.size() < 3 * 4096 + 123; ++i) t += "line " + std::to_string(i) + " of the text\n";
  return t;
}

struct DifferenceCase {
  const char* name;
  std::string to;    // what the target held
  std::string from;  // what it is to hold
};

std::vector<DifferenceCase> difference_cases() {
  const std::string t = long_text();
  const auto inserted = [&](std::size_t at, const std::string& s) { return std::string(t).insert(at, s); };
  const auto erased = [&](std::size_t at, std::size_t n) { return std::string(t).erase(at, n); };
  std::string replaced = t;
  replaced[4096] = '#';
  std::string two_places = t;
  two_places[10] = '#';
  two_places[t.size() - 10] = '#';
  return {
      {"the same text", t, t},
      {"typed at the start", t, inserted(0, "ab")},
      {"typed at a block's edge", t, inserted(4096, "x")},
      {"typed in the middle", t, inserted(t.size() / 2, "typed")},
      {"typed at the end", t, inserted(t.size(), "!")},
      {"deleted at the start", t, erased(0, 3)},
      {"deleted across a block's edge", t, erased(4090, 12)},
      {"deleted at the end", t, erased(t.size() - 5, 5)},
      {"one byte replaced", t, replaced},
      {"changed in two places", t, two_places},
      {"a repeated run grown", std::string(5000, 'a'), std::string(5001, 'a')},
      {"a repeated run shrunk", std::string(5001, 'a'), std::string(5000, 'a')},
      {"another text", t, std::string(t.rbegin(), t.rend())},
      {"emptied", t, ""},
      {"into an empty target", "", t},
      {"a short text", "ab", "abc"},
  };
}

TEST(KeptText, WrittenByDifferenceItReadsAsACopy) {
  for (const DifferenceCase& c : difference_cases()) {
    SCOPED_TRACE(c.name);
    std::string to = c.to;
    to.reserve(c.from.size() + 16);  // room to grow: written in place
    const char* const buffer = to.data();
    const bool in_place = !c.to.empty();
    assign_by_difference(to, c.from);
    EXPECT_EQ(to, std::string(c.from));
    if (in_place) {
      EXPECT_EQ(to.data(), buffer) << "the target's buffer holds the result";
    }
    // Without room, the result is the same in a new buffer.
    std::string tight = c.to;
    tight.shrink_to_fit();
    assign_by_difference(tight, c.from);
    EXPECT_EQ(tight, c.from);
  }
}

TEST(KeptText, ALongReleasedTextIsKeptForOneTaker) {
  {
    std::string drop = take_kept_text(SIZE_MAX);
    wipe(drop);
  }
  std::string released = long_text();
  const char* const buffer = released.data();
  const std::size_t bytes = released.size();
  keep_released_text(released);
  EXPECT_TRUE(released.empty()) << "the slot took the buffer";
  EXPECT_TRUE(take_kept_text(100).empty()) << "far larger than a copy of 100 bytes: left kept";
  const std::string taken = take_kept_text(bytes);
  EXPECT_EQ(taken.data(), buffer);
  EXPECT_TRUE(take_kept_text(SIZE_MAX).empty()) << "one taker only";

  std::string short_text(kMinKeptBytes - 1, 'x');
  keep_released_text(short_text);
  EXPECT_EQ(short_text.size(), kMinKeptBytes - 1) << "a short text is left to its owner";
  EXPECT_TRUE(take_kept_text(SIZE_MAX).empty());
}

// A long text made editable has room to grow: the first keystrokes into it move only the
// bytes after them, in its own buffer; a short one is held as it is.
TEST(KeptText, ALongTextMadeEditableGrowsInItsOwnBuffer) {
  EditState s = EditState::from_text(long_text());
  const char* const buffer = s.text.data();
  for (int i = 0; i < 16; ++i) wipe_replace(s.text, s.text.size() / 2, 0, "typed");
  EXPECT_EQ(s.text.data(), buffer);
  EXPECT_EQ(EditState::from_text("short").text.capacity(), std::string("short").capacity());
}

}  // namespace
}  // namespace kelp::el
