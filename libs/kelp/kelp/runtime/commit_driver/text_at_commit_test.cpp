// What the commit does to a view's text records before they are laid out, read back
// from the nodes of a real runtime frame: a requested case is shown with the ranges
// moved onto the shown text and the written text kept for copying, styled spans are
// cut at split bounds, a secure text loses what may not travel with it (masked unless
// revealed), and a live text that is not plain single-line text stops the program.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

using el::El;

struct TextView {
  std::function<El()> build;
};

El text_view(el::StateRef state) { return El::column().key("app").child(state.as<TextView>().build()); }

// One window showing the element `build` makes, after one frame.
struct TextWindow {
  std::unique_ptr<Runtime> rt;

  explicit TextWindow(std::function<El()> build)
      : rt(std::make_unique<Runtime>(
            WindowDescription{}, text_view, app_state(TextView{.build = std::move(build)}), true,
            std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 400.0f, 300.0f,
            1.0f, paint::window_services())) {
    rt->frame(0.016, 0.016);
  }
  const commit::FlatNode& text_node() const {
    for (const commit::FlatNode& n : rt->nodes) {
      if (n.text && n.key_path.ends_with("/t")) return n;
    }
    ADD_FAILURE() << "no text node";
    static const commit::FlatNode none;
    return none;
  }
};

el::TextSpan italic(std::uint32_t start, std::uint32_t end) {
  return el::TextSpan{.start = start, .end = end, .italic = true};
}

el::WordRecord split(std::uint32_t start, std::uint32_t end) { return el::WordRecord{0, 0, 0, 0, start, end, 0}; }

using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

Ranges span_ranges(const el::TextBody& body) {
  Ranges out;
  for (const el::TextSpan& s : body.spans) out.emplace_back(s.start, s.end);
  return out;
}

TEST(TextAtCommit, AnUpperCaseTextIsShownInCapitalsAndCopiedAsWritten) {
  TextWindow w([] {
    El e = El::rich_text("stra\u00dfe nord", {italic(4, 6), italic(7, 12)}).key("t");
    e.text_mut().text_case = el::TextCase::Upper;
    e.text_mut().links = {el::TextLink{.target = "https://example.com", .range = {0, 6}}};
    return e;
  });
  TextWindow capitals([] { return El::rich_text("STRASSE NORD", {italic(4, 6), italic(7, 12)}).key("t"); });
  const commit::FlatNode& n = w.text_node();
  ASSERT_TRUE(n.text);
  EXPECT_EQ(n.text->text, "STRASSE NORD");
  // The sharp s became two letters: the ranges after it moved by one byte.
  EXPECT_EQ(span_ranges(*n.text), (Ranges{{4, 6}, {7, 12}}));
  EXPECT_EQ(n.text->links[0].range, (el::TextRange{0, 6}));
  // It takes the room the same text written in capitals takes.
  EXPECT_EQ(n.width(), capitals.text_node().width());
  EXPECT_GT(n.width(), 0.0f);
  // Copying the second S gives the whole sharp s the view wrote.
  EXPECT_EQ(n.text->copy_text(5, 6), "\u00df");
  EXPECT_EQ(n.text->copy_text(0, 12), "stra\u00dfe nord");
}

TEST(TextAtCommit, StyledSpansAreCutAtSplitBounds) {
  struct Case {
    const char* name;
    std::vector<el::WordRecord> splits;
    Ranges spans;
  };
  const std::vector<Case> cases = {
      {"inside", {split(3, 6)}, {{0, 3}, {3, 6}, {6, 10}}},
      {"whole span", {split(0, 10)}, {{0, 10}}},
      {"same bound twice", {split(2, 5), split(5, 12)}, {{0, 2}, {2, 5}, {5, 10}}},
  };
  for (const Case& c : cases) {
    TextWindow w([&] {
      El e = El::rich_text("0123456789", {italic(0, 10)}).key("t");
      e.text_mut().split_ranges = c.splits;
      return e;
    });
    const commit::FlatNode& n = w.text_node();
    ASSERT_TRUE(n.text) << c.name;
    EXPECT_EQ(span_ranges(*n.text), c.spans) << c.name;
    for (const el::TextSpan& s : n.text->spans) EXPECT_TRUE(s.italic) << c.name;
  }
}

TEST(TextAtCommit, ASecureTextKeepsNoLinkSelectionOrRollingAndIsMaskedUnlessRevealed) {
  struct Case {
    const char* name;
    bool revealed;
    std::string shown;
  };
  const Case cases[] = {{"hidden", false, std::string(el::kSecureMask)}, {"revealed", true, "pin 1234"}};
  for (const Case& c : cases) {
    TextWindow w([&] {
      El e = El::text("pin 1234").key("t").link(0, 3, "https://example.com");
      el::TextBody& body = e.text_mut();
      body.secure = 1;
      body.revealed = c.revealed ? 1 : 0;
      body.selectable = 1;
      body.text_case = el::TextCase::Upper;
      body.split_ranges = {split(1, 2)};
      body.rolling = el::RollingBinding{};
      return e;
    });
    const commit::FlatNode& n = w.text_node();
    ASSERT_TRUE(n.text) << c.name;
    EXPECT_EQ(n.text->text, c.shown) << c.name;
    EXPECT_TRUE(n.text->links.empty()) << c.name;
    EXPECT_TRUE(n.text->split_ranges.empty()) << c.name;
    EXPECT_EQ(n.text->selectable, 0) << c.name;
    EXPECT_FALSE(n.text->rolling) << c.name;
    EXPECT_EQ(n.text->text_case, el::TextCase::AsWritten) << c.name;
    EXPECT_FALSE(n.text->copy_text(0, 3)) << c.name;
  }
}

TEST(TextAtCommit, AHiddenMultiLineSecureInputDoesNotWrap) {
  TextWindow w([] {
    el::EditState state = el::EditState::from_text("abc def");
    state.set_secure(true);
    state.mode = el::LineMode::Multi;
    El e = El::text_input(state, el::TextStyle{}).key("t");
    e.text_mut().wrap = 1;
    return e;
  });
  const commit::FlatNode& n = w.text_node();
  ASSERT_TRUE(n.text);
  EXPECT_EQ(n.text->wrap, 0);
  EXPECT_FALSE(n.text->as_written);
}

using TextAtCommitDeathTest = ::testing::Test;

TEST(TextAtCommitDeathTest, ALiveTextMustBePlainSingleLine) {
  struct Case {
    const char* name;
    void (*spoil)(el::TextBody&);
  };
  const Case cases[] = {
      {"wrap", [](el::TextBody& b) { b.wrap = 1; }},
      {"spans", [](el::TextBody& b) { b.spans = {italic(0, 2)}; }},
      {"fade limit", [](el::TextBody& b) { b.fade_limit = 20; }},
      {"truncate", [](el::TextBody& b) { b.truncate = 1; }},
      {"word reveal", [](el::TextBody& b) { b.word_duration = 0; }},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(
        {
          TextWindow w([&] {
            El e = El::text("12 s").key("t");
            e.text_mut().live_source = std::make_shared<live::Live<std::string>>();
            c.spoil(e.text_mut());
            return e;
          });
        },
        "live_text requires plain single-line text; use truncate_fade for overflow")
        << c.name;
  }
}

TEST(TextAtCommit, APlainLiveTextThatFadesIsShown) {
  TextWindow w([] {
    El e = El::text("12 s").key("t");
    e.text_mut().live_source = std::make_shared<live::Live<std::string>>();
    e.text_mut().fade = 1;
    return e;
  });
  ASSERT_TRUE(w.text_node().text);
  EXPECT_EQ(w.text_node().text->text, "12 s");
}

}  // namespace
}  // namespace kelp::runtime
