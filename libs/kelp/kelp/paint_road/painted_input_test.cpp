// A window's paint hands input what it needs: after a frame of a committed
// view, the pressable element's region is where it was drawn, and a press and
// release there reach its handler through the window's input service.
#include "kelp/paint_road/painted_input.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kelp/el/el.h"
#include "kelp/input/pointer/pointer.h"
#include "kelp/paint_road/window_services.h"
#include "kelp/runtime/runtime.h"

namespace kelp::paint_road {
namespace {

struct Presses {
  int count = 0;
};

el::El view(el::StateRef) {
  return el::El::column()
      .key("app")
      .child(el::El().key("top").size(200, 40))
      .child(el::El().key("ok").size(120, 30).on_press([](Presses& p, el::Tx& tx) {
        ++p.count;
        tx.request_commit();
      }));
}

TEST(PaintedInput, ThePressableElementAnswersWhereItWasDrawn) {
  runtime::Runtime rt({}, view, runtime::app_state(Presses{}), false,
                      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320,
                      200, 1.0f, window_services());
  rt.frame(0.0, 0.0);
  const auto ok = std::ranges::find_if(rt.nodes, [](const commit::FlatNode& n) { return n.key == "ok"; });
  ASSERT_NE(ok, rt.nodes.end());
  const input::PaintedInput& painted = rt.input.painted;
  ASSERT_EQ(painted.hit_regions.size(), 1u);
  EXPECT_EQ(painted.hit_regions[0].id, ok->id);
  EXPECT_EQ(painted.hit_regions[0].rect, (commit::Rect{0, 40, 120, 70}));
  EXPECT_EQ(painted.index.at(ok->id), static_cast<std::uint32_t>(ok - rt.nodes.begin()));

  input::pointer::motion(rt, true, 60, 55);
  input::pointer::button(rt, 60, 55);
  input::pointer::button_release(rt, 60, 55);
  rt.frame(1.0 / 60, 1.0 / 60);
  EXPECT_EQ(static_cast<runtime::AppStateOf<Presses>&>(*rt.state).value.count, 1);

  input::pointer::button(rt, 200, 55);  // beside the button: nothing answers
  input::pointer::button_release(rt, 200, 55);
  rt.frame(1.0 / 60, 1.0 / 60);
  EXPECT_EQ(static_cast<runtime::AppStateOf<Presses>&>(*rt.state).value.count, 1);
}

}  // namespace
}  // namespace kelp::paint_road
