// A window runtime paints through the display-list build with its effect inputs read
// from the runtime's own state: an element's gradient, inset shadow, focus ring and help
// bubble reach the built list, and whether a cached subtree may be kept as a texture
// follows the runtime's motion, scrolling and leaving nodes.
#include "kelp/paint/feed/effect_feed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/fields/field_scrolls.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/pointer/pointer.h"
#include "kelp/paint/testing/retained_layers.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/paint/feed_frame.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/text/paint/marks.h"

namespace kelp::runtime::paint {
namespace {

using draw::InstanceKind;

using testing::Window;

constexpr const char* help_text = "Saves the file";

// A focusable card at (20, 20) of 120 × 60 points with a gradient, an inset shadow and help.
el::El card_view(el::StateRef) {
  el::El card = el::El()
                    .key("card")
                    .size(120, 60)
                    .background({1, 1, 1, 1})
                    .gradient({0.2f, 0.4f, 0.9f, 0.5f}, {0.1f, 0.1f, 0.3f, 0.5f})
                    .shadow({.blur = 4, .color = {0, 0, 0, 0.4f}, .inset = true})
                    .interaction_flag(true);
  card.decor_mut().help = help_text;
  return el::El::column().key("app").size(320, 200).padding(20).background({0.95f, 0.95f, 0.95f, 1}).child(std::move(card));
}

TEST(EffectFeed, AnElementsEffectsReachTheBuiltList) {
  Window w(card_view);
  w.frame(0);
  const commit::FlatNode& card = w.node("card");
  const draw::Vec4 box{20, 20, 120, 60};  // device pixels at scale 1

  const auto gradients = w.of_kind(InstanceKind::Gradient);
  ASSERT_EQ(gradients.size(), 1u);
  EXPECT_EQ(gradients[0].rect, box);
  const auto insets = w.of_kind(InstanceKind::InsetShadow);
  ASSERT_EQ(insets.size(), 1u);
  EXPECT_EQ(insets[0].rect, box);
  // No ring while the focus is not shown.
  const auto rings = [&] {
    std::vector<draw::Instance> out;
    for (const draw::Instance& in : w.of_kind(InstanceKind::Rect)) {
      if (in.params.x > 0 && in.fill.w == 0) out.push_back(in);
    }
    return out;
  };
  EXPECT_TRUE(rings().empty());

  // The keyboard moves the focus to the card: the standard ring, 3 pt around it.
  w.rt.focused_key = card.key_path;
  w.rt.key_state.focus.focus_visible = true;
  w.frame(0.01);
  ASSERT_EQ(rings().size(), 1u);
  EXPECT_EQ(rings()[0].rect, (draw::Vec4{17, 17, 126, 66}));
  EXPECT_EQ(rings()[0].params.x, 3);

  // The pointer rests on the card: the bubble is due after the help delay, and the
  // help step leaves a wake-up for that moment on the runtime's clock.
  pointer::motion(w.rt, true, 80, 50);
  w.frame(0.01);
  EXPECT_FALSE(w.road.feed().help().shown);
  EXPECT_TRUE(w.rt.input.help.current);
  const double rest = w.rt.clock;
  EXPECT_TRUE(std::ranges::any_of(w.rt.wake_deadlines, [&](double t) { return t > rest && t <= rest + 0.5; }));
  const std::size_t glyphs_before = w.of_kind(InstanceKind::Glyph).size();
  EXPECT_EQ(glyphs_before, 0u);
  w.frame(0.6);
  const auto& shown = w.road.feed().help().shown;
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->text, help_text);
  EXPECT_EQ(w.rt.input.help.shown_key, card.key_path);
  // The label's glyphs, laid out by the window's text system, every letter but the spaces.
  EXPECT_EQ(w.of_kind(InstanceKind::Glyph).size(), std::string_view("Savesthefile").size());
  // The bubble lies beside the card, inside the window.
  const draw::Vec4 b = shown->rect;
  EXPECT_TRUE(b.y >= 80 || b.y + b.w <= 20) << b.y;
  EXPECT_GE(b.x, 0);
  EXPECT_LE(b.x + b.z, 320);
}

// A card with help on a window root of the given background.
runtime::RootView help_on(el::Color root) {
  return [root](el::StateRef) {
    el::El card = el::El().key("card").size(120, 60).background({0.5f, 0.5f, 0.5f, 1}).interaction_flag(true);
    card.decor_mut().help = help_text;
    return el::El::column().key("app").size(320, 200).padding(20).background(root).child(std::move(card));
  };
}

TEST(EffectFeed, AHelpBubblesPaletteFollowsTheWindowsBackgroundBeforeTheDesktops) {
  struct Case {
    const char* name;
    el::Color root;
    bool desktop_dark;
    bool dark_bubble;
  } cases[] = {
      {"a dark window on a light desktop", {0.2f, 0.2f, 0.2f, 1}, false, true},
      {"a light window on a dark desktop", {0.5f, 0.5f, 0.5f, 1}, true, false},
      {"a quarter grey counts as light", {0.25f, 0.25f, 0.25f, 1}, true, false},
      {"a half-clear root leaves it to a dark desktop", {0, 0, 0, 0.5f}, true, true},
      {"a half-clear root leaves it to a light desktop", {0, 0, 0, 0.5f}, false, false},
  };
  for (const Case& c : cases) {
    Window w(help_on(c.root));
    w.rt.dark = c.desktop_dark;
    w.frame(0);
    pointer::motion(w.rt, true, 80, 50);
    w.frame(0.01);
    w.frame(0.6);
    ASSERT_TRUE(w.road.feed().help().shown) << c.name;
    const float ink = c.dark_bubble ? 0.93f : 0.11f, fill = c.dark_bubble ? 0.17f : 0.98f;
    // The bubble's box (corner radius 5) in the palette's background.
    const auto boxes = w.of_kind(InstanceKind::Rect);
    EXPECT_EQ(std::ranges::count_if(boxes, [](const draw::Instance& in) { return in.radii.x == 5; }), 1) << c.name;
    EXPECT_TRUE(std::ranges::any_of(
        boxes, [&](const draw::Instance& in) { return in.radii.x == 5 && in.fill == draw::Vec4{fill, fill, fill, 1}; }))
        << c.name;
    // Every glyph of the label in the palette's ink.
    const auto glyphs = w.of_kind(InstanceKind::Glyph);
    EXPECT_EQ(glyphs.size(), std::string_view("Savesthefile").size()) << c.name;
    for (const draw::Instance& g : glyphs) EXPECT_EQ(g.fill, (draw::Vec4{ink, ink, ink, 1})) << c.name;
  }
}

// A card whose help names its shortcut: the label, then one key chip per key.
el::El shortcut_card_view(el::StateRef) {
  el::El card = el::El().key("card").size(120, 60).background({1, 1, 1, 1}).interaction_flag(true);
  card.decor_mut().help = "Save\x1f" "Ctrl\x1f" "S";
  return el::El::column().key("app").size(320, 200).padding(20).child(std::move(card));
}

TEST(EffectFeed, AHelpBubblesKeyChipsAreMeasuredToTheirTextsAndFillTheBubbleToItsPadding) {
  Window w(shortcut_card_view);
  w.frame(0);
  pointer::motion(w.rt, true, 80, 50);
  w.frame(0.01);
  w.frame(0.6);
  const auto& shown = w.road.feed().help().shown;
  ASSERT_TRUE(shown);
  // The chips: rounded 3 pt boxes, 16 pt high, in key order.
  std::vector<draw::Instance> chips;
  for (const draw::Instance& in : w.of_kind(InstanceKind::Rect))
    if (in.radii.x == 3 && in.rect.w == 16) chips.push_back(in);
  ASSERT_EQ(chips.size(), 2u);
  const draw::Vec4 ctrl = chips[0].rect, s = chips[1].rect;
  ASSERT_LT(ctrl.x, s.x);
  EXPECT_EQ(s.z, 16) << "a one-letter key is as wide as the chip is high";
  EXPECT_GT(ctrl.z, 16) << "a longer key name widens its chip";
  EXPECT_EQ(ctrl.x + ctrl.z + 2, s.x) << "chips 2 pt apart";
  // The bubble was sized from the same measures that drew the chips: the last
  // chip ends at the bubble's right padding (7 pt).
  const draw::Vec4 b = shown->rect;
  EXPECT_NEAR(s.x + s.z, b.x + b.z - 7, 1.0);
  // Each chip's glyphs sit inside it, centred: "Ctrl" four, "S" one.
  for (const auto& [chip, letters] : {std::pair{ctrl, 4u}, std::pair{s, 1u}}) {
    float left = 1e9f, right = -1e9f;
    std::size_t count = 0;
    for (const draw::Instance& g : w.of_kind(InstanceKind::Glyph)) {
      const float mid = g.rect.x + g.rect.z / 2;
      if (mid < chip.x || mid > chip.x + chip.z || g.rect.y < chip.y || g.rect.y > chip.y + chip.w) continue;
      ++count;
      left = std::min(left, g.rect.x);
      right = std::max(right, g.rect.x + g.rect.z);
    }
    EXPECT_EQ(count, letters);
    EXPECT_GE(left, chip.x);
    EXPECT_LE(right, chip.x + chip.z);
    EXPECT_NEAR(left - chip.x, chip.x + chip.z - right, 2.0);
  }
}

// A cache root with two children; `b` is the one the cases act on.
el::El cached_view(el::StateRef) {
  el::El panel = el::El::column()
                     .key("panel")
                     .size(200, 100)
                     .background({0.9f, 0.9f, 0.9f, 1})
                     .child(el::El().key("a").size(40, 20).background({1, 0, 0, 1}))
                     .child(el::El().key("b").size(40, 20).background({0, 0, 1, 1}));
  panel.decor_mut().cache_root = true;
  return el::El::column().key("app").size(320, 200).child(std::move(panel));
}

TEST(EffectFeed, CacheEligibilityAnswersFromTheRuntimesState) {
  struct Case {
    const char* what;
    std::function<void(Window&)> act;
    bool cached;
  } cases[] = {
      {"a still subtree", [](Window&) {}, true},
      {"a child's motion runs",
       [](Window& w) {
         kelp_motion::Store& store = w.rt.motion->store;
         const std::uint32_t track =
             store.track(w.node("b").id, kelp_motion::prop::Opacity, kelp_motion::ValueKind::Ratio, std::array{1.0f}, 1);
         kelp_motion::Transition t = kelp_motion::Transition::of(kelp_motion::MotionSpec::spring(30, 0));
         store.animate(track, std::array{0.2f}, t);
       },
       false},
      {"a child leaves while its exit plays",
       [](Window& w) {
         const commit::NodeId b = w.node("b").id;
         w.rt.motion->set_presence_spec(b, {.exit_duration = 30});
         w.rt.motion->begin_exit(b);
       },
       false},
      {"a child's loop runs",
       [](Window& w) {
         auto& loop = w.rt.loops.emplace(w.node("b").id, kelp_motion::looping::Loop::create({}, w.rt.motion_time.time)).first->second;
         loop.intensity().spring_to(1.0f, 0.18f, 0.0f, w.rt.motion_time.time);
       },
       false},
      {"a child scrolls on its own towards its end",
       [](Window& w) {
         auto& driver = dynamic_cast<runtime::commit_driver::Driver&>(*w.rt.services.commit);
         driver.state.scroll_states[w.node("b").id].animating = true;
       },
       false},
      {"a child's settle gap is still open",
       [](Window& w) {
         auto& driver = dynamic_cast<runtime::commit_driver::Driver&>(*w.rt.services.commit);
         driver.state.scroll_states[w.node("b").id].gap.follower.value = 12.0f;
       },
       false},
  };
  for (const Case& c : cases) {
    Window w(cached_view);
    w.frame(0);
    ASSERT_EQ(kelp::paint::testing::closed_layers(w.road.tables().list.instances).size(), 1u) << c.what;
    c.act(w);
    w.frame(1.0 / 60);
    const auto layers = kelp::paint::testing::closed_layers(w.road.tables().list.instances);
    EXPECT_EQ(layers.size(), c.cached ? 1u : 0u) << c.what;
    // The entry drawn in the first frame stays, marked stale while the subtree changes.
    EXPECT_EQ(w.road.feed().cache().at(w.node("panel").id).stale, !c.cached) << c.what;
  }
}

// With the renderer attached, a still cached subtree is drawn once into a texture and
// then placed from it: the next frames hold only the layer's opening record and end.
TEST(EffectFeed, StillCachedSubtreeIsPlacedFromTheRenderersTexture) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  Window w(cached_view);
  render::Renderer renderer(ctx, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  render::FrameResources resources{.atlas = &w.rt.text_cx->atlas};
  w.road.attach(renderer, resources);
  // Draws the prepared frame, as the owner of the surface does after each paint.
  const auto present = [&] {
    const TargetSize size = w.road.prepared_size();
    const gpu::OffscreenTarget target =
        renderer.offscreen_target(size.width, size.height, gpu::vk::TextureFormat::Rgba8UnormSrgb);
    gpu::vk::CommandEncoder encoder(ctx.device, "frame");
    renderer.render(encoder, target.view, gpu::vk::LoadClear{{1, 1, 1, 1}});
    EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  };
  w.frame(0);
  present();
  const auto drawn = kelp::paint::testing::closed_layers(w.road.tables().list.instances);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_FALSE(drawn[0].placed);
  EXPECT_EQ(drawn[0].cache_key, w.node("panel").id);
  EXPECT_EQ(resources.retained_layers.at(drawn[0].cache_key), drawn[0].content_key);
  w.frame(1.0 / 60);
  present();
  const auto placed = kelp::paint::testing::closed_layers(w.road.tables().list.instances);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_TRUE(placed[0].placed);
  EXPECT_EQ(placed[0].content_key, drawn[0].content_key);
}

// Window-wide state that changes how a cached layer looks changes the frame salt.
TEST(EffectFeed, FrameSaltFollowsTheFocusRequestAndTheIconResolver) {
  struct Case {
    const char* what;
    std::function<void(Window&)> act;
    bool changes;
  } cases[] = {
      {"nothing changes", [](Window&) {}, false},
      {"the card's focus came from a focus request",
       [](Window& w) { w.rt.key_state.focus.programmatic_focus = true; }, true},
      {"an icon resolver is installed",
       [](Window&) { text::paint::set_icon_alias_resolver([](const text::IconSource*) { return nullptr; }); }, true},
      {"a text field scrolled its text",
       [](Window& w) { fields::field_scrolls(w.rt.text_cx.get())->remember("app/name", 12.5f); }, true},
  };
  for (const Case& c : cases) {
    Window w(card_view);
    w.frame(0);
    w.rt.focused_key = w.node("card").key_path;  // the same focused key in both frames
    w.frame(1.0 / 60);
    const std::uint64_t before = w.road.tables().effects.cache.salt;
    c.act(w);
    w.frame(1.0 / 60);
    EXPECT_EQ(w.road.tables().effects.cache.salt != before, c.changes) << c.what;
    text::paint::set_icon_alias_resolver(nullptr);
  }
}

TEST(EffectFeed, FrameSaltFollowsTheTargetsEncoding) {
  Window w(card_view);
  w.frame(0);
  kelp::paint::feed::EffectFeed& feed = w.road.feed();
  const kelp::paint::feed::WindowFrame frame = feed_frame(w.rt);
  const std::uint64_t linear = kelp::paint::build::frame_salt(feed.gather(w.rt, frame, nullptr, nullptr, false).salt);
  const std::uint64_t encoded = kelp::paint::build::frame_salt(feed.gather(w.rt, frame, nullptr, nullptr, true).salt);
  EXPECT_NE(linear, encoded);
  EXPECT_EQ(kelp::paint::build::frame_salt(feed.gather(w.rt, frame, nullptr, nullptr, false).salt), linear);
}

// A viewport 100 points tall over 500 points of content, scrolled 7.5 points down.
el::El faded_list(std::optional<std::array<float, 2>> edges) {
  el::El vp = el::El::column()
                  .key("vp")
                  .size(320, 100)
                  .scroll(el::ScrollKind::Plain)
                  .child(el::El().key("long").size(320, 500).background({0, 0, 0, 1}));
  if (edges) vp = std::move(vp).scroll_edges((*edges)[0], (*edges)[1]);
  return el::El::column().key("app").child(std::move(vp));
}

TEST(EffectFeed, AViewportsScrollEdgesFadeItsContent) {
  struct Case {
    const char* what;
    std::optional<std::array<float, 2>> edges;  // size, distance
    float top, bottom;                           // the children's top and bottom fades, device pixels
  };
  // A quarter of 30 points: the ramp starts 0.6736 of its width outside the edge, where
  // the smoothstep reaches 0.75, so 10 points of it lie inside: 10 / (1 - 0.6736).
  const float ramp = 30.641777f;
  const Case cases[] = {
      {"no scroll edges", std::nullopt, 0, 0},
      // Halfway through the default 15 points: the ramp starts outside the edge, twice as wide.
      {"10 points wide over the default distance", std::array{10.0f, 0.0f}, 20, 10},
      {"10 points wide over 30 points", std::array{10.0f, 30.0f}, ramp, 10},
  };
  for (const Case& c : cases) {
    Window w([edges = c.edges](el::StateRef) { return faded_list(edges); });
    w.frame(0);
    commit::ScrollState& s = w.driver.state.scroll_states.at(w.node("vp").id);
    s.y.offset = 7.5;
    s.y.max = 400;
    w.frame(1.0 / 60);
    const std::array<float, 4> fades = w.road.tables().states[w.index("vp")].child_clip.fades;
    EXPECT_FLOAT_EQ(fades[1], c.top) << c.what;
    EXPECT_FLOAT_EQ(fades[3], c.bottom) << c.what;
    EXPECT_EQ(fades[0], 0) << c.what;
    EXPECT_EQ(fades[2], 0) << c.what;
  }
}

// Each frame paints the scroll offset as it stands then, back to the top and down again.
TEST(EffectFeed, EachFramePaintsTheScrollOffsetAsItStandsThen) {
  Window w([](el::StateRef) { return faded_list(std::nullopt); });
  w.frame(0);
  const commit::NodeId vp = w.node("vp").id;
  for (const double offset : {7.5, 20.0, 0.0, 4.0}) {
    commit::ScrollState& s = w.driver.state.scroll_states.at(vp);
    s.y.offset = offset;
    s.y.max = 400;
    w.frame(1.0 / 60);
    const auto& painted = w.road.tables().effects.painted_scroll;
    ASSERT_TRUE(painted.contains(vp)) << offset;
    EXPECT_EQ(painted.at(vp).dy, static_cast<float>(offset));
  }
}

// The container's scroll state learns what the paint drew: the offset its children were
// shifted by, on the 1/64 grid of device pixels, and whether that shows the content's end.
TEST(EffectFeed, TheScrollStateHoldsThePaintedOffsetAndWhetherItShowsTheEnd) {
  struct Case {
    double offset;
    float painted;
    bool end_visible;
  };
  Window w([](el::StateRef) { return faded_list(std::nullopt); });
  w.frame(0);
  const commit::NodeId vp = w.node("vp").id;
  for (const Case c : {Case{10.3, 10.296875f, false}, Case{399.6, 399.59375f, true}, Case{399.4, 399.40625f, false},
                       Case{0, 0, false}}) {
    commit::ScrollState& s = w.driver.state.scroll_states.at(vp);
    s.y.offset = c.offset;
    s.y.max = 400;
    w.frame(1.0 / 60);
    const commit::ScrollState& painted = w.driver.state.scroll_states.at(vp);
    EXPECT_EQ(painted.painted_y, c.painted) << c.offset;
    EXPECT_EQ(painted.painted_x, 0) << c.offset;
    EXPECT_EQ(painted.end_visible, c.end_visible) << c.offset;
  }
}

// The same viewport with its edge flags, scrolled 7.5 points down: the top edge is
// halfway through the default 15 points, the bottom one far past them.
TEST(EffectFeed, AViewportsEdgeFlagsShapeItsFades) {
  struct Case {
    const char* what;
    el::ScrollEdges edges;
    float top, top_origin, bottom;  // device pixels; the viewport's top edge is at 0
  };
  const float unbounded = -1e6f;
  const Case cases[] = {
      // The smooth ramp starts 10 pixels outside the edge, 20 wide: coverage 0.5 at the edge.
      {"smooth", {.size = 10}, 20, -10, 10},
      {"only the far edges", {.size = 10, .far_edges_only = true}, 0, unbounded, 10},
      {"the width grows with the distance", {.size = 10, .grow = true}, 7.5f, 0, 10},
      // Linear: 1 - r of the ramp lies outside the edge, the width is sent negative.
      {"linear", {.size = 10, .linear = true}, -20, -10, -10},
      {"linear and growing", {.size = 10, .grow = true, .linear = true}, -7.5f, 0, -10},
  };
  for (const Case& c : cases) {
    Window w([edges = c.edges](el::StateRef) {
      return el::El::column().key("app").child(
          el::El::column()
              .key("vp")
              .size(320, 100)
              .scroll(el::ScrollKind::Plain)
              .scroll_edges(edges)
              .child(el::El().key("long").size(320, 500).background({0, 0, 0, 1})));
    });
    w.frame(0);
    commit::ScrollState& s = w.driver.state.scroll_states.at(w.node("vp").id);
    s.y.offset = 7.5;
    s.y.max = 400;
    w.frame(1.0 / 60);
    const kelp::paint::build::ClipSet& clip = w.road.tables().states[w.index("vp")].child_clip;
    EXPECT_FLOAT_EQ(clip.fades[1], c.top) << c.what;
    EXPECT_FLOAT_EQ(clip.origin.y, c.top_origin) << c.what;
    EXPECT_FLOAT_EQ(clip.fades[3], c.bottom) << c.what;
    EXPECT_EQ(clip.fades[0], 0) << c.what;  // a vertical viewport has no side fades
    EXPECT_EQ(clip.fades[2], 0) << c.what;
  }
}

// A viewport whose first child sticks to its top, scrolled 50 points: with the
// sticky-header flag the content scrolling under the stuck header is cut at the
// header's lower edge and fades in below it; without it the content is cut and
// fades at the viewport's own top edge.
TEST(EffectFeed, ContentFadesUnderAStuckHeaderOfAFlaggedViewport) {
  for (const bool flagged : {false, true}) {
    Window w([flagged](el::StateRef) {
      el::El header = el::El().key("header").size(320, 20).background({1, 1, 1, 1});
      header.visual_mut().sticky = el::Rc<el::StickySpec>::make(el::StickySpec{.edge = el::StickyEdge::Top});
      return el::El::column().key("app").child(
          el::El::column()
              .key("vp")
              .size(320, 100)
              .scroll(el::ScrollKind::Plain)
              .scroll_edges({.size = 10, .sticky_header = flagged})
              .child(std::move(header))
              .child(el::El().key("long").size(320, 500).background({0, 0, 0, 1})));
    });
    w.frame(0);
    commit::ScrollState& s = w.driver.state.scroll_states.at(w.node("vp").id);
    s.y.offset = 50;
    s.y.max = 420;
    w.frame(1.0 / 60);
    const auto& tops = w.road.tables().effects.stuck_clip_tops;
    const kelp::paint::build::ClipSet& clip = w.road.tables().states[w.index("vp")].clip;
    if (!flagged) {
      // The content is cut and fades at the viewport's own top edge, not under the header.
      EXPECT_TRUE(tops.empty());
      EXPECT_FLOAT_EQ(clip.rect.y, 0);
      EXPECT_FLOAT_EQ(clip.origin.y, 0);
      continue;
    }
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(tops[0].first, w.index("vp"));
    // The header is stuck at the viewport's top, so its lower edge is at 20.
    EXPECT_FLOAT_EQ(clip.rect.y, 20);
    EXPECT_FLOAT_EQ(clip.fades[1], 10);
    EXPECT_FLOAT_EQ(clip.origin.y, 20);
  }
}

// A dot that moves in `steps` jumps a second, or pulses smoothly.
el::El looping_view(kelp_motion::LoopSpec spec) {
  return el::El::column().key("app").size(320, 200).child(
      el::El().key("dot").size(10, 10).background({0, 0, 0, 1}).loop(spec));
}

TEST(EffectFeed, ASteppingLoopSleepsTheWindowUntilItsNextStep) {
  constexpr std::uint16_t steps = 4;
  const kelp_motion::LoopSpec spec{
      .curve = kelp_motion::curve::Sweep{.easing = kelp_motion::Easing::steps(steps, kelp_motion::Easing::JumpEnd),
                                         .to = {20, 0}},
      .period = 1};
  Window w([spec](el::StateRef) { return looping_view(spec); });
  w.frame(0);
  w.frame(1);  // the dot's entry has settled
  ASSERT_TRUE(w.rt.motion_wake);
  EXPECT_NEAR(w.rt.motion_wake->wake_at, w.rt.clock + 1.0 / steps, 1e-6);
  EXPECT_NEAR(w.rt.motion_wake->motion_target, w.rt.motion_time.time + 1.0 / steps, 1e-6);
  EXPECT_FALSE(w.road.tables().effects.wakes.running);
  ASSERT_TRUE(w.rt.min_step);
  EXPECT_FLOAT_EQ(*w.rt.min_step, 1.0f / steps);

  // A smooth pulse needs every frame instead.
  Window pulse([](el::StateRef) { return looping_view({.curve = kelp_motion::curve::Pulse{}}); });
  pulse.frame(0);
  pulse.frame(1);
  EXPECT_FALSE(pulse.rt.motion_wake);
  EXPECT_TRUE(pulse.road.tables().effects.wakes.running);
  EXPECT_FALSE(pulse.rt.min_step);
}

// With the runtime's sequence-wake switch off, no loop asks for frames: neither a wake-up
// at the next step nor continuous frames, and no step interval is handed on.
TEST(EffectFeed, LoopsAskForNoFramesWhileSequenceWakesAreOff) {
  const std::vector<kelp_motion::LoopSpec> specs = {
      {.curve = kelp_motion::curve::Sweep{.easing = kelp_motion::Easing::steps(4, kelp_motion::Easing::JumpEnd),
                                          .to = {20, 0}},
       .period = 1},
      {.curve = kelp_motion::curve::Pulse{}},
  };
  for (const kelp_motion::LoopSpec& spec : specs) {
    Window w([spec](el::StateRef) { return looping_view(spec); });
    w.frame(0);
    w.frame(1);
    const bool asked = w.rt.motion_wake || w.road.tables().effects.wakes.running;
    ASSERT_TRUE(asked) << "the loop asks for frames while the switch is on";
    w.rt.sequence_wakes = false;
    w.frame(1.0 / 60);
    EXPECT_FALSE(w.rt.motion_wake);
    EXPECT_FALSE(w.road.tables().effects.wakes.running);
    EXPECT_FALSE(w.rt.min_step);
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
