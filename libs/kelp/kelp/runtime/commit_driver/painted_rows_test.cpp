// A virtual list's window after a jump of its viewport, in a real window: the rows the
// last paint showed stay built while they lie near the window the new offset asks for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::commit_driver {
namespace {

using el::El;

struct TallRowsFeed {};

// A viewport 100 points tall holding 300 points of other content, then a list of 400
// rows 20 points tall, built by a row builder.
El tall_rows_view(const TallRowsFeed&) {
  El list = El::column()
                .key("list")
                .virtual_rows([](const TallRowsFeed&, std::uint64_t i) { return "r" + std::to_string(i); },
                              [](const TallRowsFeed&, std::uint64_t) { return El::column().height(20); }, 400, 20)
                .growth({});
  return El::column().key("app").child(
      El::column().key("vp").scroll(el::ScrollKind::Plain).height(100).child(El().height(300)).child(std::move(list)));
}

class PaintedRows : public ::testing::Test {
 protected:
  void SetUp() override {
    Services services = runtime::paint::window_services();
    driver = &dynamic_cast<Driver&>(*services.commit);
    rt = std::make_unique<Runtime>(
        WindowDescription{}, [](el::StateRef s) { return tall_rows_view(s.as<TallRowsFeed>()); },
        app_state(TallRowsFeed{}), true,
        std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320.0f, 480.0f,
        1.0f, std::move(services));
    frame();
  }
  void frame() { rt->frame(0.016, 0.016); }
  bool built(std::string_view row) const {
    const std::string suffix = "/list/" + std::string(row);
    for (const commit::FlatNode& n : rt->nodes) {
      if (n.key_path.ends_with(suffix)) return true;
    }
    return false;
  }
  // Moves the viewport without a commit, as a wheel does between frames.
  void set_offset(double y) {
    for (const commit::FlatNode& n : rt->nodes) {
      if (n.key_path.ends_with("/vp")) driver->state.scroll_states.at(n.id).y.offset = y;
    }
  }

  Driver* driver = nullptr;
  std::unique_ptr<Runtime> rt;
};

TEST_F(PaintedRows, AJumpKeepsTheRowsTheLastPaintShowedWhileTheyAreNear) {
  struct Case {
    const char* name;
    bool painted;  // the last paint describes the retained list
    bool first_rows_built;
  };
  const Case cases[] = {{"painted", true, true}, {"the paint is of an older list", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // The list's first five rows fill the viewport; no commit runs for it.
    set_offset(300);
    frame();
    ASSERT_TRUE(built("r0") && built("r4"));
    // 250 points further down the built rows no longer cover the viewport.
    set_offset(550);
    if (!c.painted) driver->state.last_paint.valid = false;
    frame();
    ASSERT_TRUE(built("r12") && built("r16")) << "the rows in view";
    for (const char* row : {"r0", "r4"}) EXPECT_EQ(built(row), c.first_rows_built) << row;
  }
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
