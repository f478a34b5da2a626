// A box whose opacity is a paint track bound to a live value that moves over one
// second. A commit in the middle of that move keeps the track playing where it was
// when the box declares the same track again; a commit that resets motion plays the
// move again from its beginning; a track bound to another source takes that
// source's value instead of the old track's run.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "kelp/el/binding.h"
#include "kelp/el/el.h"
#include "kelp/runtime/live/live_cell.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

using testing::Window;

using Cell = live::Live<live::Lanes>;
using Source = std::shared_ptr<const live::BindingSource>;

Source bound_source;  // what the box's opacity track reads in the next commit

el::El fading_box(el::StateRef) {
  el::Binding track{.source = bound_source, .kind = el::BoundProperty::opacity};
  return el::El::column()
      .key("app")
      .size(320, 200)
      .align_items(el::item_align::start)
      .child(el::El().key("box").size(60, 20).background({1, 1, 1, 1}).set_binding(std::move(track)));
}

// The alpha of the painted box 60 pixels wide.
std::optional<float> box_alpha(const Window& w) {
  for (const draw::Instance& in : w.of_kind(draw::InstanceKind::Rect)) {
    if (in.rect.z == 60) return in.fill.w;
  }
  return std::nullopt;
}

float shown_alpha(const Window& w) {
  const std::optional<float> alpha = box_alpha(w);
  EXPECT_TRUE(alpha.has_value()) << "the box is drawn";
  return alpha.value_or(-1.0f);
}

live::Lanes lanes(float v) { return {v, 0, 0, 0}; }

TEST(TracksAcrossCommit, ATrackDeclaredAgainPlaysOnAResetPlaysItAgainAnotherSourceTakesOver) {
  struct Case {
    const char* name;
    bool reset;          // the commit resets motion
    bool other_source;   // the commit binds the opacity to another source
    float next_low, next_high;  // the alpha drawn 0.25 s after the commit lies between
    float later_alpha;          // drawn 0.5 s after the commit
  };
  // The move runs from 0.2 to 1 over one second and is half way (0.6) at the commit.
  // A reset also plays the box's entry again, which still dims it a little at 0.25 s.
  const std::vector<Case> cases{
      {"the same track plays on", false, false, 0.799f, 0.801f, 1.0f},
      {"a reset plays the move again from its start", true, false, 0.2f, 0.4001f, 0.6f},
      {"another source's value is shown", false, true, 0.349f, 0.351f, 0.35f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto cell = std::make_shared<Cell>();
    const auto other = std::make_shared<Cell>();
    cell->set(lanes(0.2f));
    other->set(lanes(0.35f));
    const Source moving =
        std::make_shared<live::BindingSource>(live::BindingSource{.cell = cell, .timed = true, .duration = 1.0f});
    const Source settled = std::make_shared<live::BindingSource>(live::BindingSource{.cell = other});
    bound_source = moving;
    Window w(fading_box);
    w.frame(0);
    cell->set(lanes(1.0f));
    w.frame(0);  // the move starts
    EXPECT_NEAR(shown_alpha(w), 0.2f, 1e-3f);
    w.frame(0.25);
    w.frame(0.25);
    ASSERT_NEAR(shown_alpha(w), 0.6f, 1e-3f) << "half way before the commit";

    if (c.other_source) bound_source = settled;
    const std::uint64_t commits = w.rt.commit_generation;
    w.rt.tick = [reset = c.reset, due = true](el::StateRef, runtime::Tx& tx, double) mutable {
      if (!std::exchange(due, false)) return false;
      tx.request_commit();
      tx.reset = reset;
      return false;
    };
    w.frame(0);
    ASSERT_GT(w.rt.commit_generation, commits) << "the frame committed";
    w.frame(0.25);
    const float next = shown_alpha(w);
    EXPECT_GE(next, c.next_low);
    EXPECT_LE(next, c.next_high);
    w.frame(0.25);
    EXPECT_NEAR(shown_alpha(w), c.later_alpha, 1e-3f);
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
