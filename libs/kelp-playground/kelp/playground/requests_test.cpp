/*
 * Checks how a playground session takes story names, variants and queued requests, without running
 * a window. A test describes its stories in a Declared, turns that into a session, and fills
 * s->requests by hand or lets the launch name queue an Open. One call of live::apply_requests then
 * works through the queue, and the test reads the outcome from the session, its record and the
 * staged state. Counters in testing::StatefulStory tell how often a state was built or left.
 */
#include "kelp/playground/requests.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kelp/playground/names.h"
#include "kelp/playground/testing/sessions.h"

namespace kelp::playground {
namespace {

using runtime::PlaygroundRequest;
using Kind = runtime::PlaygroundRequestKind;
using testing::Declared;
using testing::Model;

// The stories come out in the order Home, Cards/Stateful, Cards/Plain, which the error texts below
// rely on. The variant named 3 is also the third, so its name and its number lead to the same
// index, 2.
Declared with_variants() {
  Declared d{.scenes = {"Home"}};
  for (const char* v : {"Empty", "Full", "3"}) {
    d.spec.scene_variants.push_back({.scene = "Home", .name = v, .apply = [n = std::string(v)](StateRef s) {
                                       s.as<Model>().variant = n == "Empty" ? 0 : n == "Full" ? 1 : 2;
                                     }});
  }
  d.spec.stories.push_back({.name = "Cards/Stateful", .story = std::make_shared<testing::StatefulStory>(
                                                              std::vector<std::string>{"One", "Two"})});
  d.stories = {"Cards/Plain"};
  return d;
}

// Numbers count from 1 while the chosen index counts from 0: "+2" picks index 1. Names match in
// either case, and a story answers to the last part of its path. A rejected variant comes back in
// the message exactly as typed, which is why the empty one leaves two spaces.
TEST(OpenAt, NamesAndVariantsResolveOrExplain) {
  const struct {
    std::optional<std::string> story, variant;
    std::string error;        // empty: success
    std::uint64_t chosen = 0;  // the story's variant after success
  } cases[] = {
      {"Home", "1", "", 0},
      {"Home", "+2", "", 1},
      {"home", "full", "", 1},
      {"Home", "3", "", 2},
      {"Home", "0", "no variant 0 of Home; it has: Empty, Full, 3"},
      {"Home", "-1", "no variant -1 of Home; it has: Empty, Full, 3"},
      {"Home", "+0", "no variant +0 of Home; it has: Empty, Full, 3"},
      {"Home", "", "no variant  of Home; it has: Empty, Full, 3"},
      {"Stateful", "Two", "", 1},
      {"Plain", "1", "Cards/Plain has no variants"},
      {"Nowhere", std::nullopt, "no story Nowhere in the playground; it has: Home, Cards/Stateful, Cards/Plain"},
  };
  for (const auto& c : cases) {
    auto s = testing::session(with_variants());
    const auto result = live::open_at(*s, c.story, c.variant);
    const std::string label = c.story.value_or("") + " " + c.variant.value_or("-");
    if (c.error.empty()) {
      ASSERT_TRUE(result) << label << ": " << result.error();
      EXPECT_EQ(s->selected_variant[*live::find_story(*s, *c.story, s->order)], c.chosen) << label;
    } else {
      ASSERT_FALSE(result) << label;
      EXPECT_EQ(result.error(), c.error) << label;
    }
  }
}

TEST(OpenAt, ALaunchWithAnUnknownNameFails) {
  AppSide app{.initial_state = testing::model_state};
  PlaygroundSpec spec;
  spec.stories.push_back({.name = "Controls/Buttons/Primary", .story = std::make_shared<testing::StatefulStory>(std::vector<std::string>{})});
  const auto made = make_session(spec, app, {.playground = std::optional<std::string>("Missing")});
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), "no story Missing in the playground; it has: Controls/Buttons/Primary");
  const auto found = make_session(spec, app, {.playground = std::optional<std::string>("Primary")});
  // Two layers are checked: the outer one is false on an error, the inner one when the launch
  // asked for no playground.
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->requests, (std::vector<PlaygroundRequest>{{.kind = Kind::Open, .entry = "Primary"}}));
  EXPECT_FALSE(*make_session(spec, app, {})) << "a headless run without --playground has none";
}

TEST(ApplyRequests, OpenStagesAndCloseForgets) {
  auto s = testing::session(with_variants(), std::optional<std::string>("Home"), "Full");
  live::apply_requests(*s, StateRef::of(*s), 1.5);
  ASSERT_TRUE(s->is_open);
  ASSERT_TRUE(s->staged);
  const Model& staged = s->staged->state->ref().as<Model>();
  EXPECT_EQ(staged.scene, "Home");
  EXPECT_EQ(staged.variant, 1);
  EXPECT_EQ(s->record.state_override->type_id(), el::type_id_of<Model>());
  const std::uint32_t generation = s->stage_generation;

  // Typed here so that the Close further down has a filter to clear; choosing Full likewise gives
  // it a variant to reset from 1 to 0.
  s->record.filter.reset_text("x");
  s->requests = {{.kind = Kind::Restage}};
  live::apply_requests(*s, StateRef::of(*s), 2);
  EXPECT_EQ(s->stage_generation, generation + 1);

  s->requests = {{.kind = Kind::Close}};
  live::apply_requests(*s, StateRef::of(*s), 3);
  EXPECT_FALSE(s->is_open);
  EXPECT_FALSE(s->staged);
  EXPECT_FALSE(s->record.state_override);
  EXPECT_EQ(s->record.filter.text, "");
  EXPECT_EQ(s->selected_variant, (std::vector<std::uint64_t>(s->story_count(), 0)));
}

TEST(ApplyRequests, AStatefulStoryBuildsItsStateOnceUntilRestaged) {
  auto s = testing::session(with_variants(), std::optional<std::string>("Stateful"));
  live::apply_requests(*s, StateRef::of(*s), 0);
  const auto& story = static_cast<const testing::StatefulStory&>(*s->registered(s->selected)->story);
  EXPECT_EQ(story.made, 1);
  EXPECT_EQ(story.triggered, (std::vector<char32_t>{'r'}));
  s->requests = {{.kind = Kind::Select, .value = s->selected}};
  live::apply_requests(*s, StateRef::of(*s), 0);
  EXPECT_EQ(story.made, 1) << "selecting it again keeps its state";
  EXPECT_EQ(story.left, 1);
  // The count of 3 is the first build, one for the Restage and one for variant 1. Variant 9 lies
  // beyond One and Two, so it builds nothing and leaves index 1 chosen.
  s->requests = {{.kind = Kind::Restage}, {.kind = Kind::SetVariant, .value = 1}, {.kind = Kind::SetVariant, .value = 9}};
  live::apply_requests(*s, StateRef::of(*s), 0);
  EXPECT_EQ(story.made, 3);
  EXPECT_EQ(s->state_of(s->selected)->ref().as<Model>().variant, 1);
}

TEST(ApplyRequests, LoadedWidthsAreClampedAndRounded) {
  const struct {
    float sidebar, side, want_sidebar, want_side;
  } cases[] = {{600, 100, 520, 180}, {NAN, 0, 200, 264}, {200.5f, 300.4f, 201, 300}, {-3, INFINITY, 200, 264}};
  // No request is applied: the widths are taken while the session is made. 600 is clamped to 520
  // and 100 raised to 180, whereas NaN, 0, -3 and infinity give way to 200 and 264 instead of
  // being clamped.
  for (const auto& c : cases) {
    Declared d;
    d.spec.load_widths = [c] { return std::pair{c.sidebar, c.side}; };
    const auto s = testing::session(std::move(d));
    EXPECT_EQ(s->record.sidebar_width, c.want_sidebar) << c.sidebar;
    EXPECT_EQ(s->record.side_width, c.want_side) << c.side;
  }
}

TEST(ApplyRequests, CollapsingTheSelectedStorysGroupMovesTheCursorThere) {
  std::vector<std::vector<std::string>> saved;
  Declared d{.stories = {"A/B/x", "A/y"}};
  d.spec.save_groups = [&](const std::vector<std::string>& g) { saved.push_back(g); };
  auto s = testing::session(std::move(d), std::optional<std::string>("x"));
  live::apply_requests(*s, StateRef::of(*s), 0);
  // The cursor sits on A/B, a group inside A; collapsing A would hide it, so the cursor has to
  // move up to A.
  s->requests = {{.kind = Kind::SetCursorGroup, .entry = "A/B"}, {.kind = Kind::SetGroupCollapsed, .entry = "A", .value = 1}};
  live::apply_requests(*s, StateRef::of(*s), 0);
  EXPECT_EQ(s->cursor_group, "A");
  EXPECT_EQ(saved, (std::vector<std::vector<std::string>>{{"A"}}));
  s->record.filter.reset_text("y");
  s->requests = {{.kind = Kind::SetGroupCollapsed, .entry = "A", .value = 2}};
  live::apply_requests(*s, StateRef::of(*s), 0);
  EXPECT_EQ(s->collapsed, (std::vector<std::string>{"A"})) << "ignored while filtering";
}

}  // namespace
}  // namespace kelp::playground
