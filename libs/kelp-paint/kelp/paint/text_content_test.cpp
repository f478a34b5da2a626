// Text painting: glyphs from a laid-out text, at the device scale the layout carries.
#include "kelp/paint/text_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "kelp/text/decorations.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace kelp::paint {
namespace {

using draw::Instance;
using draw::Vec4;

// All tests of the suite share one text context, so its glyph atlas keeps what earlier tests
// rasterized. A test that looks at the atlas slots has to clear them first.
class TextPaint : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { cx_ = new text::TextCx({}, "Inter", "Inter"); }
  static void TearDownTestSuite() {
    delete cx_;
    cx_ = nullptr;
  }

  // Lays the text out at size 16 with no width limit. The scale goes into the layout itself, so
  // the same scale must be handed to paint() for the result to be consistent.
  static TextContent text_at(std::string_view s, float device_scale) {
    text::TextStyle style;
    style.font_size = 16;
    return TextContent{.layout = text::layout_plain(*cx_, s, {}, style, 0, device_scale, text::unbounded),
                       .color = {0, 0, 0, 1},
                       .style = style};
  }

  // Runs content() for a node that holds just this text, into a fresh instance list, so the sizes
  // and indices the tests check count this paint alone. The glyph counter starts at zero and is
  // copied out when a test asks for it.
  static std::vector<Instance> paint(const TextContent& t, float device_scale, ContentParams p,
                                     std::uint32_t* count = nullptr) {
    std::vector<Instance> out;
    ContentFrame frame{.instances = &out, .device_scale = device_scale, .text = cx_};
    std::uint32_t glyphs = 0;
    const ContentNode node{.text = &t};
    content(frame, node, p, glyphs);
    if (count) *count = glyphs;
    return out;
  }

  // The box is 400 by 100 with its corner at the given point. The clip reaches from 0 to 1000 both
  // ways, so text near the origin is cut when a test narrows the clip itself.
  static ContentParams at(float x, float y) {
    ContentParams p;
    p.content_box = {x, y, x + 400, y + 100};
    p.sizing_box = p.content_box;
    p.clip = {{0, 0, 1000, 1000}, {}};
    return p;
  }

  // An atlas key holds the bits of the pixels-per-em float, so a bit cast gives the number back.
  // The set folds all glyphs of one size into one entry.
  static std::set<float> ppems() {
    std::set<float> out;
    for (const auto& [key, slot] : cx_->atlas.glyph_slots) out.insert(std::bit_cast<float>(key.ppem_bits));
    return out;
  }

  static text::TextCx* cx_;
};
text::TextCx* TextPaint::cx_ = nullptr;

TEST_F(TextPaint, DeviceScaleTwoDoublesGlyphsAndRastersAtTwiceThePixelsPerEm) {
  struct Drawn {
    std::vector<Instance> glyphs;
    std::set<float> ppems;
  };
  auto draw = [&](float scale) {
    // Without this, the size 16 slots of the first run would still be there when the second run is
    // read, and its set would hold 16 as well as 32.
    cx_->atlas.glyph_slots.clear();
    const TextContent t = text_at("Hello", scale);
    // Members in a braced list are evaluated in order, so the paint has filled the atlas before
    // ppems() reads it.
    return Drawn{paint(t, scale, at(10 * scale, 10 * scale)), ppems()};
  };
  const Drawn one = draw(1);
  const Drawn two = draw(2);
  EXPECT_EQ(one.ppems, std::set<float>{16});
  EXPECT_EQ(two.ppems, std::set<float>{32});  // the layout carries the scale: never 64
  ASSERT_EQ(one.glyphs.size(), two.glyphs.size());
  ASSERT_FALSE(one.glyphs.empty());
  float w1 = 0, w2 = 0;
  for (std::size_t i = 0; i < one.glyphs.size(); ++i) {
    EXPECT_EQ(one.glyphs[i].params.y, 2.0f);
    EXPECT_EQ(one.glyphs[i].uv.z, 0.0f);  // at rest: exact texels
    EXPECT_EQ(two.glyphs[i].uv.z, 0.0f);
    // The origin is scaled along with the text (10 becomes 20), so the whole x doubles and not
    // just the advance within the line.
    EXPECT_NEAR(two.glyphs[i].rect.x, 2 * one.glyphs[i].rect.x, 2.0f) << i;
    w1 += one.glyphs[i].rect.w;
    w2 += two.glyphs[i].rect.w;
  }
  EXPECT_NEAR(w2 / w1, 2.0f, 0.25f);
}

TEST_F(TextPaint, GlyphQuadsLandOnWholePixelsWhileTheCaretKeepsItsPlace) {
  // The origin's fraction (0.3) goes into the glyphs' subpixel phase, not their quads.
  TextContent t = text_at("Snap", 1);
  // The view holds a pointer to this state, so the state has to live until the paint is done.
  const auto state = el::EditState::from_text("Snap");
  t.edit = EditView{.state = &state, .focused = true};
  ContentParams p = at(10.3f, 20.6f);
  p.snap_text = true;
  p.caret_visible = true;
  p.caret_rect = {10.3f, 20.6f, 1, 16};
  const auto out = paint(t, 1, p);
  ASSERT_GT(out.size(), 1u);
  // The loop stops one short of the end: the last instance is the caret, which is checked on its
  // own below and stays on fractions.
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    EXPECT_EQ(out[i].rect.x, std::round(out[i].rect.x)) << i;
    EXPECT_EQ(out[i].rect.y, std::round(out[i].rect.y)) << i;
  }
  EXPECT_EQ(out.back().rect, (Vec4{10.3f, 20.6f, 1, 16}));
  // The offset is the position less its nearest whole pixel, so it can be negative: 10.3 rounds
  // down to 10 and gives 0.3, 20.6 rounds up to 21 and gives -0.4.
  EXPECT_EQ(text_snap_offset(10.3f), 10.3f - 10.0f);
  EXPECT_EQ(text_snap_offset(20.6f), 20.6f - 21.0f);
  EXPECT_EQ(text_snap_offset(10.01f), 0.0f);  // below 1/64: nothing moves
}

TEST_F(TextPaint, GlyphsOutsideTheClipAreCulledAndCounted) {
  const TextContent t = text_at("Hello", 1);
  std::uint32_t all = 0, some = 0;
  const auto full = paint(t, 1, at(0, 0), &all);
  ContentParams clipped = at(0, 0);
  // The clip's right edge lies half a pixel before the second glyph's quad, so the glyphs from
  // there on start outside it. The counter must follow the instances painted, not the length of
  // the text.
  clipped.clip.clip = {0, 0, full[1].rect.x - 0.5f, 1000};
  const auto cut = paint(t, 1, clipped, &some);
  EXPECT_EQ(all, full.size());
  EXPECT_EQ(some, cut.size());
  EXPECT_LT(cut.size(), full.size());
}

TEST_F(TextPaint, FlightTargetDrawsNoGlyphsButItsCaret) {
  TextContent t = text_at("Fly", 1);
  t.flight_target = true;
  const auto state = el::EditState::from_text("Fly");
  t.edit = EditView{.state = &state, .focused = true, .caret_color = {0, 0, 1, 1}};
  ContentParams p = at(0, 0);
  p.caret_visible = true;
  p.caret_rect = {5, 6, 1, 20};
  const auto out = paint(t, 1, p);
  // The single instance is the caret: being a flight target takes away the glyphs but not the
  // editing marks. Its fill is the view's caret colour, not the text's black.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].rect, (Vec4{5, 6, 1, 20}));
  EXPECT_EQ(out[0].fill, (Vec4{0, 0, 1, 1}));
}

TEST_F(TextPaint, MisspeltWordsGetWavesUnlessTheCaretIsInThem) {
  struct Case {
    const char* name;
    bool focused;
    std::uint32_t caret;
    bool waved;
  };
  // The misspelt word is bytes [0, 3). A caret at 3, right behind its last letter, still counts as
  // in the word, while 6 lies in "cat". Without focus the caret's place does not matter.
  const std::vector<Case> cases = {
      {"caret inside", true, 2, false},
      {"caret at the last byte", true, 3, false},
      {"caret elsewhere", true, 6, true},
      {"not focused", false, 2, true},
  };
  for (const auto& c : cases) {
    TextContent t = text_at("teh cat", 2);
    t.flight_target = true;  // waves only
    auto state = el::EditState::from_text("teh cat");
    state.anchor = state.caret = c.caret;
    t.edit = EditView{.state = &state, .focused = c.focused, .spell_check = true, .misspelt = {{0, 3}}};
    const auto out = paint(t, 2, at(0, 0));
    // With the glyphs gone, whatever is painted is a wave, so an empty list means no wave.
    EXPECT_EQ(!out.empty(), c.waved) << c.name;
    if (!c.waved) continue;
    // Device scale 2, C = 1: two pixels thick, height changes every two columns.
    ASSERT_GE(out.size(), 6u);
    // Heights are compared with the first column's, which keeps the check free of where the line's
    // baseline falls.
    const float top = out[0].rect.y;
    // Each instance is one column, 1 pixel wide and 2 high. The height moves by 2 pixels after
    // every second column: 0, 0, 2, 2, 4, 4.
    const std::vector<float> offsets = {0, 0, 2, 2, 4, 4};
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      EXPECT_EQ(out[i].rect.y - top, offsets[i]) << c.name << " column " << i;
      EXPECT_EQ(out[i].rect.w, 2.0f);
      EXPECT_EQ(out[i].rect.z, 1.0f);
      EXPECT_EQ(out[i].fill, (Vec4{1, 0, 0, 1}));
    }
  }
}

TEST_F(TextPaint, LinkBoxesComeBeforeTheGlyphsAndKeepTheExactOrigin) {
  TextContent t = text_at("go here now", 1);
  const std::vector<el::TextLink> links = {
      {.details = el::LinkDetails{.hover = {.text_color = el::Color{0, 0, 1, 1}, .background = el::Color{1, 1, 0, 1}}},
       .range = {3, 7}}};
  t.links = links;
  // The hovered link is named by its index in the list of links.
  t.link_state = {.hovered = 0};
  ContentParams p = at(10.3f, 20);
  p.snap_text = true;
  const auto out = paint(t, 1, p);
  ASSERT_GT(out.size(), 1u);
  EXPECT_EQ(out[0].params.y, 0.0f);               // the link's background box
  EXPECT_EQ(out[0].fill, (Vec4{1, 1, 0, 1}));
  EXPECT_NE(out[0].rect.x, std::round(out[0].rect.x));  // boxes keep the 0.3 fraction
  std::size_t blue = 0;
  for (std::size_t i = 1; i < out.size(); ++i) {
    // The link fits on one line and so has a single box. Everything after it has to be a glyph,
    // which is why this loop can start at 1.
    EXPECT_EQ(out[i].params.y, 2.0f);
    if (out[i].fill == Vec4{0, 0, 1, 1}) ++blue;
  }
  EXPECT_EQ(blue, 4u);  // "here" in the link's text colour
  t.record_colours = {{0, 2, el::Color{0, 1, 0, 1}}};
  std::size_t green = 0;
  // The comparison adds 1 for each match. The link is still hovered here, and the record's range
  // [0, 2) lies outside it.
  for (const auto& in : paint(t, 1, p)) green += in.fill == Vec4{0, 1, 0, 1};
  EXPECT_EQ(green, 2u);  // "go" in its decoration record's colour
  t.link_state = {};
  // The glyphs stay, so the list gets shorter by exactly the one background box.
  EXPECT_EQ(paint(t, 1, p).size(), out.size() - 1);  // no state: no look, no box
}

TEST_F(TextPaint, EmptyFieldShowsItsPlaceholderIndentedByItsFirstBlock) {
  const el::EditState empty;
  // Gives the left edge of the leftmost placeholder glyph, and checks on the way that everything
  // painted has the placeholder's colour. The start value is far to the right of any glyph, so the
  // first one replaces it.
  auto first_x = [&](std::optional<text::BlockKind> block) {
    TextContent t = text_at("", 1);
    t.first_block = block;
    t.edit = EditView{.state = &empty, .placeholder = "Type", .placeholder_color = {0.5f, 0.5f, 0.5f, 1}};
    const auto out = paint(t, 1, at(0, 0));
    EXPECT_FALSE(out.empty());
    float x = 1e9f;
    for (const auto& in : out) {
      EXPECT_EQ(in.fill, (Vec4{0.5f, 0.5f, 0.5f, 1}));
      x = std::min(x, in.rect.x);
    }
    return x;
  };
  // Both runs use the same origin and the same first letter, so the difference is the block's
  // indent alone: 23 pixels at device scale 1.
  EXPECT_NEAR(first_x(text::BlockKind{1, 0}) - first_x(std::nullopt), 23.0f, 0.5f);
  TextContent hidden = text_at("", 1);
  // A field hidden by a flight paints nothing, not even the placeholder its empty text would
  // otherwise bring up.
  hidden.edit = EditView{.state = &empty, .hidden_by_flight = true, .placeholder = "Type"};
  EXPECT_TRUE(paint(hidden, 1, at(0, 0)).empty());
}

// A weight above zero means the field is still hidden. The share of progress at which it falls to
// zero depends on the height change: 0.25 when going from 20 to 30, 0.4 when going from 20 to 22.
TEST(LeavingFlight, WeightHidesTheFieldUntilItsShare) {
  const LeavingFlight resized{.progress = 0.2f, .old_height = 20, .destination_height = 30};
  EXPECT_GT(leaving_flight_weight(resized, 0, false), 0.0f);
  EXPECT_LE(leaving_flight_weight({.progress = 0.25f, .old_height = 20, .destination_height = 30}, 0, false), 0.0f);
  EXPECT_GT(leaving_flight_weight({.progress = 0.39f, .old_height = 20, .destination_height = 22}, 0, false), 0.0f);
  EXPECT_LE(leaving_flight_weight({.progress = 0.4f, .old_height = 20, .destination_height = 22}, 0, false), 0.0f);
  // With the last argument true, the clock decides instead of the progress: a flight begun at 1.0
  // still weighs at 1.1 and is at exactly zero at 1.15.
  EXPECT_GT(leaving_flight_weight({.start = 1.0}, 1.1, true), 0.0f);
  EXPECT_EQ(leaving_flight_weight({.start = 1.0}, 1.15, true), 0.0f);
}

TEST_F(TextPaint, BulletedBlockDrawsItsMarkerBeforeTheText) {
  text::TextStyle style;
  style.font_size = 16;
  const std::vector<text::BlockKind> blocks = {{1, 0}};
  const text::LayoutRequest request{.text = "item", .scale = 1, .blocks = blocks, .style = &style};
  TextContent t = text_at("item", 1);
  t.layout = text::layout(*cx_, request);
  // Layout and paint each take the block list. They must be given the same one, since the marker
  // is painted into room that the layout made for it.
  t.rich = text::paint::RichText{.style = style, .blocks = blocks};
  // The same word without blocks is the yardstick: its glyphs are in both paints, so a larger
  // count can come just from the marker.
  const auto plain = paint(text_at("item", 1), 1, at(0, 0));
  const auto with_marker = paint(t, 1, at(0, 0));
  EXPECT_GT(with_marker.size(), plain.size());
}

TEST_F(TextPaint, PillDrawsItsBackgroundAndIcon) {
  // Static storage keeps the icon's address valid after this test ends, while the suite's shared
  // text context lives on.
  static const text::IconSource icon{"<rect width=\"16\" height=\"16\"/>", 16};
  text::TextStyle style;
  style.font_size = 16;
  // The object covers bytes [4, 8), the word "pill". The item in t.pills has to name the same
  // range, or the box and the icon would not belong to the place the layout set aside.
  const std::vector<text::InlineObject> objects = {{true, std::nullopt, 4, 8}};
  const text::LayoutRequest request{.text = "see pill here", .scale = 1, .inline_objects = objects, .style = &style};
  TextContent t = text_at("see pill here", 1);
  t.layout = text::layout(*cx_, request);
  t.pills = {text::InlineItem{.icon = &icon, .start = 4, .end = 8}};
  t.pill_style = {.look = PillLook::BackgroundAndForeground, .background = {0, 1, 0, 1}, .foreground = {1, 0, 1, 1}};
  const auto out = paint(t, 1, at(0, 0));
  std::size_t backgrounds = 0, icons = 0;
  for (const auto& in : out) {
    backgrounds += in.params.y == 0.0f && in.fill == Vec4{0, 1, 0, 1};
    // The icon is painted as a glyph-like instance (params.y is 2) and takes its colour from the
    // fill, whereas the background is a plain box with params.y 0.
    icons += in.params.y == 2.0f && in.fill == Vec4{1, 0, 1, 1};
  }
  EXPECT_EQ(backgrounds, 1u);
  EXPECT_EQ(icons, 1u);  // in the style's foreground colour
}

TEST(TextAlignment, CentredByTheRoundedUpLayoutWidth) {
  using text::TextAlign;
  using text::LineAlign;
  // The box is 200 wide and 150.2 rounds up to 151, which leaves 49: half of it, 24.5, goes to the
  // left of centred text. End alignment puts all of it there.
  EXPECT_EQ(aligned_x(10, 210, 150.2f, 1, TextAlign::centre, LineAlign::Start), 10 + 24.5f);
  EXPECT_EQ(aligned_x(10, 210, 150.2f, 1, TextAlign::end, LineAlign::Start), 210 - 151.0f);
  // Lines that the layout has already aligned to their end are not moved again: x stays at the
  // box's left edge, even though centring is asked for.
  EXPECT_EQ(aligned_x(10, 210, 150.2f, 1, TextAlign::centre, LineAlign::End), 10.0f);
  // The width is in layout units and is scaled first: 100 at 1.5 is 150, which leaves 50 and so 25
  // on each side.
  EXPECT_EQ(aligned_x(10, 210, 100, 1.5f, TextAlign::centre, LineAlign::Start), 10 + 25.0f);
}

TEST_F(TextPaint, CompositionUnderlineIsOnePointOnTheClusterBottoms) {
  // The state's own text stays "hi". The composition is held beside it and shown at the caret,
  // byte 2, which makes "hixy" the text to lay out.
  auto state = el::EditState::from_text("hi");
  state.anchor = state.caret = 2;
  state.composition = el::Composition{.text = "xy"};
  TextContent t = text_at("hixy", 2);  // the displayed text, pre-edit in place
  t.edit = EditView{.state = &state, .focused = true, .spell_check = true, .misspelt = {{0, 2}}};
  // Paints anew on each call and keeps the boxes. Since the view points at the state, changes made
  // to the state between two calls are seen by the second.
  auto bars = [&] {
    std::vector<Instance> out;
    for (const auto& in : paint(t, 2, at(0, 0))) {
      if (in.params.y == 0.0f) out.push_back(in);
    }
    return out;
  };
  const auto composed = bars();
  ASSERT_FALSE(composed.empty());  // and no waves while composing
  for (const auto& in : composed) {
    EXPECT_EQ(in.rect.w, 2.0f);  // one point at device scale 2
    // Black is the text's colour. A wave would be red, so this check also fails if the misspelt
    // range given above were painted.
    EXPECT_EQ(in.fill, (Vec4{0, 0, 0, 1}));
  }
  state.secure = 1;  // a secure field shows no composition and is never spell-checked
  state.composition.reset();
  // The misspelt range is still in the view, so this shows that the secure flag alone is enough to
  // stop the waves.
  EXPECT_TRUE(bars().empty());
}

// A mark's fill is one band per line piece under the glyphs, placed from the text's
// origin with corners of 2 points; a selection over it is painted above it.
TEST_F(TextPaint, MarkFillsLieUnderTheGlyphsAndTheSelection) {
  TextContent t = text_at("one two three", 2);
  t.mark_fills = {{.start = 4, .end = 7, .color = el::Color{1, 1, 0, 0.5f}}};  // "two"
  t.selected = std::pair<std::uint32_t, std::uint32_t>(4, 7);
  t.selection_color = {0, 0, 1, 0.25f};
  std::uint32_t glyphs = 0;
  const auto out = paint(t, 2, at(10, 20), &glyphs);
  // The text has 13 characters, two of them spaces. Spaces give no instance and are not counted.
  EXPECT_EQ(glyphs, 11u);
  ASSERT_EQ(out.size(), 13u) << "the fill, the selection and eleven glyphs";
  // The range lies on one line, so it has a single rectangle. The mark and the selection cover the
  // same bytes and must give the same band.
  const text::RangeRect b = text::range_rects(*t.layout, 4, 7).at(0);
  const Vec4 band{10 + b.x0, 20 + b.y0, b.x1 - b.x0, b.y1 - b.y0};  // C = 1: layout units are pixels
  EXPECT_EQ(out[0].rect, band);
  EXPECT_EQ(out[0].fill, (Vec4{0.5f, 0.5f, 0, 0.5f}));  // premultiplied
  EXPECT_EQ(out[0].radii, (Vec4{4, 4, 4, 4}));          // 2 points at device scale 2
  EXPECT_EQ(out[0].params, (Vec4{0, 0, 0, 1}));
  EXPECT_EQ(out[1].rect, band);
  // The selection's colour is premultiplied as well: blue 1 at alpha 0.25 becomes 0.25.
  EXPECT_EQ(out[1].fill, (Vec4{0, 0, 0.25f, 0.25f}));
  for (std::size_t i = 2; i < out.size(); ++i) EXPECT_EQ(out[i].params.y, 2.0f) << "glyph " << i;
  t.mark_fills.clear();
  t.selected.reset();
  EXPECT_EQ(paint(t, 2, at(10, 20)).size(), 11u);
}

// A focused field paints its own selection, however it runs, as marked bands; an
// unfocused, collapsed or composing field paints none.
TEST_F(TextPaint, FocusedFieldPaintsItsOwnSelection) {
  struct Case {
    const char* name;
    bool focused;
    std::uint32_t anchor, caret;
    bool composing;
    bool painted;
  } cases[] = {
      {"forward", true, 2, 8, false, true},   {"backward", true, 8, 2, false, true},
      {"not focused", false, 2, 8, false, false}, {"collapsed", true, 5, 5, false, false},
      {"composing", true, 2, 8, true, false},
  };
  for (const Case& c : cases) {
    TextContent t = text_at("hello world", 1);
    t.flight_target = true;  // no glyphs
    auto state = el::EditState::from_text("hello world");
    state.anchor = c.anchor;
    state.caret = c.caret;
    // An empty composition will do: that one is present stops the selection band, not what it
    // contains.
    if (c.composing) state.composition = el::Composition{};
    t.edit = EditView{.state = &state, .focused = c.focused, .selection_color = {0, 0.5f, 0, 0.5f}};
    std::vector<Instance> bands;
    for (const auto& in : paint(t, 1, at(10, 20))) {
      // The selection colour has green 0.5 at alpha 0.5, so its premultiplied fill has green 0.25.
      // Looking for that fill leaves other boxes out of the count.
      if (in.fill == Vec4{0, 0.25f, 0, 0.5f}) bands.push_back(in);
    }
    ASSERT_EQ(bands.size(), c.painted ? 1u : 0u) << c.name;
    if (!c.painted) continue;
    // One expected range serves both directions, since anchor 8 with caret 2 has to paint the same
    // band as 2 with 8.
    const text::RangeRect b = text::range_rects(*t.layout, 2, 8).at(0);
    EXPECT_EQ(bands[0].rect, (Vec4{10 + b.x0, 20 + b.y0, b.x1 - b.x0, b.y1 - b.y0})) << c.name;
    EXPECT_EQ(bands[0].radii, (Vec4{2, 2, 2, 2})) << c.name;
  }
}

// A hidden secure field highlights the bullets that stand for its selected characters;
// a multi-line one, whose mask does not follow the text, its whole mask.
TEST_F(TextPaint, HiddenSecureFieldHighlightsItsBullets) {
  const std::string secret = "h\xC3\xA9llo w\xC3\xB6rld";  // two-byte characters at bytes 1 and 8
  struct Case {
    const char* name;
    el::LineMode mode;
    std::uint32_t anchor, caret;
    // One bullet takes 3 bytes, so character n begins at byte 3n. Bytes 1 to 6 of the text are
    // characters 1 to 5 and give [3, 15). Byte 10 is character 8, as two characters before it take
    // two bytes each, and gives 24. The multi-line mask is 36 bytes, twelve bullets for eleven
    // characters.
    std::uint32_t start, end;  // in the displayed bullets
  } cases[] = {
      {"one line", el::LineMode::Single, 1, 6, 3, 15},
      {"backward, over a two-byte character", el::LineMode::Single, 10, 1, 3, 24},
      {"multi-line mask", el::LineMode::Multi, 1, 6, 0, 36},
  };
  for (const Case& c : cases) {
    auto state = el::EditState::from_text(secret);
    // Secure flag and line mode are set before display_text() is called, because they decide which
    // bullets are laid out.
    state.secure = 1;
    state.mode = c.mode;
    state.anchor = c.anchor;
    state.caret = c.caret;
    TextContent t = text_at(state.display_text().text, 1);
    t.flight_target = true;  // no glyphs
    t.edit = EditView{.state = &state, .focused = true, .selection_color = {0, 0.5f, 0, 0.5f}};
    std::vector<Instance> bands;
    for (const auto& in : paint(t, 1, at(10, 20))) {
      if (in.fill == Vec4{0, 0.25f, 0, 0.5f}) bands.push_back(in);
    }
    ASSERT_EQ(bands.size(), 1u) << c.name;
    const text::RangeRect b = text::range_rects(*t.layout, c.start, c.end).at(0);
    EXPECT_EQ(bands[0].rect, (Vec4{10 + b.x0, 20 + b.y0, b.x1 - b.x0, b.y1 - b.y0})) << c.name;
  }
}

// A selection of a shortened text maps onto what is shown: one that ends in the hidden
// part covers the ellipsis, one wholly inside it is the ellipsis.
TEST_F(TextPaint, SelectionOfAShortenedTextMapsOntoTheEllipsis) {
  // "Hello wonderful world" shown as "Hello w…": bytes [7, 21) became the ellipsis.
  TextContent t = text_at("Hello w\xE2\x80\xA6", 1);
  // The ellipsis is 3 bytes long, so the text shown ends at byte 10. An offset inside [7, 21) has
  // no place of its own there: a start goes to 7 and an end to 10. That turns [2, 12) into [2, 10)
  // and [9, 21) into [7, 10).
  t.elided = Elision{.start = 7, .end = 21};
  t.flight_target = true;
  t.selection_color = {0, 0, 1, 1};
  struct Case {
    const char* name;
    std::uint32_t start, end;
    std::uint32_t shown_start, shown_end;
  } cases[] = {
      {"before the cut", 0, 5, 0, 5},
      {"ending in the hidden part", 2, 12, 2, 10},
      {"wholly hidden", 9, 21, 7, 10},
  };
  for (const Case& c : cases) {
    t.selected = std::pair(c.start, c.end);
    const auto out = paint(t, 1, at(10, 20));
    ASSERT_EQ(out.size(), 1u) << c.name;
    const text::RangeRect b = text::range_rects(*t.layout, c.shown_start, c.shown_end).at(0);
    EXPECT_EQ(out[0].rect, (Vec4{10 + b.x0, 20 + b.y0, b.x1 - b.x0, b.y1 - b.y0})) << c.name;
  }
}

// A long rich text scrolled in its clip paints, of what the clip shows, what painting it
// with nothing culled paints there: the bands and markers of its blocks (nested lists
// numbered from the top), the boxes and colours of links that wrap across lines, mark
// fills, record colours and glyphs; with the first lines, a partly shown line in the
// middle and the last lines in view.
TEST_F(TextPaint, AScrolledLongRichTextPaintsInItsClipWhatAnUnculledPaintDoes) {
  text::TextStyle style;
  style.font_size = 14;
  style.line_height = 20;
  const text::BlockKind kinds[] = {{2, 0}, {2, 1}, {1, 1}, {3, 0}, {3, 0}, {4, 0}, {0, 0}, {1, 2}};
  std::string s;
  std::vector<text::BlockKind> blocks;
  std::vector<el::TextLink> links;
  std::vector<ColouredRange> fills, colours;
  for (std::uint32_t i = 0; i < 120; ++i) {
    if (i > 0) s += '\n';
    // Taken after the line break was added, so every range below starts at the "item" of its own
    // paragraph.
    const auto at = static_cast<std::uint32_t>(s.size());
    s += "item " + std::to_string(i) + " holds a link that wraps onto its next line";
    blocks.push_back(kinds[i % std::size(kinds)]);
    links.push_back({.details = el::LinkDetails{.hover = {.text_color = el::Color{0, 0, 1, 1},
                                                          .background = el::Color{1, 1, 0, 1}}},
                     .range = {at + 8, at + 40}});
    if (i % 5 == 0) fills.push_back({.start = at, .end = at + 4, .color = el::Color{1, 0, 0, 0.5f}});
    if (i % 7 == 0) colours.push_back({.start = at + 5, .end = at + 9, .color = el::Color{0, 1, 0, 1}});
  }
  TextContent t;
  t.layout = text::layout(
      *cx_, {.text = s, .scale = 1, .max_width = 220, .blocks = blocks, .style = &style, .wrap = 1});
  t.style = style;
  t.rich = text::paint::RichText{
      .style = style, .blocks = blocks, .code_band = {0.5f, 0.5f, 0.5f, 1}, .quote_bar = {1, 1, 1, 1}};
  t.links = links;
  t.mark_fills = fills;
  t.record_colours = colours;
  ASSERT_GT(t.layout->line_count(), 200u);  // far more than the clip shows
  const float height = t.layout->height;
  const Vec4 clip{0, 0, 400, 150};
  // What a paint shows in the clip, without the clip it was cut by.
  const auto shown = [&](std::vector<Instance> all) {
    std::erase_if(all, [&](const Instance& in) {
      return in.rect.x + in.rect.z <= clip.x || in.rect.x >= clip.z || in.rect.y + in.rect.w <= clip.y ||
             in.rect.y >= clip.w;
    });
    for (Instance& in : all) {
      in.clip = {};
      in.fade = {};
    }
    return all;
  };
  struct Case {
    const char* name;
    float scroll;
  };
  // The middle case starts at a fraction so that lines are cut at the edges. The last one puts the
  // final 150 pixels of the text in view.
  const Case cases[] = {{"first lines", 0}, {"a line cut in the middle", 2003.5f}, {"last lines", height - 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The link of the paragraph in the middle of the clip shows hovered.
    const text::Line middle = t.layout->line(t.layout->line_under(c.scroll + 75));
    // The line breaks before the line's start give its paragraph's number. A line after three
    // breaks is in paragraph 3, and so link 3 is hovered, also when the line is a wrapped one.
    t.link_state = {.hovered = static_cast<std::size_t>(std::count(s.begin(), s.begin() + middle.text_start, '\n'))};
    ContentParams p;
    // Scrolling moves the box up while the clip stays where it is.
    p.content_box = {0, -c.scroll, 400, height - c.scroll};
    p.sizing_box = p.content_box;
    p.clip = {clip, {}};
    ContentParams unculled = p;
    unculled.clip = {{-1e6f, -1e6f, 1e6f, 1e6f}, {}};
    const std::vector<Instance> cut = paint(t, 1, p), whole = paint(t, 1, unculled);
    const std::vector<Instance> want = shown(whole);
    // Compares the lists in order, so a change in what lies above what is found as well as a
    // missing instance.
    EXPECT_EQ(shown(cut), want);
    EXPECT_GT(want.size(), 50u);
    // Guards against passing by culling nothing: the clipped paint must have less than a quarter
    // of all instances, including any it paints beyond the edges.
    EXPECT_LT(cut.size() * 4, whole.size());  // the rest was not painted
    std::size_t yellow = 0, bands = 0;
    for (const Instance& in : want) {
      yellow += in.fill == Vec4{1, 1, 0, 1};
      bands += in.params.y == 0.0f && in.radii.x > 0;
    }
    EXPECT_GT(yellow, 0u) << "the hovered link's box";
    EXPECT_GT(bands, 0u) << "markers and bands";
  }
}

TEST(Reveal, Factor) {
  const RevealMark reveal{.marks = {{0, 1.0}, {4, 2.0}}, .duration = 0.3f};
  // Byte 2 goes by the last mark at or before it, the one at byte 0 from time 1.0. At 1.15 half of
  // the 0.3 has passed, which gives 0.875. Byte 5 goes by the mark at 4 instead.
  EXPECT_FLOAT_EQ(reveal_factor(reveal, 2, 1.15), 0.875f);  // 1 − 0.5³
  EXPECT_EQ(reveal_factor(reveal, 5, 1.15), 0.0f);          // its mark lies in the future
  RevealMark instant = reveal;
  instant.duration = 0;
  // With no duration there is nothing to ease, and the factor jumps from 0 to 1 at the mark's own
  // time.
  EXPECT_EQ(reveal_factor(instant, 5, 2.0), 1.0f);
  EXPECT_EQ(reveal_factor(instant, 5, 1.99), 0.0f);
  const RevealMark later{.marks = {{3, 0.0}}, .duration = 0.3f};
  EXPECT_EQ(reveal_factor(later, 1, 0.0), 1.0f);  // no mark at or before the byte
}

}  // namespace
}  // namespace kelp::paint
