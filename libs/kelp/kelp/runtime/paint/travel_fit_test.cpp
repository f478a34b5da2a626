// A matched element that changes size as it flies is fitted to the box it travels in:
// its children are drawn at the scale that fits its layout into that box, centred in
// it and clipped to it, its own text is placed inside the fitted layout box, and a
// text landing (which travels at its own size) is drawn at its own scale. Painted
// through a window runtime's frames on virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp_motion/spring.h"

namespace kelp::runtime::paint {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Flight {
  const char* name;
  float from_w, from_h;  // the chip before the commit
  float to_w, to_h;      // the chip that takes over its matched id
  bool own_text;         // the chip is the text; else it holds a text child
  bool unscaled = false;  // the chip travels at its own size
};

Flight flight;
bool moved = false;

// Before: the chip "a" at the top. After: a 100-point spacer and the chip "b" with the
// same matched id. The chip's text starts 10 points in from its left edge.
el::El chip_view(el::StateRef) {
  const bool after = moved;
  const float w = after ? flight.to_w : flight.from_w, h = after ? flight.to_h : flight.from_h;
  const char* key = after ? "b" : "a";
  el::El chip = flight.own_text
                    ? el::El::text("Hey").key(key).size(w, h).padding_left(10)
                    : el::El::column().key(key).size(w, h).padding_left(10).child(el::El::text("Hey").key("label"));
  chip = std::move(chip).background({1, 1, 1, 1}).matched_id("chip");
  if (flight.unscaled) chip = std::move(chip).travel_unscaled();
  el::El app = el::El::column().key("app").size(320, 200);
  if (after) app = std::move(app).child(el::El().key("spacer").size(320, 100));
  return std::move(app).child(std::move(chip));
}

std::vector<draw::Instance> glyphs(const testing::Window& w) { return w.of_kind(draw::InstanceKind::Glyph); }

TEST(TravelFit, AFlyingElementIsFittedToTheBoxItTravelsIn) {
  const Flight flights[] = {
      {"growing both ways, holding a text", 40, 20, 80, 40, false},
      {"growing wider only, holding a text", 60, 20, 80, 20, false},
      {"growing both ways, its own text", 40, 20, 80, 40, true},
      {"narrowing, its own text", 120, 20, 80, 20, true},
      {"growing both ways at its own size, holding a text", 40, 20, 80, 40, false, true},
  };
  for (const Flight& f : flights) {
    SCOPED_TRACE(f.name);
    flight = f;
    moved = false;
    testing::Window w(chip_view);
    w.frame(kFrame);
    w.rt.tick = [](el::StateRef, runtime::Tx& tx, double) {
      if (moved) return false;
      moved = true;
      tx.request_commit();
      return true;
    };
    struct Seen {
      kelp::paint::build::DrawnRect chip;
      std::vector<draw::Instance> glyphs;
    };
    std::vector<Seen> flying;
    for (int k = 0; k <= 8; ++k) {
      w.frame(kFrame);
      flying.push_back({w.road.tables().drawn_rect[w.index("b")], glyphs(w)});
    }
    for (int k = 0; k < 90; ++k) w.frame(kFrame);
    const kelp::paint::build::DrawnRect rest = w.road.tables().drawn_rect[w.index("b")];
    ASSERT_EQ(rest, (kelp::paint::build::DrawnRect{0, 100, f.to_w, f.to_h}));
    const std::vector<draw::Instance> landed = glyphs(w);
    ASSERT_EQ(landed.size(), 3u);

    for (std::size_t k = 0; k < flying.size(); ++k) {
      SCOPED_TRACE(k);
      const auto& [chip, drawn] = flying[k];
      // The layout box scaled to cover the travelling box on its longer ratio, centred in it;
      // at its own size it keeps its left edge and is centred on the box's height.
      const float fit = f.unscaled ? 1.0f : std::max(chip.w / f.to_w, chip.h / f.to_h);
      const float offset_x = f.unscaled ? 0.0f : (chip.w - fit * f.to_w) / 2, offset_y = (chip.h - fit * f.to_h) / 2;
      if (k == 0) {
        EXPECT_GT(std::fabs(chip.w - f.to_w), 10.0f) << "the first frame flies at another size";
      }
      ASSERT_EQ(drawn.size(), landed.size());
      for (std::size_t g = 0; g < drawn.size(); ++g) {
        const draw::Instance& at = drawn[g];
        const draw::Instance& home = landed[g];
        const float home_x = home.rect.x - rest.x, home_y = home.rect.y - rest.y;
        if (f.own_text) {
          // Its own glyphs keep their size; the fitted box moves them and scales their inset.
          EXPECT_NEAR(at.rect.z, home.rect.z, 1.0f) << g;  // a pixel for the sub-pixel phase
          EXPECT_NEAR(at.rect.x - chip.x, offset_x + home_x + 10 * (fit - 1), 1.5f) << g;
          EXPECT_NEAR(at.rect.y - chip.y, offset_y + home_y, 1.5f) << g;
        } else {
          // The child is drawn at the fitted scale, centred and clipped in the travelling box.
          EXPECT_NEAR(at.rect.w, home.rect.w * fit, fit + 0.01f) << g;
          EXPECT_NEAR(at.rect.x - chip.x, offset_x + home_x * fit, 1.5f) << g;
          EXPECT_NEAR(at.rect.y - chip.y, offset_y + home_y * fit, 1.5f) << g;
          EXPECT_GE(at.clip.x, chip.x - 0.5f) << g;
          EXPECT_LE(at.clip.z, chip.x + chip.w + 0.5f) << g;
          EXPECT_GE(at.clip.y, chip.y - 0.5f) << g;
          EXPECT_LE(at.clip.w, chip.y + chip.h + 0.5f) << g;
        }
      }
    }
  }
}

// The chip flies inside a box drawn at twice its size: while it is fitted to the box it
// travels in, the look-ups read it at the default scale; landed, at the box's.
TEST(TravelFit, AFittedFlightIsLookedUpAtTheDefaultScale) {
  flight = {"growing both ways, holding a text", 40, 20, 80, 40, false};
  moved = false;
  testing::Window w([](el::StateRef s) {
    return el::El::column().key("outer").size(640, 400).child(el::El::column().key("zoom").scale(2).child(chip_view(s)));
  });
  w.frame(kFrame);
  ASSERT_EQ(w.road.tables().drawn_scale[w.index("a")], 2.0f);
  w.rt.tick = [](el::StateRef, runtime::Tx& tx, double) {
    if (moved) return false;
    moved = true;
    tx.request_commit();
    return true;
  };
  w.frame(kFrame);
  const kelp::paint::build::DrawnRect first = w.road.tables().drawn_rect[w.index("b")];
  ASSERT_GT(std::fabs(first.w - 2 * flight.to_w), 10.0f) << "the chip flies at another size";
  EXPECT_EQ(w.road.tables().drawn_scale[w.index("b")], 1.0f);
  for (int k = 0; k < 90; ++k) w.frame(kFrame);
  EXPECT_EQ(w.road.tables().drawn_scale[w.index("b")], 2.0f);
}

bool landed_shown = false;

// A text "dest" appears in a box drawn at twice its size; the landing flies it in from
// the window's top left corner at its own size.
el::El landing_view(el::StateRef) {
  el::El box = el::El::column().key("box").size(100, 40).scale(2);
  if (landed_shown) box = std::move(box).child(el::El::text("Hey").key("dest"));
  return el::El::column().key("app").size(320, 200).padding(50).child(std::move(box));
}

// A landing travels with its own record at the size it lands at: it is not fitted, so its
// text is drawn at its box's scale all the way, as it is once it has landed.
TEST(TravelFit, ALandingIsDrawnAtItsOwnScale) {
  landed_shown = false;
  testing::Window w(landing_view);
  w.frame(kFrame);
  w.rt.tick = [](el::StateRef, runtime::Tx& tx, double) {
    if (landed_shown) return false;
    landed_shown = true;
    tx.landings.push_back({.key_path = "app/box/dest", .point = {0, 0}});
    tx.request_commit();
    return true;
  };
  std::vector<std::vector<draw::Instance>> flying;
  for (int k = 0; k <= 6; ++k) {
    w.frame(kFrame);
    const auto in_flight = w.road.feed().inputs().flights;
    ASSERT_NE(std::ranges::find(in_flight, w.node("dest").id), in_flight.end()) << k;
    flying.push_back(glyphs(w));
  }
  for (int k = 0; k < 90; ++k) w.frame(kFrame);
  ASSERT_EQ(w.road.tables().drawn_rect[w.index("box")].w, 200.0f);
  const std::vector<draw::Instance> landed = glyphs(w);
  ASSERT_EQ(landed.size(), 3u);
  for (std::size_t k = 0; k < flying.size(); ++k) {
    ASSERT_EQ(flying[k].size(), landed.size()) << k;
    for (std::size_t g = 0; g < landed.size(); ++g) {
      EXPECT_NEAR(flying[k][g].rect.z, landed[g].rect.z, 1.0f) << k << " glyph " << g;
      EXPECT_NEAR(flying[k][g].rect.w, landed[g].rect.w, 1.0f) << k << " glyph " << g;
    }
  }
  // On its way: away from where it lands.
  EXPECT_GT(std::fabs(flying[1][0].rect.y - landed[0].rect.y), 10.0f);
}

}  // namespace
}  // namespace kelp::runtime::paint
