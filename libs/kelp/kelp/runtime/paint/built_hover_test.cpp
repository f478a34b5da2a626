// Hover follows the frame just built: an element that becomes a target under a resting
// pointer is hovered in the frame that draws it, without waiting for the next one; with
// no pointer in the window nothing is probed.
#include "kelp/paint/feed/built_hover.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "kelp/el/el.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint {
namespace {

using testing::NoState;
using testing::Window;

bool pressable = false;

// app > top (200 x 40), ok (120 x 30, pressable once `pressable` is set).
el::El hover_view(el::StateRef) {
  el::El ok = el::El().key("ok").size(120, 30);
  if (pressable) ok = std::move(ok).on_press([](NoState&, el::Tx&) {});
  return el::El::column().key("app").child(el::El().key("top").size(200, 40)).child(std::move(ok));
}

TEST(BuiltHover, AnElementThatBecomesATargetUnderTheStillPointerIsHoveredInTheFrameThatDrawsIt) {
  struct Case {
    const char* name;
    bool pointer;
    bool hovered;
  } cases[] = {
      {"the pointer rests over the element", true, true},
      {"no pointer in the window: no probe", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pressable = false;
    Window w(hover_view);
    w.frame(0);
    if (c.pointer) pointer::motion(w.rt, true, 60, 55);
    w.frame(1.0 / 60);
    EXPECT_EQ(w.rt.input.hover.target, std::nullopt) << "nothing to hover yet";

    pressable = true;
    w.commit_next_frame();
    w.frame(1.0 / 60);
    const std::optional<std::string> want =
        c.hovered ? std::optional<std::string>(w.node("ok").key_path) : std::nullopt;
    EXPECT_EQ(w.rt.input.hover.target, want);
  }
}

}  // namespace
}  // namespace kelp::runtime::paint
