// Layout reads settling inside a real commit: a view that reads the rectangle of its
// own element runs again until the answers hold, and at most three times in one commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/commit_driver/services.h"
#include "kelp/runtime/cx.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/positions.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::commit_driver {
namespace {

// A view of a box and a label; `box_width` sizes the box from the box's answer.
struct ReadsWindow {
  int runs = 0;
  std::function<float(const runtime::Answer&)> box_width;
  std::unique_ptr<runtime::Runtime> rt;

  explicit ReadsWindow(std::function<float(const runtime::Answer&)> width) : box_width(std::move(width)) {
    auto view = [this](el::StateRef) {
      ++runs;
      runtime::Cx* cx = runtime::Cx::current();
      const runtime::Answer box = cx ? cx->read_rect("box") : std::nullopt;
      // The label is as wide as the box was laid out: it follows the box's answer.
      return el::El::column()
          .key("app")
          .child(el::El().key("box").size(box_width(box), 30))
          .child(el::El().key("label").size(box ? box->width : 10.0f, 10));
    };
    rt = std::make_unique<runtime::Runtime>(
        runtime::WindowDescription{}, view, runtime::app_state(0), true,
        std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320.0f, 480.0f,
        1.0f, window_services());
  }
  void commit() {
    runtime::Tx tx;
    rt->services.commit->commit(*rt, tx);
  }
  float width_of(std::string_view key) const {
    for (const commit::FlatNode& n : rt->nodes)
      if (n.key == key) return n.width();
    ADD_FAILURE() << "no node " << key;
    return 0;
  }
};

TEST(DriverReads, AViewReadingItsOwnElementSeesTheSettledAnswerInTheSameCommit) {
  ReadsWindow w([](const runtime::Answer&) { return 120.0f; });
  w.commit();
  // First run: no answer yet; the answer appears, so the view runs once more and holds.
  EXPECT_EQ(w.runs, 2);
  EXPECT_EQ(w.rt->commit_count, 1u);
  EXPECT_EQ(w.width_of("label"), 120.0f);
  ASSERT_TRUE(w.rt->layout_reads.answers.contains("box"));
  EXPECT_EQ(w.rt->layout_reads.answers.at("box")->width, 120.0f);
  ASSERT_EQ(w.rt->layout_reads.reads.size(), 1u);
  // The next commit answers against the tree it is given: nothing moved, one run.
  w.commit();
  EXPECT_EQ(w.runs, 3);
  EXPECT_EQ(w.width_of("label"), 120.0f);
}

TEST(DriverReads, AViewWhoseAnswerNeverSettlesRunsThreeTimesAndKeepsTheFinalAnswer) {
  // The box grows by 10 past whatever it was read as: every run changes the answer.
  ReadsWindow w([](const runtime::Answer& a) { return a ? a->width + 10.0f : 100.0f; });
  w.commit();
  EXPECT_EQ(w.runs, 3);
  EXPECT_EQ(w.width_of("box"), 120.0f);
  // The final pass stores the answer of the tree that is applied.
  EXPECT_EQ(w.rt->layout_reads.answers.at("box")->width, 120.0f);
  EXPECT_EQ(w.width_of("label"), 110.0f);  // the last run saw the second run's box
  w.commit();
  EXPECT_EQ(w.runs, 6);  // bounded again in the next commit
  EXPECT_EQ(w.width_of("box"), 150.0f);
}

TEST(DriverReads, AViewThatStopsReadingClearsTheReadsAndAnswers) {
  bool reading = true;
  int runs = 0;
  auto view = [&](el::StateRef) {
    ++runs;
    if (reading) runtime::Cx::current()->read_rect("box");
    return el::El::column().key("app").child(el::El().key("box").size(50, 50));
  };
  runtime::Runtime rt(runtime::WindowDescription{}, view, runtime::app_state(0), true,
                      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"),
                      320.0f, 480.0f, 1.0f, window_services());
  runtime::Tx tx;
  rt.services.commit->commit(rt, tx);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(rt.layout_reads.answers.size(), 1u);
  reading = false;
  rt.services.commit->commit(rt, tx);
  EXPECT_EQ(runs, 3);
  EXPECT_TRUE(rt.layout_reads.reads.empty());
  EXPECT_TRUE(rt.layout_reads.answers.empty());
  EXPECT_EQ(runtime::Cx::current(), nullptr);  // published only while the view runs
}

// A named mark of a text is read by "key path segments/name", as the view's own
// read in the commit that lays the text out.
TEST(DriverReads, AViewReadsWhereAMarkOfATextLies) {
  const auto view = [](el::StateRef) {
    runtime::Cx* cx = runtime::Cx::current();
    const runtime::Answer term = cx ? cx->read_rect("note/term") : std::nullopt;
    el::El note = el::El::text("a term here").key("note");
    note.text_mut().marks.push_back({.name = "term", .start = 2, .end = 6});
    return el::El::column()
        .key("app")
        .child(std::move(note))
        .child(el::El().key("label").size(term ? term->width : 1.0f, term ? term->x : 1.0f));
  };
  runtime::Runtime rt(runtime::WindowDescription{}, view, runtime::app_state(0), true,
                      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"),
                      320.0f, 480.0f, 1.0f, window_services());
  runtime::Tx tx;
  rt.services.commit->commit(rt, tx);
  const auto at = [&](std::string_view key) -> const commit::FlatNode& {
    return *std::ranges::find_if(rt.nodes, [&](const commit::FlatNode& n) { return n.key == key; });
  };
  const commit::FlatNode& note = at("note");
  ASSERT_TRUE(note.text_layout);
  const float left = text::caret_position(*note.text_layout, 2).x, right = text::caret_position(*note.text_layout, 6).x;
  EXPECT_NEAR(at("label").width(), right - left, 0.01f);
  EXPECT_NEAR(at("label").height(), note.rect.x0 + left, 0.01f);
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
