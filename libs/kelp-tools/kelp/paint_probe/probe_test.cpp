/*
 * Builds a small element tree, runs frames of it in a test window and checks the samples that
 * `probe` returns for it. The view function gives each keyed element one trait to look for: a
 * hover colour, nested opacity or a mix of shadows. The first test compares painted values once
 * the springs rest, the second checks which keys the table holds for a leaving node and for one
 * the scene has dropped. Both change the motion state directly through the window's runtime and
 * then probe.
 */
#include "kelp/paint_probe/probe.h"

#include <gtest/gtest.h>

#include "kelp/el/el.h"
#include "kelp/el/motion_prop.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::paint_probe {
namespace {

using runtime::paint::testing::Window;

constexpr el::Color black{0, 0, 0, 1}, white{1, 1, 1, 1}, red{1, 0, 0, 1}, blue{0, 0, 1, 1};

// The keys given here are the names both tests look nodes up by, so a renamed key has to change in
// the tests too.
el::El view(el::StateRef) {
  // Opacity is set on both levels so that the sample must carry the product: 0.5 × 0.5 leaves the
  // blue fill and the red border at alpha 0.25.
  el::El inner = el::El().key("inner").size(20, 20).background(blue).border(1, red);
  el::El group = el::El::column().key("group").opacity(0.5f).child(std::move(inner).opacity(0.5f));
  // The inset shadow comes first on purpose: taking simply the first shadow would report opaque
  // black instead of the half-transparent outer one.
  el::El shadowed = el::El()
                        .key("shadowed")
                        .size(40, 40)
                        .shadow({.blur = 2, .color = black, .inset = true})
                        .shadow({.x = -4, .y = 6, .blur = 3, .spread = -2, .color = {0, 0, 0, 0.5f}});
  return el::El::column()
      .key("app")
      .child(el::El().key("swatch").size(40, 40).background(black).further_color(0, white))
      .child(el::El().key("clear").size(40, 40).background(red).further_color(0, {1, 1, 1, 0}))
      .child(std::move(group))
      .child(el::El().key("inset").size(40, 40).shadow({.blur = 2, .color = black, .inset = true}))
      .child(std::move(shadowed));
}

// Stops with the key path when the sample is absent, so that a missing node isn't mistaken for a
// wrong colour. The reference points into `s` and lasts as long as that table.
const PaintSample& at(const Samples& s, const commit::FlatNode& n, bool exiting = false) {
  const auto it = s.find({.key_path = n.key_path, .exiting = exiting});
  if (it == s.end()) base::fatal("no sample for " + n.key_path);
  return it->second;
}

TEST(PaintProbe, SamplesTheLookOfEveryAnimatedElement) {
  Window w(view);
  w.frame(0);
  w.frame(5);  // every spring at rest
  // Written after the last frame, so the probe meets hover at exactly 0.5 rather than at a value a
  // spring has moved on.
  w.rt.motion->store.jump1(w.node("swatch").id, el::prop_id(el::MotionProp::hover), kelp_motion::ValueKind::Ratio,
                           0.5f);
  const Samples s = probe(w.rt);

  struct Case {
    const char* key;
    float hover;
    el::Color fill;
    el::Color border;
    el::Color shadow;
    float shadow_extent;
  } cases[] = {
      {"swatch", 0.5f, {0.5f, 0.5f, 0.5f, 1}, {}, {}, 0},  // white hover at half over black
      {"clear", 0, red, {}, {}, 0},                          // a transparent hover colour leaves the fill
      {"inner", 0, {0, 0, 1, 0.25f}, {1, 0, 0, 0.25f}, {}, 0},  // 0.5 inside 0.5
      {"inset", 0, {}, {}, {}, 0},                               // inset shadows only
      {"shadowed", 0, {}, {}, {0, 0, 0, 0.5f}, 11},             // max(4, 6) + 3 + 2
  };
  for (const Case& c : cases) {
    const PaintSample& p = at(s, w.node(c.key));
    EXPECT_FLOAT_EQ(p.hover, c.hover) << c.key;
    // Fill and border come out of blending and multiplying, hence the tolerance; the shadow colour
    // is compared exactly.
    EXPECT_NEAR(p.fill.r, c.fill.r, 1e-5f) << c.key;
    EXPECT_NEAR(p.fill.g, c.fill.g, 1e-5f) << c.key;
    EXPECT_NEAR(p.fill.b, c.fill.b, 1e-5f) << c.key;
    EXPECT_NEAR(p.fill.a, c.fill.a, 1e-5f) << c.key;
    EXPECT_NEAR(p.border.a, c.border.a, 1e-5f) << c.key;
    EXPECT_EQ(p.shadow, c.shadow) << c.key;
    EXPECT_FLOAT_EQ(p.shadow_extent, c.shadow_extent) << c.key;
  }
  EXPECT_EQ(at(s, w.node("inner")).border_width, 1);
  // The distance of the node from the start of the flat list is its expected index.
  EXPECT_EQ(at(s, w.node("inner")).index, static_cast<std::uint32_t>(&w.node("inner") - w.rt.nodes.data()));
}

TEST(PaintProbe, LeavingAndUnknownNodes) {
  Window w(view);
  w.frame(0);
  const commit::FlatNode& inset = w.node("inset");
  const commit::FlatNode& clear = w.node("clear");
  // The exit lasts far longer than the step to 0.01, so the node is still leaving when it is
  // probed.
  w.rt.motion->set_presence_spec(inset.id, {.exit_duration = 30});
  w.rt.motion->begin_exit(inset.id);
  w.frame(0.01);
  w.rt.motion->remove_id(clear.id);  // the scene no longer knows it
  const Samples s = probe(w.rt);
  EXPECT_TRUE(s.contains({.key_path = inset.key_path, .exiting = true}));
  // A leaving node is listed under the exiting key alone, not under both.
  EXPECT_FALSE(s.contains({.key_path = inset.key_path, .exiting = false}));
  EXPECT_FALSE(s.contains({.key_path = clear.key_path, .exiting = false}));
  EXPECT_TRUE(s.contains({.key_path = w.node("swatch").key_path, .exiting = false}));
}

}  // namespace
}  // namespace kelp::paint_probe
