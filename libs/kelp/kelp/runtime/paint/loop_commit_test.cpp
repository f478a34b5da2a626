// Looping motions as the commits of a window start, continue, hold and end them, seen in
// the window's paint: a loop that starts in a frame shows its first pose in that frame's
// paint, a one-shot sequence that had faded out plays again from its start when it is
// declared again, and a sequence holds still (asking for no frames) under reduced motion
// and from a commit that resets motion.
#include <gtest/gtest.h>

#include <array>
#include <string_view>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp_motion/looping.h"
#include "kelp_motion/spring.h"

namespace kelp::runtime::paint {
namespace {

using testing::NoState;
using testing::Window;

bool declared = false;  // the element declares its loop
kelp_motion::LoopSpec spec;

// A 10 x 10 dot at (20, 20) that loops while `declared`, and beside it one like it
// that never loops.
el::El dot_view(el::StateRef) {
  el::El dot = el::El().key("dot").size(10, 10).background({0, 0, 0, 1});
  if (declared) dot = std::move(dot).loop(spec);
  return el::El::column().key("app").size(320, 200).padding(20).child(std::move(dot)).child(
      el::El().key("plain").size(10, 10).background({0, 0, 0, 1}));
}

// A frame whose whole time is the paint's own step, as a window host's frame is.
void painted_frame(Window& w, double step) { w.rt.frame(0.0, step); }

float drawn_x(const Window& w) { return w.road.tables().drawn_rect[w.index("dot")].x; }
float painted_opacity(const Window& w, std::string_view key = "dot") { return w.road.tables().states[w.index(key)].opacity; }
bool frames_asked(const Window& w) { return w.road.tables().effects.wakes.running; }
// What the loop adds to the opacity the dot paints at: its painted opacity over that of
// the dot beside it, which enters and leaves as it does but never loops.
float loop_factor(const Window& w) { return painted_opacity(w) / painted_opacity(w, "plain"); }

// A sweep eight of its widths to the right over two seconds, linear.
const kelp_motion::LoopSpec kSweep{.curve = kelp_motion::curve::Sweep{.to = {8, 0}}, .period = 2};

// A fade in over one second, played once.
constexpr std::array<kelp_motion::Keyframe, 2> kFadeIn{{{.time = 0, .a = 0}, {.time = 1, .a = 1}}};
const kelp_motion::LoopSpec kOnce{.curve = kelp_motion::curve::Sequence{.keyframes = kFadeIn}, .period = 1};

TEST(LoopCommit, ALoopStartedInAFrameShowsItsFirstPoseInThatFramesPaint) {
  declared = false;
  spec = kSweep;
  Window w(dot_view);
  painted_frame(w, 0.25);
  const float home = drawn_x(w);
  declared = true;
  w.commit_next_frame();
  painted_frame(w, 0.25);
  EXPECT_EQ(drawn_x(w), home) << "the loop starts where the paint first samples it";
  EXPECT_TRUE(frames_asked(w));
  painted_frame(w, 0.25);
  // An eighth of the way round, at the loop's intensity a quarter second into its rise.
  const float intensity = kelp_motion::spring::solve(0.18f, 0.0f, 0.0f, 0.0f, 1.0f, 0.25f).value;
  EXPECT_NEAR(drawn_x(w), home + 8 * 10 * 0.125f * intensity, 0.01f);
}

TEST(LoopCommit, ASequenceThatFadedOutPlaysAgainFromItsStartWhenDeclaredAgain) {
  declared = true;
  spec = kOnce;
  Window w(dot_view);
  painted_frame(w, 0.25);
  for (int i = 0; i < 6; ++i) painted_frame(w, 0.25);
  ASSERT_FLOAT_EQ(painted_opacity(w), 1.0f) << "played to its end";
  // No longer declared: it holds its last pose while its intensity fades.
  declared = false;
  w.commit_next_frame();
  painted_frame(w, 0.25);
  EXPECT_FLOAT_EQ(painted_opacity(w), 1.0f);
  EXPECT_FALSE(frames_asked(w)) << "a sequence held still asks for no frames";
  painted_frame(w, 0.25);
  declared = true;
  w.commit_next_frame();
  painted_frame(w, 0.25);
  EXPECT_FLOAT_EQ(painted_opacity(w), 0.0f) << "it starts over";
  painted_frame(w, 0.25);
  EXPECT_NEAR(painted_opacity(w), 0.25f, 1e-4f);
  EXPECT_TRUE(frames_asked(w));
}

TEST(LoopCommit, ASequenceHoldsStillUnderReducedMotionAndFromACommitThatResets) {
  struct Case {
    const char* name;
    bool reduced;  // motion is reduced from the start; else a commit resets it
  };
  for (const Case& c : {Case{"reduced motion", true}, Case{"a resetting commit", false}}) {
    SCOPED_TRACE(c.name);
    declared = true;
    spec = kOnce;
    Window w(dot_view);
    w.rt.reduced_motion = c.reduced;
    painted_frame(w, 0.25);
    painted_frame(w, 0.25);
    if (!c.reduced) {
      ASSERT_TRUE(frames_asked(w)) << "the sequence plays";
      ASSERT_NEAR(loop_factor(w), 0.25f, 1e-5f) << "a quarter of the way";
      w.rt.tick = [](el::StateRef, Tx& tx, double) {
        tx.reset = true;
        tx.request_commit();
        return false;
      };
      painted_frame(w, 0.25);
      w.rt.tick = {};
    }
    // It holds its last pose, and every later frame draws it there without the loop
    // asking for more (a resetting commit lets the node enter again on its own).
    EXPECT_NEAR(loop_factor(w), 1.0f, 1e-5f);
    if (c.reduced) {
      EXPECT_FALSE(frames_asked(w));
    }
    painted_frame(w, 0.25);
    EXPECT_NEAR(loop_factor(w), 1.0f, 1e-5f);
    if (c.reduced) {
      EXPECT_FALSE(frames_asked(w));
    }
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
