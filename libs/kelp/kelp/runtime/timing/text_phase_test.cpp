// The time a frame spends laying out text is its "text" phase: counted in the frame's
// table while an interaction's timing is open and in the budget's table while a commit
// budget is set, and not measured at all while neither collects.
#include "kelp/runtime/timing/text_phase.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/timing/phase_timer.h"

namespace kelp::runtime::timing {
namespace {

std::string words = "First words";

el::El label(el::StateRef) {
  return el::El::column().key("app").child(el::El::text(words).key("label").color({0, 0, 0, 1}));
}

// Sets the thread's switches for the test and puts them back after it.
struct Switches {
  ThreadTiming saved = thread_timing();
  Switches(bool frame_timing, bool budget) {
    thread_timing() = ThreadTiming{.frame_timing_on = frame_timing, .commit_budget_on = budget};
  }
  ~Switches() { thread_timing() = saved; }
};

double text_ms(const PhaseTable& table) { return table[static_cast<std::size_t>(Phase::Text)]; }

TEST(TextPhase, TextLaidOutInAFrameCountsInTheTablesThatCollect) {
  struct Case {
    const char* name;
    bool frame_timing, budget;
  };
  for (const Case c : {Case{"neither", false, false}, Case{"an interaction's timing", true, false},
                       Case{"a commit budget", false, true}, Case{"both", true, true}}) {
    SCOPED_TRACE(c.name);
    words = "First words";
    paint::testing::Window w(label);
    w.frame(0.25);
    const Switches on(c.frame_timing, c.budget);
    words = std::string("Other words, ") + c.name;  // a text no layout has seen
    w.commit_next_frame();
    w.frame(1.0 / 60);
    EXPECT_EQ(text_ms(frame_phase_ms()) > 0, c.frame_timing);
    EXPECT_EQ(text_ms(perf_phase_ms()) > 0, c.budget);
    EXPECT_EQ(static_cast<bool>(w.rt.text_cx->text_phase), c.frame_timing || c.budget);
  }
}

// Once timing ends, the next frame's layouts read no clock for the phase.
TEST(TextPhase, TheTimerGoesWhenTimingEnds) {
  words = "First words";
  paint::testing::Window w(label);
  {
    const Switches on(true, false);
    w.frame(0.25);
    ASSERT_TRUE(w.rt.text_cx->text_phase);
  }
  const Switches off(false, false);
  words = "Words once timing ended";
  w.commit_next_frame();
  w.frame(1.0 / 60);
  EXPECT_FALSE(w.rt.text_cx->text_phase);
  EXPECT_EQ(text_ms(frame_phase_ms()), 0.0);
}

}  // namespace
}  // namespace kelp::runtime::timing
