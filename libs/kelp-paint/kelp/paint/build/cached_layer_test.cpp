/*
 * Table-driven checks of the decisions behind cached layers: how far shadows reach, whether a
 * layer is eligible or culled, whether a drawn texture is reused, how an entry is kept up between
 * draws, and how its content key is mixed. The functions are called directly on hand-built inputs,
 * and the current time is passed in as a plain number, which lets the settling cases pick an exact
 * moment. The reuse and upkeep tests start from the same helper entry, so a case differs from a
 * matching draw just by the fields it sets.
 */
#include "kelp/paint/build/cached_layer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kelp/paint/build/cache_scan.h"

namespace kelp::paint::build {
namespace {

TEST(CachedLayer, ShadowOutsetTerms) {
  struct Case {
    std::vector<el::BoxShadow> shadows;
    float scale;
    float want;
  } cases[] = {
      {{}, 1, 0},
      {{{.x = -4, .y = 6, .blur = 0, .spread = -2}}, 2, 20},
      {{{.blur = 20}}, 1, 60},
      {{{.blur = 2}, {.x = NAN}, {.blur = 5}}, 1, 15},
  };
  // A blur of 20 reaches 60, three times its size. Of several shadows the farthest counts, not the
  // sum: blurs of 2 and 5 give 15, and the NaN offset between them does not spread into the
  // result.
  for (const Case& c : cases) EXPECT_EQ(shadow_outset(c.shadows, c.scale), c.want);
}

TEST(CachedLayer, EligibleInViewAndWithinTheTextureLimit) {
  // An outset counts on both sides: the 4000 wide layer with an outset of 60 needs 4120, and is
  // refused though it is in view.
  struct Case {
    const char* what;
    EligibilityInputs in;
    Eligibility want;
  } cases[] = {
      {"in view", {.rect = {10, 10, 100, 100}, .window_w = 800, .window_h = 800}, {.eligible = true}},
      {"too wide with its shadow",
       {.rect = {0, 0, 4000, 100}, .outset = 60, .window_w = 800, .window_h = 800},
       {.eligible = false}},
      {"below the window", {.rect = {0, 1300, 100, 100}, .window_w = 800, .window_h = 800}, {.culled = true}},
      {"uncacheable", {.uncacheable = true, .rect = {10, 10, 100, 100}, .window_w = 800, .window_h = 800}, {}},
      {"turned", {.turned = true, .rect = {10, 10, 100, 100}, .window_w = 800, .window_h = 800}, {}},
      {"empty", {.rect = {10, 10, 0, 100}, .window_w = 800, .window_h = 800}, {}},
      {"not a number", {.rect = {NAN, 10, 100, 100}, .window_w = 800, .window_h = 800}, {.culled = true}},
  };
  for (const Case& c : cases) {
    // The two flags are not opposites, so both are checked: an uncacheable, turned or empty layer
    // is neither eligible nor culled, while a NaN edge counts as culled.
    const Eligibility e = cache_eligibility(c.in);
    EXPECT_EQ(e.eligible, c.want.eligible) << c.what;
    EXPECT_EQ(e.culled, c.want.culled) << c.what;
  }
}

// Inside a turned layer the root must come near its clips before the turn and near the
// window as the turn places it.
TEST(CachedLayer, EligibilityThroughATurnedLayer) {
  struct Case {
    const char* what;
    runtime::Affine transform;
    Vec4 layer_clip;
    Vec4 child_clip;
    Vec4 rect;  // x, y, width, height
    Eligibility want;
  };
  const runtime::Affine identity{};
  // Maps (x, y) to (800 - x, -y): the box at (100, -500), 100 by 100, lands on x 600 to 700 and y
  // 400 to 500, inside the 800 by 800 window.
  const runtime::Affine half_turn{.a = -1, .d = -1, .tx = 800, .ty = 0};  // about (400, 0)
  const runtime::Affine far_right{.tx = 5000};
  const Case cases[] = {
      {"in view", identity, draw::CLIP_UNBOUNDED, draw::CLIP_UNBOUNDED, {10, 10, 100, 100}, {.eligible = true}},
      {"turned out of the window", far_right, draw::CLIP_UNBOUNDED, draw::CLIP_UNBOUNDED, {10, 10, 100, 100},
       {.culled = true}},
      // Above the window before the turn, inside it after the half turn.
      {"turned into the window", half_turn, draw::CLIP_UNBOUNDED, draw::CLIP_UNBOUNDED, {100, -500, 100, 100},
       {.eligible = true}},
      {"outside the children's clip", identity, draw::CLIP_UNBOUNDED, {0, 0, 50, 50}, {200, 200, 100, 100},
       {.culled = true}},
      {"outside the layer's clip", identity, {0, 0, 50, 50}, draw::CLIP_UNBOUNDED, {200, 200, 100, 100},
       {.culled = true}},
      {"not a number", identity, draw::CLIP_UNBOUNDED, draw::CLIP_UNBOUNDED, {NAN, 10, 100, 100},
       {.culled = true}},
  };
  for (const Case& c : cases) {
    // The inputs hold a pointer to this local, so it has to live until the call below returns.
    runtime::TurnedLayer layer{.clip = c.layer_clip, .transform = c.transform};
    const Eligibility e = cache_eligibility(
        {.rect = c.rect, .window_w = 800, .window_h = 800, .layer = &layer, .child_clip = c.child_clip});
    EXPECT_EQ(e.eligible, c.want.eligible) << c.what;
    EXPECT_EQ(e.culled, c.want.culled) << c.what;
  }
}

// An entry that matches a draw at commit 3 with every scale at 1. The argument goes into
// content_generation, the value the reuse cases compare their key with; content_key is a fixed 99,
// so a match on 42 cannot come from it.
CachedLayerEntry drawn_entry(std::uint64_t key) {
  return {.content_key = 99,
          .last_scale_change = 0,
          .commit_generation = 3,
          .content_generation = key,
          .paint_scale = 1,
          .last_scale = 1,
          .device_scale = 1};
}

TEST(CachedLayer, ReusedWhileTheKeyCommitAndTextureHold) {
  const CachedLayerEntry e = drawn_entry(42);
  // The inputs refer to their entry by pointer, so the stale case needs an object of its own; the
  // other rows of the table share e.
  CachedLayerEntry stale = e;
  stale.stale = true;
  const CacheDecisionInputs base{.entry = &e, .texture_alive = true, .commit_generation = 3, .key = 42, .now = 1};
  struct Case {
    const char* what;
    CacheDecisionInputs in;
    bool reuse;
    float draw_scale;
  } cases[] = {
      {"static subtree", base, true, 1},
      {"changed subtree", [&] { auto c = base; c.key = 43; return c; }(), false, 1},
      {"after a commit", [&] { auto c = base; c.commit_generation = 4; return c; }(), false, 1},
      {"texture gone", [&] { auto c = base; c.texture_alive = false; return c; }(), false, 1},
      {"stale", [&] { auto c = base; c.entry = &stale; return c; }(), false, 1},
      {"live subtree is redrawn with the same key", [&] { auto c = base; c.live = true; return c; }(), false, 1},
      {"scale change: texture reused scaled while settling", [&] { auto c = base; c.scale = 1.5f; return c; }(), true, 1},
      {"settle-off switch: drawn at once", [&] { auto c = base; c.scale = 1.5f; c.settle_off = true; return c; }(), false,
       1.5f},
      {"device scale change", [&] { auto c = base; c.device_scale = 2; c.scale = 2; return c; }(), false, 2},
  };
  for (const Case& c : cases) {
    // While a scale change settles, draw_scale stays at the 1 the texture was painted with
    // although 1.5 is wanted. With settling off, or when the device scale changes, the new scale
    // is taken at once and the texture is not reused.
    const CacheDecision d = decide_cache(c.in);
    EXPECT_EQ(d.reuse, c.reuse) << c.what;
    EXPECT_EQ(d.draw_scale, c.draw_scale) << c.what;
  }
  // A scale change recorded long enough ago is settled: drawn again at the new scale.
  CachedLayerEntry old = e;
  // The entry has already seen 1.5 while its texture is still painted at 1, so the time since the
  // change decides the outcome.
  old.last_scale = 1.5f;
  old.last_scale_change = 0.5;
  CacheDecisionInputs later = base;
  later.entry = &old;
  later.scale = 1.5f;
  // 0.11 after the change counts as settled and 0.05, below, does not, so the wait lies between
  // the two.
  later.now = 0.61;
  EXPECT_FALSE(decide_cache(later).reuse);
  later.now = 0.55;
  EXPECT_TRUE(decide_cache(later).reuse);
  EXPECT_TRUE(decide_cache(later).settling);
}

TEST(CachedLayer, UpkeepMarksStaleAndTracksScaleOutsideACommit) {
  CachedLayerEntry e = drawn_entry(1);
  bool settling = false;
  EXPECT_FALSE(upkeep_entry(&e, false, 3, 1.5f, 2.0, settling));  // same commit: nothing
  EXPECT_FALSE(e.stale);
  // Commit 4 is not the entry's 3, so the new scale is noted along with the time it was first
  // seen, which is what the settling wait is measured from.
  EXPECT_TRUE(upkeep_entry(&e, false, 4, 1.5f, 2.0, settling));
  EXPECT_TRUE(settling);
  EXPECT_EQ(e.last_scale, 1.5f);
  EXPECT_EQ(e.last_scale_change, 2.0);
  // The same scale 0.2 after the change recorded at 2.0: nothing is left to wait for and the call
  // returns false.
  EXPECT_FALSE(upkeep_entry(&e, false, 4, 1.5f, 2.2, settling));
  CachedLayerEntry fresh = drawn_entry(1);
  // With the second argument true the entry turns stale even at its own commit, and the call still
  // returns false: the return value does not report the marking.
  EXPECT_FALSE(upkeep_entry(&fresh, true, 3, 1.0f, 3.0, settling));
  EXPECT_TRUE(fresh.stale);
}

// Worked by hand from (rotl((signature ^ salt) * K, 5) ^ bits(hover)) * K,
// K = 0x517cc1b727220a95, wrapping.
TEST(CachedLayer, ContentKeyMixesSignatureSaltAndHover) {
  // Signature and salt meet in an xor, so 1 with 2 enters as 3 and 1 with 3 as 2. A hover of 0.5
  // has the bits 0x3f000000, whose low 24 bits are zero; the wrapping product keeps those bits,
  // which is why both rows with salt 2 end in 7b42d6.
  struct Case {
    std::uint64_t signature, salt;
    float hover;
    std::uint64_t key;
  } cases[] = {
      {1, 2, 0.0f, 0x27d03dcad77b42d6ull},
      {1, 3, 0.0f, 0x1a8ad3dc8fa781e4ull},
      {1, 2, 0.5f, 0x44fdeac24a7b42d6ull},
  };
  for (const Case& c : cases) EXPECT_EQ(content_key(c.signature, c.salt, c.hover), c.key) << c.salt << " " << c.hover;
}

}  // namespace
}  // namespace kelp::paint::build
