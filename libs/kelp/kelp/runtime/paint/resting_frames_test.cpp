// Labels whose text gets wider, one after another: each widening label moves under the
// commit's spring and comes to rest, and once at rest its visit is taken back again. The
// visits made afresh in a settled frame stay as few after many widened labels as after
// the first, and the window draws what a window that showed the wide labels from its
// start draws.
#include <gtest/gtest.h>

#include <algorithm>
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

namespace kelp::runtime::paint::resting_frames {
namespace {

using testing::Window;

constexpr int kRows = 6;
int widened = 0;  // rows below this one show their wide text

el::El rows_view(el::StateRef) {
  el::El list = el::El::column().key("list").gap(2);
  for (int r = 0; r < kRows; ++r) {
    const std::string text = r < widened ? "row " + std::to_string(r) + " is wider now" : "row " + std::to_string(r);
    list = std::move(list).child(el::El::group()
                                     .key("r" + std::to_string(r))
                                     .height(24)
                                     .padding_x(8)
                                     .background({0.9f, 0.9f, 0.95f, 1})
                                     .child(el::El::text(text).key("t" + std::to_string(r))));
  }
  return el::El::column().key("app").padding(10).child(std::move(list));
}

std::size_t made_afresh(const Window& w) {
  return w.rt.nodes.size() -
         static_cast<std::size_t>(std::ranges::count(
             w.road.tables().visit_memo.fates, static_cast<std::uint8_t>(kelp::paint::build::VisitFate::taken_back)));
}

// What a window draws, each glyph told apart by the mask it samples rather than by where
// the atlas placed it: the windows rasterised their labels' glyphs in other orders.
struct Drawing {
  std::vector<draw::Instance> instances;
  std::vector<std::optional<text::GlyphKey>> masks;
  bool operator==(const Drawing&) const = default;
};

Drawing drawing(const Window& w) {
  std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, text::GlyphKey> slots;
  for (const auto& [key, entry] : w.rt.text_cx->atlas.glyph_slots) {
    if (const auto* slot = std::get_if<text::AtlasSlot>(&entry)) slots[{slot->page, slot->x, slot->y}] = key;
  }
  Drawing d;
  for (draw::Instance in : w.road.tables().list.instances) {
    std::optional<text::GlyphKey> mask;
    if (draw::kind_of(in) == static_cast<int>(draw::InstanceKind::Glyph)) {
      const auto at = slots.find({static_cast<std::uint32_t>(in.params.z), static_cast<std::uint32_t>(in.uv.x),
                                  static_cast<std::uint32_t>(in.uv.y)});
      if (at != slots.end()) mask = at->second;
      in.uv = {};
      in.params.z = 0;
    }
    d.instances.push_back(in);
    d.masks.push_back(mask);
  }
  return d;
}

void settle(Window& w) {
  for (int k = 0; k < 40; ++k) w.frame(0.05);
}

TEST(RestingFramesRoad, WidenedLabelsAreTakenBackOnceAtRest) {
  widened = 0;
  Window w(rows_view);
  w.frame(0);
  settle(w);
  const std::size_t still = made_afresh(w);
  std::vector<std::size_t> after;
  for (int r = 0; r < kRows; ++r) {
    widened = r + 1;
    w.commit_next_frame();
    w.frame(0.016);
    ASSERT_TRUE(w.rt.motion->store.is_running(w.node("t" + std::to_string(r)).id, kelp_motion::prop::Frame))
        << "the label " << r << " moves to its new width";
    settle(w);
    after.push_back(made_afresh(w));
  }
  EXPECT_EQ(after, std::vector<std::size_t>(kRows, still));
  Window fresh(rows_view);
  fresh.frame(0);
  settle(fresh);
  const Drawing want = drawing(fresh);
  EXPECT_EQ(std::ranges::count_if(want.masks, [](const std::optional<text::GlyphKey>& m) { return !m; }),
            std::ranges::count_if(want.instances, [](const draw::Instance& in) {
              return draw::kind_of(in) != static_cast<int>(draw::InstanceKind::Glyph);
            }));  // every glyph samples a mask the atlas holds
  EXPECT_EQ(drawing(w), want);
  widened = 0;
}

}  // namespace
}  // namespace kelp::runtime::paint::resting_frames
