// Texts replaced through real runtime frames: a text replaced by a mostly different
// one has what was laid out of it before, and is not used now, dropped at the frame's
// end; a text edited in a small step keeps those layouts. Either way the window shows
// the new text as a window that kept nothing lays it out.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/para.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

using el::El;

constexpr const char* kParagraph = "a single-line text long enough to be shortened at either of the two widths";

struct ParagraphState {
  std::string text = kParagraph;
};

El paragraph_view(el::StateRef state) {
  return El::column().key("app").child(El::text(state.as<ParagraphState>().text).key("p").truncate());
}

// What the text shows: its text, the laid-out box and where it was cut for the ellipsis.
struct ParagraphShown {
  std::string text;
  float width = 0, height = 0;
  std::optional<commit::TextCut> cut;
  bool operator==(const ParagraphShown&) const = default;
};

void PrintTo(const ParagraphShown& s, std::ostream* os) {
  *os << '"' << s.text << "\" " << s.width << "x" << s.height << " cut "
      << (s.cut ? std::to_string(s.cut->start) + "-" + std::to_string(s.cut->end) : "none");
}

struct ParagraphWindow {
  std::unique_ptr<Runtime> rt;

  explicit ParagraphWindow(float width)
      : rt(std::make_unique<Runtime>(
            WindowDescription{}, paragraph_view, app_state(ParagraphState{}), true,
            std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), width, 300.0f,
            1.0f, paint::window_services())) {
    rt->tick = [](el::StateRef, Tx&, double) { return true; };
    rt->frame(0.016, 0.016);
  }
  void show(std::string text, float width) {
    static_cast<AppStateOf<ParagraphState>&>(*rt->state).value.text = std::move(text);
    rt->viewport = {width, rt->viewport[1]};
    rt->needs_commit = true;
    rt->needs_relayout = true;
    rt->frame(0.016, 0.016);
  }
  const commit::FlatNode& paragraph() const {
    for (const commit::FlatNode& n : rt->nodes) {
      if (n.text) return n;
    }
    ADD_FAILURE() << "no paragraph";
    static const commit::FlatNode none;
    return none;
  }
  ParagraphShown shown() const {
    const commit::FlatNode& n = paragraph();
    if (!n.text_layout) return {.text = n.text->text};
    return {.text = n.text->text,
            .width = n.text_layout->width,
            .height = n.text_layout->height,
            .cut = n.text_fit()};
  }
  // The shortened layouts the text caches hold of the text filed under `key`.
  std::size_t shortened_of(std::uint64_t key) const {
    std::size_t count = 0;
    for (const auto& [fit, entry] : rt->text_cx->fits) count += entry.owner == key ? 1 : 0;
    return count;
  }
};

TEST(ReplacedTexts, AMostlyDifferentTextDropsWhatWasLaidOutOfItBeforeATypedOneKeepsIt) {
  struct Case {
    std::string between;  // what the window shows before it shows the first text again
    std::size_t kept;     // shortened layouts of the first text left once it came back narrower
  };
  const std::vector<Case> cases{
      {.between = "something else entirely, sharing nothing at either end with it", .kept = 1},
      {.between = std::string(kParagraph) + "!", .kept = 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    ParagraphWindow w(240);
    ASSERT_TRUE(w.paragraph().text && w.paragraph().text->layout_key);
    const std::uint64_t key = w.paragraph().text->layout_key->key;
    ASSERT_TRUE(w.shown().cut) << "shortened at the first width";
    ASSERT_EQ(w.shortened_of(key), 1u);
    w.show(c.between, 240);
    w.show(kParagraph, 160);
    EXPECT_EQ(w.paragraph().text->layout_key->key, key);
    EXPECT_EQ(w.shortened_of(key), c.kept);
    const ParagraphShown shown = w.shown();
    EXPECT_EQ(shown, ParagraphWindow(160).shown());
    ASSERT_TRUE(shown.cut);
    EXPECT_LT(shown.cut->start, ParagraphWindow(240).shown().cut->start) << "the narrower width keeps less of it";
  }
}

}  // namespace
}  // namespace kelp::runtime
