// The measure key of a text node: made from the body's layout-cache key and the inputs
// that key leaves out, so the text is hashed once a commit and a body that kept its key
// from an earlier commit is not hashed again. Every input that can change the measured
// size changes the key; a body holding its recorded key gets the key a fresh body does.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/flatten.h"
#include "kelp/commit/retained.h"
#include "kelp/el/edit_state.h"
#include "kelp/el/el.h"
#include "kelp/text/icon.h"

namespace kelp::commit {
namespace {

using el::El;

const text::IconSource kMeasureDot{"<circle cx=\"8\" cy=\"8\" r=\"8\"/>", 16};

El measured_text() {
  El e = El::text("first line of the text\nsecond line with a pill");
  el::TextBody& b = e.text_mut();
  b.wrap = 1;
  b.spans.push_back({.weight = 700.0f, .start = 0, .end = 5});
  b.spans.push_back({.start = 6, .end = 10, .background_padding = 0});
  b.pills.push_back({.start = 35, .end = 39, .picture = el::PillPicture{.size = 12}});
  b.line_kinds = {0, 0};
  return e;
}

// The measure key of the text node a commit makes of `e`.
std::uint64_t committed_key(El e) {
  Retained retained;
  install(retained, flatten_root(retained, El::group().key("kelp-frame").child(std::move(e)), 1.0f, {}));
  for (const FlatNode& n : retained.list) {
    if (n.key_path == "kelp-frame/#0") return retained.store.node(n.layout_slot).measure_link;
  }
  ADD_FAILURE() << "no text node";
  return 0;
}

struct MeasuredChange {
  const char* name;
  std::function<void(el::TextBody&)> apply;
  // The commit prepares the record in a copy of its own (a case transform), so the
  // record the view holds is left as written and records no key.
  bool prepared_in_copy = false;
};

TEST(MeasureKey, EveryInputOfTheMeasuredSizeChangesItAndAKeptKeyGivesTheFreshOne) {
  const std::uint64_t base = committed_key(measured_text());
  const std::uint16_t bullet = el::block_entry({.kind = el::BlockKind::Bullet, .level = 0});
  const std::vector<MeasuredChange> changes = {
      {"a byte of the text", [](el::TextBody& b) { b.text[3] = 'X'; }},
      {"a span's weight", [](el::TextBody& b) { b.spans[0].weight = 800.0f; }},
      {"a span's end", [](el::TextBody& b) { b.spans[0].end = 4; }},
      {"a span's background padding", [](el::TextBody& b) { b.spans[1].background_padding = 3; }},
      {"italic span", [](el::TextBody& b) { b.spans[1].italic = true; }},
      {"a pill's range", [](el::TextBody& b) { b.pills[0].end = 40; }},
      {"a pill's picture side", [](el::TextBody& b) { b.pills[0].picture->size = 20; }},
      {"a pill with a picture gets an icon", [](el::TextBody& b) { b.pills[0].icon = &kMeasureDot; }},
      {"a pill without a picture gets an icon",
       [](el::TextBody& b) {
         b.pills[0].picture.reset();
         b.pills[0].icon = &kMeasureDot;
       }},
      {"a line's block", [bullet](el::TextBody& b) { b.line_kinds[1] = bullet; }},
      {"wrap", [](el::TextBody& b) { b.wrap = 0; }},
      {"truncate", [](el::TextBody& b) { b.truncate = 1; }},
      {"break anywhere", [](el::TextBody& b) { b.break_anywhere = 1; }},
      {"line limit", [](el::TextBody& b) { b.line_limit = 1; }},
      {"text case", [](el::TextBody& b) { b.text_case = el::TextCase::Upper; }, true},
      {"selectable", [](el::TextBody& b) { b.selectable = 1; }},
      {"font size", [](el::TextBody& b) { b.style.size += 1; }},
      {"letter spacing", [](el::TextBody& b) { b.style.letter_spacing = 0.5f; }},
  };
  for (const MeasuredChange& c : changes) {
    El changed = measured_text();
    c.apply(changed.text_mut());
    // The same record committed once (which records its layout key in it) and then again
    // in another window, where its key is read back rather than made.
    const El kept = changed;
    const std::uint64_t fresh = committed_key(std::move(changed));
    if (c.prepared_in_copy) {
      EXPECT_EQ(kept.text_record()->text, "first line of the text\nsecond line with a pill") << c.name;
      EXPECT_FALSE(kept.text_record()->as_written) << c.name;
    } else {
      ASSERT_TRUE(kept.text_record()->layout_key.has_value()) << c.name;
    }
    const std::uint64_t again = committed_key(kept);
    EXPECT_NE(fresh, base) << c.name;
    EXPECT_EQ(again, fresh) << c.name;
  }
}

// A text's colour is painted, not measured: it leaves the key as it is.
TEST(MeasureKey, ColoursLeaveItAlone) {
  const std::uint64_t base = committed_key(measured_text());
  El coloured = measured_text();
  coloured.text_mut().color = el::Color{1, 0, 0, 1};
  coloured.text_mut().spans[0].color = el::Color{0, 1, 0, 1};
  EXPECT_EQ(committed_key(std::move(coloured)), base);
}

}  // namespace
}  // namespace kelp::commit
