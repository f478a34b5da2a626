// Layout reads made by the row builder of a virtual list: the builder runs in the
// measure pass of the view step and in the remount of rows that scroll into view,
// and reads layout there as the view itself does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/commit_driver/services.h"
#include "kelp/runtime/cx.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::commit_driver {
namespace {

using el::El;

struct Feed {
  float head_width = 150;
  mutable int views = 0;  // runs of the view function
};

// Each row is as wide as the header's answer reads (10 before there is one).
El row_of(const Feed&, std::uint64_t) {
  runtime::Cx* cx = runtime::Cx::current();
  const runtime::Answer head = cx ? cx->read_rect("head") : std::nullopt;
  return El::column().height(20).width(head ? head->width : 10.0f);
}

El view_of(const Feed& f) {
  ++f.views;
  // A following stack in a plain viewport: a scroll may rebuild only its rows.
  El list = El::column()
                .key("list")
                .virtual_rows([](const Feed&, std::uint64_t i) { return "r" + std::to_string(i); }, row_of, 400, 20)
                .growth({})
                .follow(el::FollowSpec{});
  return El::column()
      .key("app")
      .child(El().key("head").size(f.head_width, 10))
      .child(El::column().key("vp").scroll(el::ScrollKind::Plain).height(100).child(std::move(list)));
}

class RowReads : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime::Services services = window_services();
    driver = &dynamic_cast<Driver&>(*services.commit);
    rt = std::make_unique<runtime::Runtime>(
        runtime::WindowDescription{}, [](el::StateRef s) { return view_of(s.as<Feed>()); },
        runtime::app_state(Feed{}), true,
        std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320.0f, 480.0f,
        1.0f, std::move(services));
    commit();
  }
  void commit() {
    runtime::Tx tx;
    rt->services.commit->commit(*rt, tx);
  }
  // The widths of the built rows, in row order.
  std::vector<float> row_widths() const {
    std::vector<float> out;
    for (const commit::FlatNode& n : rt->nodes) {
      if (n.key && n.key->starts_with("r") && n.key_path.contains("/list/")) out.push_back(n.width());
    }
    return out;
  }
  commit::NodeId id_of(std::string_view key) const {
    for (const commit::FlatNode& n : rt->nodes) {
      if (n.key == key) return n.id;
    }
    ADD_FAILURE() << "no node " << key;
    return 0;
  }

  Driver* driver = nullptr;
  std::unique_ptr<runtime::Runtime> rt;
};

TEST_F(RowReads, RowsBuiltInTheViewStepReadAndSettleInTheSameCommit) {
  const std::vector<float> widths = row_widths();
  ASSERT_FALSE(widths.empty());
  for (float w : widths) EXPECT_EQ(w, 150.0f);
  ASSERT_EQ(rt->layout_reads.reads.size(), 1u);
  EXPECT_EQ(rt->layout_reads.reads[0].key, "head");
  ASSERT_TRUE(rt->layout_reads.answers.contains("head"));
  EXPECT_EQ(rt->layout_reads.answers.at("head")->width, 150.0f);
  EXPECT_EQ(runtime::Cx::current(), nullptr);
}

TEST_F(RowReads, RowsBuiltByTheRemountReadTheStoredAnswers) {
  const int views = rt->state->ref().as<Feed>().views;
  driver->state.scroll_states.at(id_of("vp")).y.offset = 4000;
  driver->partial_ok = true;
  commit();
  ASSERT_EQ(driver->last_road, commit::Road::Remount);
  EXPECT_EQ(rt->state->ref().as<Feed>().views, views);  // only the row builder ran
  const std::vector<float> widths = row_widths();
  ASSERT_FALSE(widths.empty());
  for (float w : widths) EXPECT_EQ(w, 150.0f);
  // Their read stays registered, and an answer that changes runs the view again.
  ASSERT_EQ(rt->layout_reads.reads.size(), 1u);
  rt->state->ref().as<Feed>().head_width = 90;
  commit();
  for (float w : row_widths()) EXPECT_EQ(w, 90.0f);
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
