/*
 * Drives run() over synthetic recordings and compares what it returns with exact lists of
 * findings. Table functions return Cases; the build lambda of a Case draws boxes, opacities, texts
 * and clicks into a fresh Synthetic, and CheckPass hands the resulting recording to run(). The
 * expected details carry measured numbers, so a change of wording or rounding in a finding fails
 * here as well as a change of judgement. Several cases come in pairs on either side of a limit,
 * and there an empty want matters as much as a filled one. The second frame given to still() is
 * exclusive: still(t, 0, 21, ...) leaves frame 20 as the last one drawn.
 */
#include "kelp/motion_gate/check/run.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "kelp/motion_gate/testing/synthetic.h"

namespace kelp::motion_gate {

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the namespace of Finding
// and not in the unnamed one below. It makes a failed comparison of two lists readable.
void PrintTo(const Finding& f, std::ostream* os) {
  *os << "{" << f.kind << " | " << f.subject << " | @" << f.frame << " | " << f.detail << "}";
}

namespace check {
namespace {

using testing::Synthetic;

// Boxes are x, y, width, height, which is why the details below read "120×40 at (20,700)".
constexpr Box kToast{20, 700, 120, 40};
constexpr Box kCard{20, 100, 120, 40};

// Values from `from` to `to` in equal steps, both ends included.
std::vector<float> ramp(float from, float to, int steps) {
  // The result has steps + 1 values: ramp(1.0f, 0.4f, 10) gives 11, from 1.0 down to 0.4 in steps
  // of 0.06. Callers must count that extra frame when they work out where a fade ends. steps must
  // be at least 1, as 0 would divide zero by zero.
  std::vector<float> v;
  for (int i = 0; i <= steps; ++i) v.push_back(from + (to - from) * static_cast<float>(i) / static_cast<float>(steps));
  return v;
}

// Takes a by value, so the caller's vector stays as it was and the copy can be extended and
// returned.
std::vector<float> concat(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The parentheses pick the count-and-value constructor; braces would ask for a list of two
// numbers. n must not be negative, because the cast would turn it into a huge size.
std::vector<float> repeat(float v, int n) { return std::vector<float>(static_cast<std::size_t>(n), v); }

// One row of a table. want is the complete result in order, so an empty want asserts that the
// recording gives no finding at all.
struct Case {
  std::string name;
  // Length of the recording passed to Synthetic. The builders repeat this number in root() and in
  // their last still() range, so change them together; an element that stops earlier has
  // unmounted.
  std::uint64_t frames;
  std::function<void(Synthetic&)> build;
  std::vector<Finding> want;
};

// An element that is there for the whole run: it mounts at the first frame, which counts
// as warm-up, and never unmounts.
std::size_t root(Synthetic& r, std::uint64_t frames) {
  // The index returned here is what callers pass as the parent of further tracks, so root() has to
  // run before its children are made.
  const std::size_t app = r.track("/app");
  r.still(app, 0, frames, {0, 0, 800, 800});
  return app;
}

// Covers elements that appear and disappear: abrupt mounts and unmounts, interrupted fades, short
// absences and lost identity.
std::vector<Case> mount_cases() {
  return {
      {"a toast mounting at full opacity pops in", 40,
       [](Synthetic& r) { r.still(r.track("/app/toast", root(r, 40)), 10, 40, kToast); },
       {{"pop-in", "app/toast", 10, "mounted at opacity 1.00, 120×40 at (20,700) with no transition"}}},
      {"a toast placed 30 pt lower the frame after it mounts appears, then jumps", 40,
       [](Synthetic& r) {
         // One frame at y 700 and the rest at 730 make a step of 30 pt right after the mount. Both
         // frames are reported, 10 for the mount and 11 for the step, under the same kind.
         const std::size_t t = r.track("/app/toast", root(r, 40));
         r.put(t, 10, kToast);
         r.still(t, 11, 40, {20, 730, 120, 40});
       },
       {{"appear-then-jump", "app/toast", 10,
         "mounted at opacity 1.00, 120×40 at (20,700) with no transition, then moved 30 pt"},
        {"appear-then-jump", "app/toast", 11, "y 700.0 → 730.0 (+30.0 pt) in one frame"}}},
      {"a toast that grows in as it mounts is not reported", 40,
       [](Synthetic& r) {
         // Axis 2 is the width. It runs 100, 105, 110, 115 over frames 10–13 and reaches the full
         // 120 at frame 14, so the mount comes with a transition although the opacity is 1 from
         // the start.
         const std::size_t t = r.track("/app/toast", root(r, 40));
         r.along(t, 10, 2, {100, 105, 110, 115}, kToast);
         r.still(t, 14, 40, kToast);
       },
       {}},
      {"an element of 10 pt² never pops in or out", 40,
       [](Synthetic& r) { r.still(r.track("/app/line", root(r, 40)), 10, 20, {0, 10, 10, 1}); }, {}},
      {"an element removed at opacity 1 pops out", 40,
       [](Synthetic& r) { r.still(r.track("/app/toast", root(r, 40)), 0, 21, kToast); },
       {{"pop-out", "app/toast", 21, "unmounted at opacity 1.00, 120×40 at (20,700)"}}},
      {"an element removed while its parent fades pops out inside a moving container", 40,
       [](Synthetic& r) {
         // The panel fades through 0.9, 0.8 and 0.7 on frames 18–20, and the toast is last drawn
         // on frame 20. The finding still quotes the toast's own opacity of 1.00, not one
         // multiplied by the panel's, and the panel's fade shows up as the "moving container"
         // note.
         const std::size_t panel = r.track("/app/panel", root(r, 40));
         r.still(panel, 0, 18, {0, 600, 800, 200});
         r.fade(panel, 18, {0.9f, 0.8f, 0.7f}, {0, 600, 800, 200});
         r.still(panel, 21, 40, {0, 600, 800, 200}, 0.7f);
         r.still(r.track("/app/panel/toast", panel), 0, 21, kToast);
       },
       {{"pop-out", "panel/toast", 21, "unmounted at opacity 1.00, 120×40 at (20,700) inside a moving container"}}},
      {"an element removed part way through its fade is a cut exit", 40,
       [](Synthetic& r) {
         // The 11 values of the ramp fill frames 10–20, so the element is gone from frame 21 with
         // 0.40 as its last opacity.
         const std::size_t t = r.track("/app/toast", root(r, 40));
         r.still(t, 0, 10, kToast);
         r.fade(t, 10, ramp(1.0f, 0.4f, 10), kToast);
       },
       {{"cut-exit", "app/toast", 21, "unmounted at opacity 0.40 before its fade reached 0"}}},
      {"an element removed at opacity 0.04 faded out", 40,
       [](Synthetic& r) {
         // Same shape as the cut exit, but the 13 values end at 0.04 on frame 22. That is close
         // enough to 0 to count as a finished fade, so nothing is expected.
         const std::size_t t = r.track("/app/toast", root(r, 40));
         r.still(t, 0, 10, kToast);
         r.fade(t, 10, ramp(1.0f, 0.04f, 12), kToast);
       },
       {}},
      {"a row gone for three frames and back at its place flickers", 80,
       [](Synthetic& r) {
         // Frames 50, 51 and 52 have no sample, which gives the "3 frames later". The
         // disappearance becomes a flicker in place of a pop-out, while the return at 53 is still
         // a pop-in of its own.
         const std::size_t t = r.track("/app/row", root(r, 80));
         r.still(t, 0, 50, kCard);
         r.still(t, 53, 80, kCard);
       },
       {{"flicker", "app/row", 50, "vanished at opacity 1.00 and came back 3 frames later at the same place"},
        {"pop-in", "app/row", 53, "mounted at opacity 1.00, 120×40 at (20,100) with no transition"}}},
      {"a row back after thirteen frames popped out", 80,
       [](Synthetic& r) {
         // Here frames 50–62 are empty, 13 in all. That gap is too long for a flicker, so the same
         // disappearance is now a plain pop-out.
         const std::size_t t = r.track("/app/row", root(r, 80));
         r.still(t, 0, 50, kCard);
         r.still(t, 63, 80, kCard);
       },
       {{"pop-out", "app/row", 50, "unmounted at opacity 1.00, 120×40 at (20,100)"},
        {"pop-in", "app/row", 63, "mounted at opacity 1.00, 120×40 at (20,100) with no transition"}}},
      {"a row rebuilt without its key pops in as the one that vanished", 60,
       [](Synthetic& r) {
         // Row a is last drawn on frame 29 and b first on frame 30, with the same text and size
         // but 30 pt lower. The shared text is what ties the two together in the expected detail.
         // The pop-in is listed before the pop-out of the same frame, although a's track is made
         // first.
         const std::size_t app = root(r, 60);
         const std::size_t a = r.track("/app/list/a", app), b = r.track("/app/list/b", app);
         r.still(a, 0, 30, {0, 100, 200, 30});
         r.text(a, 0, "Alpha report");
         r.still(b, 30, 60, {0, 130, 200, 30});
         r.text(b, 30, "Alpha report");
       },
       {{"pop-in", "list/b", 30,
         "mounted at opacity 1.00, 200×30 at (0,130) with no transition; replaces list/a which vanished from "
         "(0,100) this frame (identity lost)"},
        {"pop-out", "list/a", 30, "unmounted at opacity 1.00, 200×30 at (0,100)"}}},
  };
}

// Covers single-frame steps in position and size, and the circumstances that excuse them: the
// parent, a click, growing text or a faint element.
std::vector<Case> edge_cases() {
  return {
      {"a card stepping 40 pt in one frame between still frames jumps", 40,
       [](Synthetic& r) {
         // The box holds still on both sides of the step at frame 22, so the 40 pt stand alone and
         // cannot be taken for part of a slide.
         const std::size_t t = r.track("/app/card", root(r, 40));
         r.still(t, 0, 22, kCard);
         r.still(t, 22, 40, {20, 140, 120, 40});
       },
       {{"jump", "app/card", 22, "y 100.0 → 140.0 (+40.0 pt) in one frame"}}},
      {"a card that steps with its parent is left to the parent", 40,
       [](Synthetic& r) {
         // Panel and card both go down 40 pt at frame 22, so the card keeps its place within the
         // panel. One cause gives one finding, on the outermost element that moved.
         const std::size_t panel = r.track("/app/panel", root(r, 40));
         r.still(panel, 0, 22, {0, 0, 400, 400});
         r.still(panel, 22, 40, {0, 40, 400, 400});
         const std::size_t t = r.track("/app/panel/card", panel);
         r.still(t, 0, 22, kCard);
         r.still(t, 22, 40, {20, 140, 120, 40});
       },
       {{"jump", "app/panel", 22, "y 0.0 → 40.0 (+40.0 pt) in one frame"}}},
      {"a width step is not excused by the parent's", 40,
       [](Synthetic& r) {
         // The counterpart to the case above: both widths grow by 40 pt at the same frame, yet
         // both are reported. A parent's shift carries its children along, but its growth does not
         // explain a child's.
         const std::size_t panel = r.track("/app/panel", root(r, 40));
         r.still(panel, 0, 22, {0, 0, 400, 400});
         r.still(panel, 22, 40, {0, 0, 440, 400});
         const std::size_t t = r.track("/app/panel/card", panel);
         r.still(t, 0, 22, kCard);
         r.still(t, 22, 40, {20, 100, 160, 40});
       },
       {{"jump", "app/panel", 22, "w 400.0 → 440.0 (+40.0 pt) in one frame"},
        {"jump", "panel/card", 22, "w 120.0 → 160.0 (+40.0 pt) in one frame"}}},
      {"steps of +3 then +16 pt a frame jerk", 40,
       [](Synthetic& r) {
         // Frames 0–19 rest at 100, then 103 at frame 20 and 119 at frame 21 give steps of +3 and
         // +16. The speeds assume 60 frames a second: 3 × 60 = 180 and 16 × 60 = 960. The 18
         // closing values bring the series to 40, one per frame.
         r.along(r.track("/app/card", root(r, 40)), 0, 1, concat(concat(repeat(100, 20), {103, 119}), repeat(119, 18)),
                 kCard);
       },
       {{"jerk", "app/card", 21, "y step +3.0 → +16.0 pt/frame (180 → 960 pt/s)"}}},
      {"a label pushed down by an accordion opened on a click does not jump", 40,
       [](Synthetic& r) {
         // The accordion's lower edge goes from 50 to 130 and the label from 60 to 140, so the gap
         // of 10 pt is kept. With the click one frame earlier the label's 80 pt are explained by
         // the accordion; the accordion's own growth is reported even so.
         const std::size_t app = root(r, 40);
         const std::size_t acc = r.track("/app/accordion", app), label = r.track("/app/label", app);
         r.still(acc, 0, 20, {0, 0, 300, 50});
         r.still(acc, 20, 40, {0, 0, 300, 130});
         r.still(label, 0, 20, {0, 60, 300, 20});
         r.still(label, 20, 40, {0, 140, 300, 20});
         r.kick(19);
       },
       {{"jump", "app/accordion", 20, "h 50.0 → 130.0 (+80.0 pt) in one frame"}}},
      {"a message whose text grows from Hel to Hello moves without a jump", 40,
       [](Synthetic& r) {
         // Top and height change by 20 pt in opposite directions, so the lower edge stays at 120.
         // The text grows on the same frame, and the old text is a prefix of the new one, as when
         // a message is being streamed.
         const std::size_t t = r.track("/app/message", root(r, 40));
         r.still(t, 0, 20, {0, 100, 300, 20});
         r.still(t, 20, 40, {0, 80, 300, 40});
         r.text(t, 0, "Hel");
         r.text(t, 20, "Hello");
       },
       {}},
      {"a list's content jumping 48 pt with the rows it carries is an offset jump", 40,
       [](Synthetic& r) {
         // The content is 2000 pt tall inside a list of 600, so its visible part is set by hand to
         // the list's box. Content and rows all step by -48 at frame 20; the five rows are counted
         // in the content's finding and get none of their own.
         const std::size_t list = r.track("/app/list", root(r, 40));
         r.still(list, 0, 40, {0, 0, 300, 600});
         const std::size_t content = r.track("/app/list/content", list);
         for (std::uint64_t f = 0; f < 40; ++f) r.put(content, f, {0, f < 20 ? 0.0f : -48.0f, 300, 2000}).vis = {0, 0, 300, 600};
         for (int k = 0; k < 5; ++k) {
           const std::size_t row = r.track("/app/list/content/r" + std::to_string(k), content);
           const float y = 100.0f + 60.0f * static_cast<float>(k);
           r.still(row, 0, 20, {0, y, 300, 50});
           r.still(row, 20, 40, {0, y - 48, 300, 50});
         }
       },
       {{"offset-jump", "list/content", 20, "y 0.0 → -48.0 (-48.0 pt) in one frame, carrying 5 elements"}}},
      {"a fading row at opacity 0.2 that jumps is too faint to judge", 40,
       [](Synthetic& r) {
         // The step is the same 40 pt that is a jump at full opacity. The opacity holds at 0.2
         // throughout, so the faintness alone keeps it silent.
         const std::size_t t = r.track("/app/row", root(r, 40));
         r.still(t, 0, 22, kCard, 0.2f);
         r.still(t, 22, 40, {20, 140, 120, 40}, 0.2f);
       },
       {}},
  };
}

// x positions of a panel sliding 0 → 300 that passes its rest by 12 pt.
std::vector<float> overshooting_slide() {
  // The series is 10 + 14 + 16 = 40 values. Movement starts at frame 10, peaks at 312 on frame 21
  // and takes its last step, 303 to 300, on frame 24, hence "frames 10–24". The excess of 12 pt is
  // 4% of the 300 travelled.
  return concat(concat(repeat(0, 10), {10, 30, 60, 100, 150, 200, 240, 270, 290, 300, 308, 312, 308, 303}),
                repeat(300, 16));
}

// Covers the course of a movement over many frames. Each series lists one value per frame, and its
// three parts must add up to the length of the run.
std::vector<Case> shape_cases() {
  return {
      {"a slide that passes its rest by 12 pt overshoots", 40,
       [](Synthetic& r) { r.along(r.track("/app/panel", root(r, 40)), 0, 0, overshooting_slide(), {0, 100, 100, 50}); },
       {{"overshoot", "app/panel", 10, "x 0.0 → 300.0 passes its rest by 12.0 pt (4%) over frames 10–24"}}},
      {"a spring that overshoots by 0.8 pt is not reported", 40,
       [](Synthetic& r) {
         // The peak is 300.8 at frame 20, an excess of 0.8 pt that is below what counts as an
         // overshoot.
         r.along(r.track("/app/panel", root(r, 40)), 0, 0,
                 concat(concat(repeat(0, 10), {10, 30, 60, 100, 150, 200, 240, 270, 290, 300, 300.8f, 300.4f}),
                        repeat(300, 18)),
                 {0, 100, 100, 50});
       },
       {}},
      {"a button that shakes 10, 14, 8, 13, 10 jiggles", 40,
       [](Synthetic& r) {
         // The steps at frames 20–23 are +4, -6, +5 and -3, which change sign three times within
         // the range 8 to 14, hence "3× over 6.0 pt". The change from -6 to +5 is also a jerk at
         // frame 22, so one shake yields two findings.
         r.along(r.track("/app/button", root(r, 40)), 0, 0, concat(concat(repeat(10, 20), {14, 8, 13, 10}), repeat(10, 16)),
                 {10, 100, 80, 30});
       },
       {{"jiggle", "app/button", 20, "x reverses 3× over 6.0 pt (10.0 → 10.0) over frames 20–23"},
        {"jerk", "app/button", 22, "x step -6.0 → +5.0 pt/frame (-360 → 300 pt/s)"}}},
      {"a card that backs off 3 pt before travelling 100 pt reverses", 40,
       [](Synthetic& r) {
         // The card goes from 100 to 97 by frame 11 before it heads for 200, which it reaches at
         // frame 19. The 3 pt are measured from the start value to the lowest point.
         r.along(r.track("/app/card", root(r, 40)), 0, 0,
                 concat(concat(repeat(100, 10), {99, 97, 102, 112, 132, 162, 182, 192, 197, 200}), repeat(200, 20)),
                 kCard);
       },
       {{"reversal", "app/card", 10, "x 100.0 → 200.0 heads 3.0 pt the wrong way first over frames 10–19"}}},
      {"a badge that bumps out 6 pt and comes back reverses", 40,
       [](Synthetic& r) {
         // Start and end are both 50, so there is no travel to compare with; the finding reports
         // the 6 pt excursion that peaks at frame 12.
         r.along(r.track("/app/badge", root(r, 40)), 0, 1, concat(concat(repeat(50, 10), {52, 54, 56, 54, 52, 50}), repeat(50, 24)),
                 {300, 50, 20, 20});
       },
       {{"reversal", "app/badge", 10, "y goes 6.0 pt out from 50.0 and back over frames 10–15"}}},
      {"the same bump with a click in the middle of it is not reported", 40,
       [](Synthetic& r) {
         r.along(r.track("/app/badge", root(r, 40)), 0, 1, concat(concat(repeat(50, 10), {52, 54, 56, 54, 52, 50}), repeat(50, 24)),
                 {300, 50, 20, 20});
         // Frame 12 is the peak of the bump. A click there accounts for the change of direction.
         r.kick(12);
       },
       {}},
  };
}

// Covers sudden changes of opacity and text in elements whose box stays put.
std::vector<Case> opacity_and_text_cases() {
  return {
      {"a button dipping to 0.5 for two frames flickers without fade snaps", 60,
       [](Synthetic& r) {
         // The dip covers frames 30 and 31, and frame 32 is back at 1. The two steps are folded
         // into one flicker, so no fade snaps are expected beside it. The reported range opens 16
         // frames before the dip: 30 - 16 = 14.
         const std::size_t t = r.track("/app/button", root(r, 60));
         r.still(t, 0, 30, kCard);
         r.still(t, 30, 32, kCard, 0.5f);
         r.still(t, 32, 60, kCard);
       },
       {{"flicker", "app/button", 30, "opacity 1.00 → 0.50 → 1.00 over frames 14–32"}}},
      {"the same dip held 25 frames is two fade snaps", 120,
       [](Synthetic& r) {
         // Frames 30–54 are dimmed, 25 in all. That is too long for one flicker, so each step is
         // judged by itself.
         const std::size_t t = r.track("/app/button", root(r, 120));
         r.still(t, 0, 30, kCard);
         r.still(t, 30, 55, kCard, 0.5f);
         r.still(t, 55, 120, kCard);
       },
       {{"fade-snap", "app/button", 30, "opacity 1.00 → 0.50 in one frame"},
        {"fade-snap", "app/button", 55, "opacity 0.50 → 1.00 in one frame"}}},
      {"a dip to 0.75 is not reported", 60,
       [](Synthetic& r) {
         // Same timing as the flicker case with a step of 0.25, which is too small for a flicker
         // and for a fade snap.
         const std::size_t t = r.track("/app/button", root(r, 60));
         r.still(t, 0, 30, kCard);
         r.still(t, 30, 32, kCard, 0.75f);
         r.still(t, 32, 60, kCard);
       },
       {}},
      {"a dip with two clicks inside it is no flicker, though its steps still snap", 60,
       [](Synthetic& r) {
         // The clicks fall on the very frames of the two steps, 30 and 32. They make the dip count
         // as two answered inputs and not one flicker, but they do not excuse the abruptness of
         // each step.
         const std::size_t t = r.track("/app/button", root(r, 60));
         r.still(t, 0, 30, kCard);
         r.still(t, 30, 32, kCard, 0.5f);
         r.still(t, 32, 60, kCard);
         r.kick(30);
         r.kick(32);
       },
       {{"fade-snap", "app/button", 30, "opacity 1.00 → 0.50 in one frame"},
        {"fade-snap", "app/button", 32, "opacity 0.50 → 1.00 in one frame"}}},
      {"a label going from Loading to Saved at opacity 1 swaps its text", 40,
       [](Synthetic& r) {
         // Box and opacity never change, so the text is the sole difference between frames 19 and
         // 20.
         const std::size_t t = r.track("/app/status", root(r, 40));
         r.still(t, 0, 40, kCard);
         r.text(t, 0, "Loading");
         r.text(t, 20, "Saved");
       },
       {{"text-swap", "app/status", 20, "\"Loading\" → \"Saved\" in one frame"}}},
      {"a counter ticking from 9 to 10 is no swap", 40,
       [](Synthetic& r) {
         // The two texts differ in their number alone, which separates a running count from a
         // swap.
         const std::size_t t = r.track("/app/count", root(r, 40));
         r.still(t, 0, 40, kCard);
         r.text(t, 0, "9 items");
         r.text(t, 20, "10 items");
       },
       {}},
      {"an element going from opacity 0 to 1 in one frame fade snaps", 40,
       [](Synthetic& r) {
         // The banner is recorded from frame 0 at opacity 0, so frame 20 is a change of opacity
         // and not a mount. That is why a fade snap is expected and not a pop-in.
         const std::size_t t = r.track("/app/banner", root(r, 40));
         r.still(t, 0, 20, {0, 0, 200, 40}, 0);
         r.still(t, 20, 40, {0, 0, 200, 40});
       },
       {{"fade-snap", "app/banner", 20, "opacity 0.00 → 1.00 in one frame"}}},
  };
}

// Covers what happens after a load or a click: late movement, motion that does not stop and motion
// that keeps restarting.
std::vector<Case> settling_cases() {
  return {
      {"a row sliding 24 pt after the list loaded moves on load", 60,
       [](Synthetic& r) {
         // The rows mount on the load frame itself and so give no pop-ins. Only k = 2 moves, from
         // 100 + 2 × 50 = 200 to 224 at frame 34, and its label moves with it without a finding.
         // The same step counts twice for the row, as a jump and as motion after the load.
         const std::size_t app = root(r, 60);
         r.rec().load_frames = {30};
         for (int k = 0; k < 3; ++k) {
           const std::size_t row = r.track("/app/list/r" + std::to_string(k), app);
           const std::size_t label = r.track("/app/list/r" + std::to_string(k) + "/label", row);
           const float y = 100.0f + 50.0f * static_cast<float>(k);
           const float moved = k == 2 ? 24.0f : 0.0f;
           r.still(row, 30, 34, {0, y, 300, 40});
           r.still(row, 34, 60, {0, y + moved, 300, 40});
           r.still(label, 30, 34, {10, y + 10, 200, 20});
           r.still(label, 34, 60, {10, y + 10 + moved, 200, 20});
         }
       },
       {{"jump", "list/r2", 34, "y 200.0 → 224.0 (+24.0 pt) in one frame"},
        {"load-motion", "list/r2", 34, "loaded at frame 30, then moved 24.0 pt by frame 34"}}},
      {"a bar still moving in the last half second, a second after the last click, never settles", 180,
       [](Synthetic& r) {
         // The bar moves 1 pt on each frame to the end. At 60 frames a second the click is at 1 s
         // and the last half second starts at frame 150, which is the frame reported.
         std::vector<float> xs;
         for (int f = 0; f < 180; ++f) xs.push_back(static_cast<float>(f));
         r.along(r.track("/app/bar", root(r, 180)), 0, 0, xs, {0, 300, 20, 20});
         r.kick(60);
       },
       {{"never-settles", "app/bar", 150, "still moving 1.00 pt/frame in the last 0.5 s"}}},
      {"the same bar with its last click at 2.4 s is not reported", 180,
       [](Synthetic& r) {
         std::vector<float> xs;
         for (int f = 0; f < 180; ++f) xs.push_back(static_cast<float>(f));
         r.along(r.track("/app/bar", root(r, 180)), 0, 0, xs, {0, 300, 20, 20});
         // 144 / 60 = 2.4 s, just 6 frames before the last half second starts, so the motion may
         // still be the answer to this click.
         r.kick(144);
       },
       {}},
      {"a progress bar advancing in four kicks as data arrives moves in stops and starts", 120,
       [](Synthetic& r) {
         std::vector<float> xs = repeat(0, 10);
         // Each round adds 12 values: up 2, up 4, then 10 at rest. All the xs.back() calls read
         // the old end, because concat() works on a copy and xs is assigned last. The bar
         // therefore sets off at frames 10, 22, 34 and 46, the frames kicked below; the first is
         // the start and the other three are the restarts in the detail.
         for (int k = 0; k < 4; ++k) xs = concat(concat(xs, {xs.back() + 2, xs.back() + 4}), repeat(xs.back() + 4, 10));
         xs = concat(xs, repeat(xs.back(), 120 - static_cast<int>(xs.size())));
         r.along(r.track("/app/progress", root(r, 120)), 0, 0, xs, {0, 300, 20, 8});
         for (const std::uint64_t f : {10, 22, 34, 46}) r.kick(f, "event: data");
       },
       {{"stop-start", "app/progress", 22, "x rests and sets off again 3 times in 2 s"}}},
      {"the same bar resting 40 frames between its kicks is not reported", 240,
       [](Synthetic& r) {
         std::vector<float> xs = repeat(0, 10);
         // The rounds are now 42 values long, so the bar sets off at frames 10, 52, 94 and 136.
         // With rests this long they read as separate movements.
         for (int k = 0; k < 4; ++k) xs = concat(concat(xs, {xs.back() + 2, xs.back() + 4}), repeat(xs.back() + 4, 40));
         xs = concat(xs, repeat(xs.back(), 240 - static_cast<int>(xs.size())));
         r.along(r.track("/app/progress", root(r, 240)), 0, 0, xs, {0, 300, 20, 8});
       },
       {}},
  };
}

// A chat list pinned to its end whose content grows 35 pt at frame 60.
void growing_chat(Synthetic& r) {
  // The content starts at -400, so with height 1000 its end lies at 600, exactly the lower edge of
  // the chat. At 1035 the end is at 635 while the top has not moved, which gives the 35 pt of the
  // finding.
  const std::size_t chat = r.track("/app/chat", root(r, 100));
  r.still(chat, 0, 100, {0, 0, 300, 600});
  const std::size_t content = r.track("/app/chat/content", chat);
  for (std::uint64_t f = 0; f < 100; ++f) r.put(content, f, {0, -400, 300, f < 60 ? 1000.0f : 1035.0f}).vis = {0, 0, 300, 600};
}

std::vector<Case> unpinned_cases() {
  return {
      {"a chat list whose content grows below its end with no input comes unpinned", 100, growing_chat,
       {{"unpinned", "chat/content", 60, "its end, pinned at frame 59, is 35.0 pt below the viewport"}}},
      {"the same with a click after the pin is not reported", 100,
       [](Synthetic& r) {
         growing_chat(r);
         // Frame 59 is the last one on which the end is still pinned; the input right before the
         // growth is enough to silence the finding.
         r.kick(59);
       },
       {}},
  };
}

// Covers looping phases, and the data kept for the run as a whole: commits, scrolling and
// requested frames.
std::vector<Case> loop_and_run_cases() {
  return {
      {"a loop that advances 0.05 a frame and once 0.25 jumps", 60,
       [](Synthetic& r) {
         // The phase is advanced after the sample is written, so the larger step added at f == 29
         // shows at frame 30. fmod() wraps the phase at 1, and the wraps must not be taken for
         // jumps.
         const std::size_t t = r.track("/app/spinner", root(r, 60));
         float phase = 0;
         for (std::uint64_t f = 0; f < 60; ++f) {
           r.put(t, f, {0, 0, 20, 20}).loop_phase = phase;
           phase = std::fmod(phase + (f == 29 ? 0.25f : 0.05f), 1.0f);
         }
       },
       {{"loop-jump", "app/spinner", 30, "phase stepped 0.250 where it steps 0.050 a frame"}}},
      {"a loop missing a frame advances twice its step and passes; four times over two frames jumps", 60,
       [](Synthetic& r) {
         // Both loops lack frame 30, but their phases go on advancing, so frame 31 is compared
         // with 29. There a has gained 0.05 + 0.05 = 0.10, twice its step, and b 0.15 + 0.05 =
         // 0.20, four times its step.
         const std::size_t a = r.track("/app/a", root(r, 60)), b = r.track("/app/b", 0);
         float pa = 0, pb = 0;
         for (std::uint64_t f = 0; f < 60; ++f) {
           if (f != 30) r.put(a, f, {0, 0, 20, 20}).loop_phase = pa;
           if (f != 30) r.put(b, f, {0, 40, 20, 20}).loop_phase = pb;
           pa = std::fmod(pa + 0.05f, 1.0f);
           pb = std::fmod(pb + (f == 29 ? 0.15f : 0.05f), 1.0f);
         }
       },
       {{"loop-jump", "app/b", 31, "phase stepped 0.200 over 2 frames where it steps 0.050 a frame"}}},
      {"a scroll of 30 frames that ran the view on 8 of them commits mid-scroll", 60,
       [](Synthetic& r) {
         // Frames 10–39 scroll and 12–19 have a cause set, giving 8 of 30. The finding is dated to
         // frame 12, the first commit with a cause, not to the start of the scroll.
         r.rec().commits.resize(60);
         for (std::uint64_t f = 10; f < 40; ++f) r.rec().commits[f].scrolling = true;
         for (std::uint64_t f = 12; f < 20; ++f) r.rec().commits[f].causes = 1;
       },
       {{"scroll-commit", "frame", 12,
         "ran the view on 8 of the 30 frames of a scroll (poll): the debug build's `kelp:` warning names the site"}}},
      {"5 commits in a 10-frame scroll are not reported", 60,
       [](Synthetic& r) {
         r.rec().commits.resize(60);
         // Half of the frames have causes here, a larger share than in the case above, so it is
         // not the share alone that decides. Both arms of the conditional have the same 16-bit
         // type, which keeps the braces from having to narrow an int.
         for (std::uint64_t f = 10; f < 20; ++f) r.rec().commits[f] = {.scrolling = true, .causes = f < 15 ? std::uint16_t{3} : std::uint16_t{0}};
       },
       {}},
      {"a frame asked for 1.5 s after the motion ended wakes after the end", 200,
       [](Synthetic& r) {
         // Frame 150 is 50 frames after the end, about 0.83 s, and passes. Frame 190 is 90 frames
         // after it, 90 / 60 = 1.50 s, and is reported.
         r.rec().motion_end = 100;
         r.rec().animating.assign(200, false);
         r.rec().animating[150] = true;
         r.rec().animating[190] = true;
       },
       {{"wakes-after-end", "frame", 190, "asked for a frame 1.50 s after the motion ended"}}},
  };
}

// Covers elements that are replaced by a copy, doubled, or lost to a clip.
std::vector<Case> identity_cases() {
  // Builds the same recording with the copy mounting at a chosen frame. copy_at is captured by
  // value because the returned lambda runs long after this call has ended.
  const auto sorted_rows = [](std::uint64_t copy_at) {
    return [copy_at](Synthetic& r) {
      const std::size_t list = r.track("/app/list", root(r, 160));
      const std::size_t old = r.track("/app/list/#k1/row", list);
      r.still(old, 0, 80, {0, 100, 300, 40});
      r.fade(old, 80, ramp(1.0f, 0.0f, 10), {0, 100, 300, 40});
      // Marks the same 11 frames that the fade above fills, 80–90, as the row's exit.
      for (std::uint64_t f = 80; f <= 90; ++f) r.rec().tracks[old].samples[f].flags |= sample_flag::exiting;
      r.text(old, 0, "Project Alpha");
      const std::size_t copy = r.track("/app/list/#k2/row", list);
      std::vector<float> in = ramp(0.0f, 1.0f, 10);
      // The fade in takes 11 values and the rest of the run is held at 1: for copy_at 81 that is
      // 160 - 81 - 11 = 68. The subtraction is unsigned, so copy_at must not exceed 149.
      r.fade(copy, copy_at, concat(in, repeat(1, static_cast<int>(160 - copy_at - in.size()))), {0, 300, 300, 40});
      r.text(copy, copy_at, "Project Alpha");
    };
  };
  // The finding is dated to frame 80, where the old row starts to leave, and not to 81, where its
  // copy appears.
  return {
      {"a row that leaves as a copy with its text mounts a frame later is remounted", 160, sorted_rows(81),
       {{"remount", "list/#k1/row", 80, "\"Project Alpha\" leaves as a copy mounts at list/#k2/row"}}},
      {"a copy mounting four frames later is not reported", 160, sorted_rows(84), {}},
      {"a second row under one key shows twice at its first visible frame", 40,
       [](Synthetic& r) {
         // Opacity rises by 0.1 a frame, so frame 2 is at 0.2 and still too faint; frame 3, at
         // 0.3, is the one reported.
         const std::size_t t = r.track("/app/list/#k1#dup", root(r, 40));
         r.fade(t, 0, ramp(0, 1, 10), {0, 100, 300, 40});
         r.still(t, 11, 40, {0, 100, 300, 40});
       },
       {{"twice", "app/list/#k1#dup", 3, "a second element under its key"}}},
      {"a card that slides 300 pt into a drawer and is clipped where it stops lands unseen, once", 80,
       [](Synthetic& r) {
         // x grows by 10 a frame from frame 10 and reaches 300 at frame 39. The empty visible box
         // starts at frame 41, once the card has come to rest. The title is clipped on the same
         // frame but adds no finding, which is the "once" of the name.
         const std::size_t card = r.track("/app/drawer/card", root(r, 80));
         const std::size_t title = r.track("/app/drawer/card/title", card);
         for (std::uint64_t f = 0; f < 80; ++f) {
           const float x = f < 10 ? 0.0f : f < 40 ? 10.0f * static_cast<float>(f - 9) : 300.0f;
           TrackSample& c = r.put(card, f, {x, 100, 100, 50});
           TrackSample& t = r.put(title, f, {x + 10, 110, 80, 20});
           if (f >= 41) c.vis = t.vis = {x, 100, 0, 0};
         }
       },
       {{"lands-unseen", "drawer/card", 41, "travelled in view, then its clip hid it where it rests"}}},
      {"a card clipped away while still moving is not reported", 80,
       [](Synthetic& r) {
         const std::size_t card = r.track("/app/drawer/card", root(r, 80));
         for (std::uint64_t f = 0; f < 80; ++f) {
           const float x = f < 10 ? 0.0f : f < 40 ? 10.0f * static_cast<float>(f - 9) : 300.0f;
           TrackSample& c = r.put(card, f, {x, 100, 100, 50});
           // At frame 35 the card is at 260 with 40 pt still to go, so it leaves view in motion
           // and not where it rests.
           if (f >= 35) c.vis = {x, 100, 0, 0};
         }
       },
       {}},
  };
}

// Covers how findings relate to each other: which are dropped in favour of another and how they
// are ordered. The last case has no frames and an untouched recording, so run() must also cope
// with nothing to read.
std::vector<Case> pass_cases() {
  return {
      {"a row's jerk is left to its container jerking a frame later", 40,
       [](Synthetic& r) {
         // {100} is a list of one value, which delays the container by a frame: it jerks at 22 and
         // the row at 21. The row's jerk is along x and the container's along y, yet the row's is
         // still dropped.
         const std::vector<float> ys = concat(concat(repeat(100, 20), {103, 119}), repeat(119, 18));
         const std::size_t list = r.track("/app/list", root(r, 40));
         r.along(list, 0, 1, concat({100}, ys), {0, 100, 300, 300});
         const std::size_t row = r.track("/app/list/row", list);
         r.along(row, 0, 0, concat(concat(repeat(0, 20), {3, 19}), repeat(19, 18)), {0, 120, 300, 40});
       },
       {{"jerk", "app/list", 22, "y step +3.0 → +16.0 pt/frame (180 → 960 pt/s)"}}},
      {"a row's jump is kept beside its container's", 40,
       [](Synthetic& r) {
         // Unlike the jerk above, both are kept: the row moves 30 pt along x while the list moves
         // 40 pt along y, so the list's step does not account for it.
         const std::size_t list = r.track("/app/list", root(r, 40));
         r.still(list, 0, 22, {0, 100, 300, 300});
         r.still(list, 22, 40, {0, 140, 300, 300});
         const std::size_t row = r.track("/app/list/row", list);
         r.still(row, 0, 22, {0, 120, 300, 40});
         r.still(row, 22, 40, {30, 120, 300, 40});
       },
       {{"jump", "app/list", 22, "y 100.0 → 140.0 (+40.0 pt) in one frame"},
        {"jump", "list/row", 22, "x 0.0 → 30.0 (+30.0 pt) in one frame"}}},
      {"a pop-in two frames after a load is left to load-motion, three frames after it is kept", 40,
       [](Synthetic& r) {
         // The load is at frame 10, so a mounts 2 frames after it and b 3 frames after it. The
         // limit lies between the two.
         const std::size_t app = root(r, 40);
         r.rec().load_frames = {10};
         r.still(r.track("/app/a", app), 12, 40, {0, 0, 100, 40});
         r.still(r.track("/app/b", app), 13, 40, {0, 100, 100, 40});
       },
       {{"pop-in", "app/b", 13, "mounted at opacity 1.00, 100×40 at (0,100) with no transition"}}},
      {"at one frame a flicker comes before a jump", 80,
       [](Synthetic& r) {
         // The box steps and the opacity dips on the same frame 40, so the frame cannot decide the
         // order and the kind has to.
         const std::size_t t = r.track("/app/card", root(r, 80));
         r.still(t, 0, 40, kCard);
         r.still(t, 40, 42, {20, 140, 120, 40}, 0.5f);
         r.still(t, 42, 80, {20, 140, 120, 40});
       },
       {{"flicker", "app/card", 40, "opacity 1.00 → 0.50 → 1.00 over frames 24–42"},
        {"jump", "app/card", 40, "y 100.0 → 140.0 (+40.0 pt) in one frame"}}},
      {"a recording without tracks or frames has no findings", 0, [](Synthetic&) {}, {}},
  };
}

// Shared fixture for all the tables; it holds no state, so the cases cannot affect each other
// through it.
class CheckPass : public ::testing::TestWithParam<Case> {};

TEST_P(CheckPass, FindsWhatTheRecordingShows) {
  const Case& c = GetParam();
  Synthetic r(c.frames);
  c.build(r);
  // Compares whole vectors, so a missing, additional or reordered finding fails, as does a detail
  // that differs by one character.
  EXPECT_EQ(run(r.rec()), c.want);
}

// GoogleTest accepts only letters, digits and underscores here, and the names within one table
// must be unique. Two titles that differ in punctuation alone would therefore collide. The cast
// matters for signs such as ² and ×, whose bytes may be negative as plain char, which isalnum()
// must not be given.
std::string name_of(const ::testing::TestParamInfo<Case>& info) {
  std::string out;
  for (const char ch : info.param.name) out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return out;
}

// A new table function needs a line here, or its cases do not run. The prefix must differ from the
// others, since they all instantiate CheckPass.
INSTANTIATE_TEST_SUITE_P(Mounts, CheckPass, ::testing::ValuesIn(mount_cases()), name_of);
INSTANTIATE_TEST_SUITE_P(EdgeSteps, CheckPass, ::testing::ValuesIn(edge_cases()), name_of);
INSTANTIATE_TEST_SUITE_P(Shapes, CheckPass, ::testing::ValuesIn(shape_cases()), name_of);
INSTANTIATE_TEST_SUITE_P(OpacityAndText, CheckPass, ::testing::ValuesIn(opacity_and_text_cases()), name_of);
INSTANTIATE_TEST_SUITE_P(Settling, CheckPass, ::testing::ValuesIn(settling_cases()), name_of);
INSTANTIATE_TEST_SUITE_P(Unpinned, CheckPass, ::testing::ValuesIn(unpinned_cases()), name_of);
INSTANTIATE_TEST_SUITE_P(LoopsScrollsAndWakes, CheckPass, ::testing::ValuesIn(loop_and_run_cases()), name_of);
INSTANTIATE_TEST_SUITE_P(Identity, CheckPass, ::testing::ValuesIn(identity_cases()), name_of);
INSTANTIATE_TEST_SUITE_P(Pass, CheckPass, ::testing::ValuesIn(pass_cases()), name_of);

}  // namespace
}  // namespace check
}  // namespace kelp::motion_gate
