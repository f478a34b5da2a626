/*
 * Builds synthetic recordings with known paint changes, runs the whole check pass on them and
 * compares the findings exactly. Each case places cards under an app root and varies fill, paint
 * order, hover, markers, inputs or view loads by frame. Expected texts are made with the same
 * formatter and grey formula as the painted input, so they follow the colours used. Two further
 * tests look at the weight of a step and at the dropping of declared findings.
 */
#include "kelp/motion_gate/check/painted.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "kelp/motion_gate/check/run.h"
#include "kelp/motion_gate/testing/synthetic.h"

namespace kelp::motion_gate {
namespace check::painted {
namespace {

using testing::Synthetic;

constexpr std::uint64_t kFrames = 60;

// The opaque grey whose toe-corrected OKLab lightness is `lr`: the toe's inverse, cubed.
el::Color grey(float lr) {
  const float l = (lr * lr + 0.206f * lr) / (1.1708738f * (lr + 0.03f));
  // OKLab lightness of a grey is the cube root of its linear value, so cubing undoes it: `lr` 0.5
  // gives l of about 0.569 and a channel of about 0.184.
  const float g = l * l * l;
  return {g, g, g, 1};
}

el::Color white() { return {1, 1, 1, 1}; }
el::Color black() { return {0, 0, 0, 1}; }

// `z` becomes the paint index, which decides who is on top; the other fields keep their defaults.
paint_probe::PaintSample filled(el::Color fill, std::uint32_t z = 0) { return {.fill = fill, .index = z}; }

// Goes through value_text so that expected messages show the same rounded bytes as the findings.
std::string text_of(el::Color c) { return value_text({.kind = PaintedKind::painted, .fill = c}, "fill"); }

// A card painted frame by frame: `fill(f)` at each frame of the run.
std::size_t card(Synthetic& r, std::string key, std::optional<std::size_t> parent, Box rect,
                 const std::function<paint_probe::PaintSample(std::uint64_t)>& paint) {
  // The rectangle stays still for the whole run, so that only paint can cause a finding.
  const std::size_t t = r.track(std::move(key), parent);
  r.still(t, 0, kFrames, rect);
  for (std::uint64_t f = 0; f < kFrames; ++f) r.paint(t, f, paint(f));
  return t;
}

// Call this before adding cards: their keys lie under "/app", and a later test expects the root to
// be track 0 and its card track 1.
std::size_t app(Synthetic& r) {
  const std::size_t a = r.track("/app");
  r.still(a, 0, kFrames, {0, 0, 800, 800});
  return a;
}

// Toe-corrected lightness by frame: 0.30, a change over frames `first`..`first`+2, a rest,
// then a second change the same way starting at `second`.
float twice_lightness(std::uint64_t f, std::uint64_t first, std::uint64_t second) {
  // Each change is three steps of 0.03. With 14 and 20, lightness reaches 0.39 at frame 16, rests,
  // and reaches 0.48 at frame 22. One step is only 0.03 / 0.08 = 0.375 of a snap unit on a 40×40
  // card.
  float lr = 0.30f;
  for (std::uint64_t k = 0; k < 3; ++k) {
    if (f >= first + k) lr += 0.03f;
    if (f >= second + k) lr += 0.03f;
  }
  return lr;
}

// `want` is the complete list of findings, in order; an empty list means that nothing at all may
// be reported.
struct Case {
  std::string name;
  std::function<void(Synthetic&)> build;
  std::vector<Finding> want;
};

std::vector<Case> cases() {
  // A lightness step of 0.1 is 0.1 / 0.08 = 1.25 units, and a 40×40 card has area 1600 and so
  // weight 1.
  const el::Color from = grey(0.5f), to = grey(0.6f);
  const std::string snap_text = "fill " + text_of(from) + " → " + text_of(to) + " in one frame";
  const auto step_at_20 = [=](std::uint64_t f) { return filled(f < 20 ? from : to); };
  // The cards share a 50×50 corner, an overlap of 2500, far above the 64 that the last case stays
  // under.
  const Box card_a{100, 100, 100, 100}, card_b{150, 150, 100, 100};
  // a paints under b, over it at frames [30, back), under it again from `back` on.
  const auto swap = [=](std::uint64_t back) {
    return [=](Synthetic& r) {
      const std::size_t root = app(r);
      // Card b holds index 2, so moving a between 1 and 3 passes it in either direction. With
      // `back` equal to kFrames the swap is never undone.
      card(r, "/app/a", root, card_a, [=](std::uint64_t f) { return filled(white(), f >= 30 && f < back ? 3 : 1); });
      card(r, "/app/b", root, card_b, [](std::uint64_t) { return filled(white(), 2); });
    };
  };
  return {
      {"a 40×40 fill stepping by ΔE 0.1 snaps",
       [=](Synthetic& r) { card(r, "/app/card", app(r), {100, 100, 40, 40}, step_at_20); },
       {{"snap", "app/card", 20, snap_text}}},
      {"the same step on a 3×5 element weighs nothing",
       [=](Synthetic& r) { card(r, "/app/card", app(r), {100, 100, 3, 5}, step_at_20); }, {}},
      {"a snap in the frame after an input is asked for",
       [=](Synthetic& r) {
         card(r, "/app/card", app(r), {100, 100, 40, 40}, step_at_20);
         // The input comes one frame before the step at 20.
         r.kick(19);
       },
       {}},
      {"a snap two frames after a view loaded is not reported",
       [=](Synthetic& r) {
         card(r, "/app/card", app(r), {100, 100, 40, 40}, step_at_20);
         r.rec().load_frames.push_back(18);
       },
       {}},
      {"a fill that changes as the hover does is not reported",
       [=](Synthetic& r) {
         card(r, "/app/card", app(r), {100, 100, 40, 40}, [=](std::uint64_t f) {
           paint_probe::PaintSample s = step_at_20(f);
           // Hover flips on the very frame the fill steps, which ties the change to the pointer.
           s.hover = f < 20 ? 0 : 1;
           return s;
         });
       },
       {}},
      {"a declared intent excuses the snap",
       [=](Synthetic& r) {
         card(r, "/app/card", app(r), {100, 100, 40, 40}, [=](std::uint64_t f) {
           paint_probe::PaintSample s = step_at_20(f);
           // The marker is present on frame 19 alone, one frame before the snap, and must still
           // excuse it.
           s.marker_flags = f == 19 ? 0x20 : 0;
           return s;
         });
       },
       {}},
      {"findings of one frame read changes-twice, flash, snap",
       [=](Synthetic& r) {
         // All three findings share frame 20, and the cards are added in the reverse of the
         // expected order, so neither frame nor creation order can produce the expected list.
         const std::size_t root = app(r);
         card(r, "/app/snaps", root, {0, 0, 40, 40}, [](std::uint64_t f) { return filled(f < 20 ? black() : white()); });
         card(r, "/app/flashes", root, {100, 0, 40, 40},
              [](std::uint64_t f) { return filled(f == 20 ? white() : black()); });
         card(r, "/app/twice", root, {200, 0, 40, 40},
              [](std::uint64_t f) { return filled(grey(twice_lightness(f, 14, 20))); });
       },
       {{"changes-twice", "app/twice", 20,
         "fill " + text_of(grey(0.30f)) + " → " + text_of(grey(twice_lightness(16, 14, 20))) + ", rests, then → " +
             text_of(grey(twice_lightness(22, 14, 20))) + " over frames 13–22"},
        {"flash", "app/flashes", 20,
         "fill " + text_of(black()) + " → " + text_of(white()) + " → " + text_of(black()) + " over frames 19–22"},
        {"snap", "app/snaps", 20, "fill " + text_of(black()) + " → " + text_of(white()) + " in one frame"}}},
      {"two cards swapping paint order at 30 snap", swap(kFrames),
       {{"snap", "app/a", 30, "z-order: paints over app/b in one frame"}}},
      {"swapping back at 33 is a flash", swap(33),
       {{"flash", "app/a", 30, "z-order: paints over app/b in one frame, and back at frame 33"}}},
      {"a swap in the frame of an input is asked for",
       [=](Synthetic& r) {
         swap(kFrames)(r);
         r.kick(30);
       },
       {}},
      {"a parent and its child never trade places",
       [](Synthetic& r) {
         // Here a parent rises from 1 to 3 past its child at 2 while overlapping it, just as in
         // the swap case; only their kinship differs.
         const std::size_t root = app(r);
         const std::size_t a = card(r, "/app/a", root, {100, 100, 100, 100},
                                    [](std::uint64_t f) { return filled(white(), f >= 30 ? 3 : 1); });
         card(r, "/app/a/b", a, {120, 120, 50, 50}, [](std::uint64_t) { return filled(white(), 2); });
       },
       {}},
      {"cards overlapping by less than 64 pt² never trade places",
       [](Synthetic& r) {
         const std::size_t root = app(r);
         card(r, "/app/a", root, {100, 100, 100, 100},
              [](std::uint64_t f) { return filled(white(), f >= 30 ? 3 : 1); });
         // The shared corner is 7×7 = 49, below 64.
         card(r, "/app/b", root, {193, 193, 100, 100}, [](std::uint64_t) { return filled(white(), 2); });
       },
       {}},
  };
}

class PaintedChecks : public ::testing::TestWithParam<Case> {};

TEST_P(PaintedChecks, FindWhatThePaintShows) {
  const Case& c = GetParam();
  Synthetic r(kFrames);
  c.build(r);
  // Exact equality also catches extra findings from the other checks in the pass.
  EXPECT_EQ(run(r.rec()), c.want);
}

std::string name_of(const ::testing::TestParamInfo<Case>& info) {
  std::string out;
  // Test names may hold only letters, digits and underscores. The cast matters because the case
  // names contain UTF-8 bytes, and passing a negative char to isalnum is undefined.
  for (const char ch : info.param.name) out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return out;
}

INSTANTIATE_TEST_SUITE_P(Paint, PaintedChecks, ::testing::ValuesIn(cases()), name_of);

TEST(PaintedChecks, StepOfDeltaETenthWeighsOneAndAQuarter) {
  Synthetic r(kFrames);
  card(r, "/app/card", app(r), {100, 100, 40, 40}, [](std::uint64_t f) { return filled(f < 20 ? grey(0.5f) : grey(0.6f)); });
  // Track 0 is the app root, so the card is track 1. It is painted on every frame from 0, which
  // lets the entries be indexed by frame number.
  const std::vector<FrameEntry> entries = frame_entries(r.rec(), r.rec().tracks[1]);
  const float step = distance(PROPERTIES[0].value(entries[19].state), PROPERTIES[0].value(entries[20].state));
  EXPECT_NEAR(step * painted_weight(entries, PROPERTIES[0], r.rec(), 20), 1.25f, 1e-3f);
}

// Only the flash on the declaring card at frame 10 is dropped. The findings kept each differ from
// it in one respect: kind, element or distance in time.
TEST(DropIntended, KeepsFindingsOfElementsThatDeclareNothing) {
  Synthetic r(kFrames);
  card(r, "/app/card", app(r), {100, 100, 40, 40}, [](std::uint64_t f) {
    return paint_probe::PaintSample{.marker_flags = static_cast<std::uint16_t>(f == 10 ? 0x40 : 0)};
  });
  const std::vector<Finding> findings{{"flash", "app/card", 10, ""},
                                      {"snap", "app/card", 10, ""},
                                      {"flash", "app/other", 10, ""},
                                      {"lands-unseen", "app/card", 10, ""},
                                      {"flash", "app/card", 30, ""}};
  EXPECT_EQ(drop_waived(r.rec(), findings),
            (std::vector<Finding>{findings[1], findings[2], findings[3], findings[4]}));
}

}  // namespace
}  // namespace check::painted
}  // namespace kelp::motion_gate
