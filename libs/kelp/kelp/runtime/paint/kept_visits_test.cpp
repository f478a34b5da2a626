// How a window's paint keeps its nodes' visits between commits: frames that follow one
// commit take the visits of still boxes and labels back and draw what the commit's frame
// drew, and the frames after a commit that changed a box or a label, or after the glyph
// atlas lost the label's masks, draw just what a window that showed the changed view from
// its start draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/paint/build/visit_memo.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/text/atlas.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::paint::kept_visits {
namespace {

using testing::Window;

// What the rows view shows; the test changes it between commits.
struct RowsLook {
  el::Color changed_fill{0.9f, 0.9f, 0.95f, 1};
  float changed_height = 24;
  float changed_radius = 4;
};
RowsLook look;

// Eight rows, each a bordered box holding a label; row 3 takes the changing look. The
// rows change without animation, so that a changed row comes to rest at once at what a
// window showing it from the start draws.
// Row r's label: selectable, so that a selection can lie in it.
el::El label(int r) {
  el::El t = el::El::text("row " + std::to_string(r)).key("t" + std::to_string(r));
  t.text_mut().selectable = 1;
  return t;
}

el::El rows_view(el::StateRef) {
  el::El list = el::El::column().key("list").gap(2);
  for (int r = 0; r < 8; ++r) {
    const bool changed = r == 3;
    list = std::move(list).child(el::El::group()
                                     .key("r" + std::to_string(r))
                                     .instant()
                                     .height(changed ? look.changed_height : 24)
                                     .padding_x(8)
                                     .background(changed ? look.changed_fill : el::Color{0.9f, 0.9f, 0.95f, 1})
                                     .border(1, {0.5f, 0.5f, 0.6f, 1})
                                     .radius(changed ? look.changed_radius : 4)
                                     .child(label(r)));
  }
  return el::El::column().key("app").padding(10).child(std::move(list));
}

std::size_t taken_back(const Window& w) {
  return static_cast<std::size_t>(std::ranges::count(
      w.road.tables().visit_memo.fates, static_cast<std::uint8_t>(kelp::paint::build::VisitFate::taken_back)));
}

// Frames until every motion the commit started has settled.
void settle(Window& w) {
  for (int k = 0; k < 40; ++k) w.frame(0.05);
}

const std::vector<draw::Instance>& instances(const Window& w) { return w.road.tables().list.instances; }

TEST(KeptVisitsRoad, StillFramesTakeTheBoxesBackAndDrawTheSame) {
  look = {};
  Window w(rows_view);
  w.frame(0);
  settle(w);
  const std::vector<draw::Instance> settled = instances(w);
  w.frame(0.016);
  EXPECT_EQ(instances(w), settled);
  // Every visit, the labels' with their text.
  EXPECT_EQ(taken_back(w), w.rt.nodes.size());
}

// What a window draws, its glyphs told apart by the masks they sample rather than by
// where the atlas placed them: a window whose atlas held other masks first draws the
// same masks elsewhere.
struct Drawing {
  std::vector<draw::Instance> instances;             // glyphs without their atlas places
  std::vector<std::optional<text::GlyphKey>> masks;  // per instance: the mask a glyph samples
  bool operator==(const Drawing&) const = default;
};

Drawing drawing(const Window& w) {
  std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, text::GlyphKey> slots;
  for (const auto& [key, entry] : w.rt.text_cx->atlas.glyph_slots) {
    if (const auto* slot = std::get_if<text::AtlasSlot>(&entry)) slots[{slot->page, slot->x, slot->y}] = key;
  }
  Drawing d;
  for (draw::Instance in : instances(w)) {
    std::optional<text::GlyphKey> mask;
    if (draw::kind_of(in) == static_cast<int>(draw::InstanceKind::Glyph)) {
      const auto at = slots.find({static_cast<std::uint32_t>(in.params.z), static_cast<std::uint32_t>(in.uv.x),
                                  static_cast<std::uint32_t>(in.uv.y)});
      EXPECT_NE(at, slots.end()) << "a glyph samples no mask the atlas holds";
      if (at != slots.end()) mask = at->second;
      in.uv = {};
      in.params.z = 0;
    }
    d.instances.push_back(in);
    d.masks.push_back(mask);
  }
  return d;
}

std::size_t glyph_count(const Window& w) {
  return static_cast<std::size_t>(std::ranges::count_if(instances(w), [](const draw::Instance& in) {
    return draw::kind_of(in) == static_cast<int>(draw::InstanceKind::Glyph);
  }));
}

// The labels taken back between frames, then a label selected, the glyph switches
// changed, or the atlas made anew or giving up the labels' page: the frames after draw
// what a window that went the same way without keeping a visit draws, every glyph
// sampling a mask the atlas holds, and take every visit back again once settled.
TEST(KeptVisitsRoad, KeptLabelsDrawWhatAFreshWindowDraws) {
  struct Case {
    const char* what;
    std::function<void(Window&)> change;  // done to both windows
    bool redrawn;                         // the change shows in what is drawn, not only in where masks lie
    bool resets_a_page = false;
  };
  const std::vector<Case> cases{
      {"selection", [](Window& w) { w.rt.selection.state.select_in_text(w.node("t3").key_path, "row 3", 1, 4); }, true},
      {"rendering mode", [](Window& w) { w.rt.text_render_mode = 1; }, true},
      {"atlas made anew",
       [](Window& w) {
         text::GlyphAtlas& atlas = w.rt.text_cx->atlas;
         atlas = text::GlyphAtlas{};
         // A mask placed first moves every glyph's place.
         const std::vector<std::uint8_t> mask(std::size_t{30} * 30, 0);
         EXPECT_TRUE(text::atlas::allocate(atlas, 30, 30, mask, 0, 0).has_value());
       },
       false},
      {"atlas page given up",
       [](Window& w) {
         // Pages filled with large masks are over the atlas's budget once the frames
         // after draw little: the oldest full page, the labels', is given up.
         text::GlyphAtlas& atlas = w.rt.text_cx->atlas;
         const std::vector<std::uint8_t> mask(std::size_t{2000} * 2000, 0);
         for (int k = 0; k < 3; ++k) EXPECT_TRUE(text::atlas::allocate(atlas, 2000, 2000, mask, 0, 0).has_value());
       },
       false, true},
  };
  for (const Case& c : cases) {
    look = {};
    Window kept(rows_view);
    kept.frame(0);
    settle(kept);
    ASSERT_EQ(taken_back(kept), kept.rt.nodes.size()) << c.what;
    const std::vector<draw::Instance> before = instances(kept);
    const Drawing drawn_before = drawing(kept);
    const std::uint64_t resets = kept.rt.text_cx->atlas.resets;
    const std::uint64_t allocations = kept.rt.text_cx->atlas.allocations;
    c.change(kept);
    kept.commit_next_frame();
    kept.frame(0.016);
    const Drawing first = drawing(kept);
    settle(kept);
    Window fresh(rows_view);
    fresh.frame(0);
    c.change(fresh);
    fresh.commit_next_frame();
    fresh.frame(0.016);
    EXPECT_EQ(first, drawing(fresh)) << c.what;  // the first frame after the change
    settle(fresh);
    const Drawing want = drawing(fresh);
    EXPECT_GT(glyph_count(fresh), 0u) << c.what;
    if (c.redrawn) {
      EXPECT_NE(want, drawn_before) << c.what;
    } else {
      EXPECT_EQ(want, drawn_before) << c.what;
    }
    if (c.resets_a_page) {
      // The page went and the labels' masks were made again, wherever they now lie.
      EXPECT_GT(kept.rt.text_cx->atlas.resets, resets) << c.what;
      EXPECT_GT(kept.rt.text_cx->atlas.allocations, allocations + 3) << c.what;
    } else if (!c.redrawn) {
      EXPECT_TRUE(instances(kept) != before) << c.what << ": the masks lie elsewhere now";
    }
    EXPECT_EQ(drawing(kept), want) << c.what;
    EXPECT_EQ(taken_back(kept), kept.rt.nodes.size()) << c.what;
  }
  look = {};
}

TEST(KeptVisitsRoad, FramesAfterACommitDrawWhatAFreshWindowDraws) {
  struct Case {
    const char* what;
    std::function<void(RowsLook&)> change;
  };
  const std::vector<Case> cases{
      {"height", [](RowsLook& l) { l.changed_height = 40; }},
      {"corners", [](RowsLook& l) { l.changed_radius = 9; }},
  };
  for (const Case& c : cases) {
    look = {};
    Window kept(rows_view);
    kept.frame(0);
    settle(kept);
    const std::vector<draw::Instance> before = instances(kept);
    ASSERT_GT(taken_back(kept), 0u) << c.what;
    c.change(look);
    kept.commit_next_frame();
    kept.frame(0.016);
    settle(kept);
    Window fresh(rows_view);
    fresh.frame(0);
    settle(fresh);
    EXPECT_NE(instances(fresh), before) << c.what;  // the change is drawn
    EXPECT_EQ(instances(kept), instances(fresh)) << c.what;
    EXPECT_GT(taken_back(kept), 0u) << c.what;
  }
  look = {};
}

}  // namespace
}  // namespace kelp::runtime::paint::kept_visits
