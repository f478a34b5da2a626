/*
 * Tests the text runs at three levels: locate() on hand-made runs, runs() on the fields of a
 * laid-out window, and a full round trip in which a selection requested through the accessibility
 * actions is read back from the tree. The window cases run on both an ordinary and a secret field,
 * because the latter's displayed bytes differ from its stored ones.
 */
#include "kelp/a11y/text.h"

#include <gtest/gtest.h>

#include <numeric>

#include "kelp/a11y/actions.h"
#include "kelp/a11y/testing/window.h"
#include "kelp/commit/flat_node.h"
#include "kelp/window_state/window_state.h"

namespace kelp::a11y::text {
namespace {

TEST(AccessibleText, LocateFindsTheRunAndCharacterOfAnOffset) {
  // "ab\n" then "cd": the line break counts into the first line's last character.
  const std::vector<text::Run> runs = {{.character_lengths = {1, 2}, .start = 0, .end = 3},
                                 {.character_lengths = {1, 1}, .start = 3, .end = 5}};
  struct Case {
    std::uint32_t offset, run, character;
  };
  // Offsets 1 and 2 both fall in the character that took in the line break, 3 is the start of the
  // second run, and 5 and 9 both land after the last character.
  const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 1}, {3, 1, 0}, {4, 1, 1}, {5, 1, 2}, {9, 1, 2}};
  for (const Case& c : cases) {
    const std::optional<Located> got = locate(runs, c.offset);
    ASSERT_TRUE(got.has_value()) << c.offset;
    EXPECT_EQ(got->run, c.run) << c.offset;
    EXPECT_EQ(got->character, c.character) << c.offset;
  }
  // Without runs there is no position to give, not even for offset 0.
  EXPECT_FALSE(locate({}, 0).has_value());
}

// The pointer subtraction is valid because node() returns a reference into the same node list that
// state() exposes.
std::uint32_t index_of(const testing::Window& w, std::string_view key) {
  return static_cast<std::uint32_t>(&w.node(key) - w.state().nodes.data());
}

TEST(AccessibleText, RunsCoverTheLineAndHiddenSecretsShowBullets) {
  testing::Window w;
  struct Case {
    const char* key;
    std::uint32_t bytes, per_character;
  };
  // The secret field exposes seven three-byte bullets, never its text.
  for (const Case c : {Case{"note", 5, 1}, Case{"secret", 21, 3}}) {
    const std::optional<std::vector<text::Run>> runs = text::runs(w.runtime(), index_of(w, c.key));
    ASSERT_TRUE(runs.has_value()) << c.key;
    ASSERT_EQ(runs->size(), 1u) << c.key;
    const text::Run& run = (*runs)[0];
    EXPECT_EQ(run.end - run.start, c.bytes) << c.key;
    // The lengths must add up to the run's bytes; otherwise locate() would drift away from the
    // text.
    EXPECT_EQ(std::accumulate(run.character_lengths.begin(), run.character_lengths.end(), 0u), c.bytes) << c.key;
    for (const std::uint8_t length : run.character_lengths) EXPECT_EQ(length, c.per_character) << c.key;
    // Each character begins where the one before it ends, with no gap or overlap.
    for (std::size_t k = 1; k < run.character_positions.size(); ++k) {
      EXPECT_FLOAT_EQ(run.character_positions[k], run.character_positions[k - 1] + run.character_widths[k - 1]);
    }
    EXPECT_EQ(run.y, w.node(c.key).rect.y0 + w.node(c.key).insets.top) << c.key;
  }
}

// Goes from characters to byte offsets and back. For the secret field, characters 1 and 3 must
// become stored offsets 1 and 3, not the bullet offsets 3 and 9.
TEST(AccessibleText, ASelectionRequestedInRunsComesBackInRuns) {
  struct Case {
    const char* key;
    std::uint32_t from, to;        // characters in the first run
    std::uint32_t anchor, caret;  // the field's byte offsets afterwards
  };
  for (const Case c : {Case{"note", 1, 3, 1, 3}, Case{"secret", 1, 3, 1, 3}}) {
    // A new window for each case, so that no selection or focus carries over.
    testing::Window w;
    const std::uint64_t id = w.id(c.key);
    // id | 1 is the id of the element's first run, the one run_nodes() numbers 1.
    const node::TextSelection wanted{.anchor = {.node = id | 1, .character = c.from},
                                     .focus = {.node = id | 1, .character = c.to}};
    ASSERT_TRUE(actions::perform(w.runtime(), {.action = actions::Kind::set_text_selection, .target = id, .data = wanted}))
        << c.key;
    // A frame runs between the request and the checks, so they see the state and nodes after it.
    w.frame();
    const el::EditState& state = std::string_view(c.key) == "note" ? w.app().note : w.app().secret;
    EXPECT_EQ(state.anchor, c.anchor) << c.key;
    EXPECT_EQ(state.caret, c.caret) << c.key;
    const tree::TreeUpdate full = tree::full_update(w.runtime(), "");
    const auto field = std::ranges::find_if(full.nodes, [&](const auto& entry) { return entry.first == id; });
    ASSERT_NE(field, full.nodes.end());
    // Compares against the very selection that was requested, so run ids, character indices and
    // direction must all survive.
    EXPECT_EQ(field->second.text_selection, wanted) << c.key;
    EXPECT_EQ(field->second.children.front(), id | 1) << c.key << ": the run heads the field's children";
  }
}

}  // namespace
}  // namespace kelp::a11y::text
