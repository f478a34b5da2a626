// Text context set-up, the frame end, strips, labels and the thread's font setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "kelp/text/layout.h"
#include "kelp/text/strip.h"
#include "kelp/text/text_cx.h"

namespace kelp::text {
namespace {

// One context serves every test of the suite, so cached layouts, strips and settings carry over
// from test to test. A test that changes a setting puts it back, and one that needs a known cache
// state builds its own context.
class Context : public ::testing::Test {
 protected:
  // The last name is deliberately one that no installed font has, so `FontSetUp` can check how a
  // missing family is recorded.
  static void SetUpTestSuite() { cx_ = new TextCx({}, "Inter", "No Such Family Here"); }
  static void TearDownTestSuite() {
    delete cx_;
    cx_ = nullptr;
  }
  static TextCx* cx_;
  TextStyle style_;
};
TextCx* Context::cx_ = nullptr;

// The checks depend on fonts installed on the machine: Noto Color Emoji, DejaVu and a CJK family
// with a JP face.
TEST_F(Context, FontSetUp) {
  ASSERT_TRUE(cx_->emoji_family) << "fonts-noto-color-emoji is needed";
  EXPECT_EQ(cx_->collection.family_name(*cx_->emoji_family), "Noto Color Emoji");
  EXPECT_TRUE(cx_->collection.find_family("DejaVu Sans"));
  EXPECT_FALSE(cx_->collection.find_family("No Such Family Here"));
  // The name was given in mixed case but is looked up in lower case, the form in which tried names
  // are kept.
  EXPECT_TRUE(cx_->tried_families.contains("no such family here"));
  // The CJK fallbacks are installed for every key; Japanese prefers the JP face.
  const auto* ja = cx_->collection.fallbacks("Hani", "ja");
  ASSERT_TRUE(ja);
  EXPECT_NE(cx_->collection.family_name(ja->front()).find("JP"), std::string::npos) << cx_->collection.family_name(ja->front());
  const auto* mo = cx_->collection.fallbacks("Hani", "zh-MO");
  const auto* hk = cx_->collection.fallbacks("Hani", "zh-HK");
  ASSERT_TRUE(mo && hk);
  // The lists themselves are compared, so Macau and Hong Kong must agree on every family and its
  // order.
  EXPECT_EQ(*mo, *hk);
  // Application fonts replace the built-in faces.
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", std::ios::binary);
  std::vector<std::uint8_t> serif{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  TextCx app({serif}, "DejaVu Serif", "DejaVu Serif");
  ASSERT_EQ(app.own_families.size(), 1u);
  EXPECT_EQ(app.collection.family_name(app.own_families[0]), "DejaVu Serif");
  EXPECT_FALSE(app.collection.find_family("Inter"));
}

TEST_F(Context, FrameEndInvalidatesStaleOwnersAndTrims) {
  auto a = layout_plain(*cx_, "owner text", {}, style_, 0, 1, unbounded);
  // This first value only gives `owner` a start. The loop then finds the entry holding the same
  // record as `a`, since the first entry in the cache may belong to an earlier test.
  std::uint64_t owner = cx_->layouts.begin()->second.owner;
  for (const auto& [k, e] : cx_->layouts) {
    if (e.value.same_record(a)) owner = e.owner;
  }
  // Used in the current frame: survives its invalidation.
  cx_->stale_owners.insert(owner);
  end_frame(*cx_);
  EXPECT_TRUE(cx_->latest_layouts.contains(owner));
  // The owner is marked again, but this time nothing has used its layout since the last frame end,
  // so the index entry has to go.
  cx_->stale_owners.insert(owner);
  end_frame(*cx_);
  EXPECT_FALSE(cx_->latest_layouts.contains(owner));
  EXPECT_TRUE(cx_->stale_owners.empty());
}

// Frames that each lay out a new text: once the trim drops the oldest layout every frame,
// the new layout's cache entry and index entry are the nodes the trims kept, and the
// spares stay within their bound throughout.
TEST_F(Context, SteadyFramesInsertIntoTheNodesTheTrimKept) {
  // A context of its own starts with empty caches, so entries from other tests cannot shift the
  // frame at which trimming starts.
  TextCx cx({}, "Inter", "Inter");
  const std::size_t budget_texts = cache_budget / text_cost(9) + 2;
  std::size_t reused = 0;
  for (std::size_t frame = 0; frame < budget_texts + 20; ++frame) {
    // The earlier frames only fill the cache; the 20 after them are the ones checked.
    const bool steady = frame >= budget_texts;
    // The addresses are taken before the layout call, from the back of each spare list, where the
    // next node is expected to come from. A map node keeps its element in place when it is taken
    // out and put back, so equal addresses later prove the reuse.
    const CacheEntry<TextLayout>* kept_entry =
        cx.spare_layout_nodes.nodes.empty() ? nullptr : &cx.spare_layout_nodes.nodes.back().mapped();
    const std::uint64_t* kept_index =
        cx.spare_index_nodes.nodes.empty() ? nullptr : &cx.spare_index_nodes.nodes.back().mapped();
    // Starting at 100000 keeps the number at six digits, so all the texts have the same length.
    const std::string text = "row " + std::to_string(100000 + frame);
    const auto out = layout_plain(cx, text, {}, style_, 0, 1, unbounded);
    if (steady) {
      ASSERT_NE(kept_entry, nullptr) << frame;
      ASSERT_NE(kept_index, nullptr) << frame;
      const auto entry =
          std::ranges::find_if(cx.layouts, [&](const auto& kv) { return kv.second.value.same_record(out); });
      ASSERT_NE(entry, cx.layouts.end()) << frame;
      EXPECT_EQ(&entry->second, kept_entry) << frame;
      EXPECT_EQ(&cx.latest_layouts.at(entry->second.owner), kept_index) << frame;
      ++reused;
    }
    end_frame(cx);
    EXPECT_LE(cx.spare_layout_nodes.nodes.size(), layout_cache::SpareNodes<Cache<TextLayout>>::capacity) << frame;
    EXPECT_LE(cx.spare_index_nodes.nodes.size(), cx.spare_index_nodes.capacity) << frame;
  }
  // Guards against a loop that never reached the steady frames and so checked nothing.
  EXPECT_EQ(reused, 20u);
}

TEST_F(Context, LabelsShareOneLayoutAndCallsAreTimed) {
  int calls = 0;
  std::chrono::nanoseconds total{0};
  cx_->text_phase = [&](std::chrono::nanoseconds t) {
    ++calls;
    total += t;
  };
  auto a = layout_label(*cx_, "Label", style_, 2);
  auto b = layout_label(*cx_, "Label", style_, 2);
  // The callback holds references to this test's locals while the context lives on, so it must be
  // removed before they go out of scope.
  cx_->text_phase = nullptr;
  EXPECT_TRUE(a.same_record(b));
  // The second call is counted too, although it returns the layout of the first.
  EXPECT_EQ(calls, 2);
  EXPECT_GT(total.count(), 0);
}

TEST_F(Context, EditFlagBreaksAnywhere) {
  LayoutRequest r;
  // Twenty letters without a space offer no ordinary break, so a second line can only come from
  // breaking inside the word.
  r.text = "abcdefghijabcdefghij";
  r.edit_flag = 1;
  r.cacheable = false;
  r.wrap = 1;
  r.max_width = 30;
  auto l = layout(*cx_, r);
  // Breaking anywhere: a long word still wraps within the width.
  ASSERT_GT(l->line_count(), 1u);
  // The 0.001 allows for rounding when advances are summed.
  for (std::size_t li = 0; li < l->line_count(); ++li) EXPECT_LE(l->line(li).advance, 30.001f);
}

TEST_F(Context, StripsSegmentsAndSecureBypass) {
  auto [empty, k0] = shaped_strip(*cx_, {"", 1, false}, style_, 1);
  // Even an empty text has the closing segment, at index 0 and x 0.
  ASSERT_EQ(empty->segments.size(), 1u);
  EXPECT_EQ(empty->segments[0].text_index, 0u);
  EXPECT_EQ(empty->segments[0].x, 0);
  auto [two, k1] = shaped_strip(*cx_, {"hello world", 2, false}, style_, 1);
  // "hello world" gives segments at bytes 0 and 6, plus the closing one at the end.
  ASSERT_EQ(two->segments.size(), 3u);
  EXPECT_EQ(two->segments[1].text_index, 6u);
  EXPECT_GT(two->segments[1].x, 20);
  // The closing x is the width rounded up to a whole pixel. Taking off 0.001 first keeps a width
  // of 80.0005 at 80 rather than 81.
  EXPECT_EQ(two->segments[2].x, std::ceil(two->layout->width - 0.001f));
  // The closing segment owns no glyphs, so its first glyph is one past the last.
  EXPECT_EQ(two->segments[2].first_glyph, two->glyphs.size());
  auto [again, k2] = shaped_strip(*cx_, {"hello world", 2, false}, style_, 1);
  EXPECT_TRUE(again.same_record(two));
  auto [scaled, k3] = shaped_strip(*cx_, {"hello world", 2, false}, style_, 2);
  // The same text at another scale must get a key of its own, or it would be drawn from glyphs
  // placed for the wrong size.
  EXPECT_NE(k3, k1);
  // The sizes are taken just before the secret strip, so any entry it left in either cache would
  // show as a difference.
  std::size_t strips = cx_->strips.size(), layouts = cx_->layouts.size();
  auto [secret, k4] = shaped_strip(*cx_, {"hunter2 pass", 3, true}, style_, 1);
  EXPECT_EQ(secret->segments.size(), 3u);
  EXPECT_EQ(cx_->strips.size(), strips);
  EXPECT_EQ(cx_->layouts.size(), layouts);
  std::vector<GlyphQuad> quads;
  draw_strip_segment(*cx_, *two, 6, 0, 20, quads);
  // The segment at byte 6 is "world", with one quad for each of its five letters.
  EXPECT_EQ(quads.size(), 5u);
  quads.clear();
  draw_strip_segment(*cx_, *two, 11, 0, 20, quads);  // the closing entry
  draw_strip_segment(*cx_, *two, 3, 0, 20, quads);   // no segment starts there
  EXPECT_TRUE(quads.empty());
}

TEST_F(Context, ThreadFontSettingMovesFamiliesFirst) {
  set_thread_font_setting("DejaVu Serif", "DejaVu Sans Mono");
  // The setting belongs to the thread, so the context is synced after each change before its stack
  // is read.
  sync_thread_generation(*cx_);
  auto stack = base_stack(*cx_, FamilyKind::Sans, "");
  ASSERT_FALSE(stack.empty());
  EXPECT_EQ(cx_->collection.family_name(stack[0]), "DejaVu Serif");
  auto l = layout_plain(*cx_, "serif", {}, style_, 0, 1, unbounded);
  EXPECT_EQ(l->run(0).font.face->family(), "DejaVu Serif");
  // Later tests run on the same thread and expect Inter first, so the setting is cleared, and the
  // last check confirms that it was.
  set_thread_font_setting("", "");
  sync_thread_generation(*cx_);
  EXPECT_EQ(cx_->collection.family_name(base_stack(*cx_, FamilyKind::Sans, "")[0]), "Inter");
}

TEST_F(Context, LanguageChangeClearsCaches) {
  layout_plain(*cx_, "cached", {}, style_, 0, 1, unbounded);
  EXPECT_FALSE(cx_->layouts.empty());
  set_text_language("ja");
  // This Han character has regional forms, so the chosen face shows whether the new language
  // reached the fallback choice. No sync call is needed here: the layout call itself picks up the
  // change.
  auto l = layout_plain(*cx_, "\u76F4", {}, style_, 0, 1, unbounded);
  EXPECT_EQ(cx_->language, "ja");
  // Only the new layout is left, which shows that "cached" and all earlier entries were dropped.
  EXPECT_EQ(cx_->layouts.size(), 1u);
  EXPECT_NE(l->run(0).font.face->family().find("JP"), std::string::npos) << l->run(0).font.face->family();
  set_text_language("");
}

}  // namespace
}  // namespace kelp::text
