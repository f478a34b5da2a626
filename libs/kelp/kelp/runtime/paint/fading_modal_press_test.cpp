// A press made while a dismissable dialog fades in from nothing is meant for it:
// through the window runtime's frames, the dialog committed in one frame takes a
// press in that frame's paint, at its button, and only a press outside it dismisses
// it. A member that rests invisible takes no press, nor does a dialog fading out.
#include <gtest/gtest.h>

#include <optional>

#include "kelp/el/el.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/paint/testing/window.h"

namespace kelp::runtime::paint::fading_modal {
namespace {

using testing::NoState;
using testing::Window;

struct Counts {
  bool open = false;
  int ok = 0, ghost = 0, below = 0, dismissed = 0;
};
Counts g;

el::El counter(const char* key, int& count) {
  return el::El().key(key).size(80, 30).background({0.2f, 0.4f, 0.8f, 1}).on_press([&count](NoState&, el::Tx& tx) {
    ++count;
    tx.request_commit();
  });
}

// The window is covered by a pressable backdrop; the dialog sits at (60, 40), 200 × 120,
// with "ok" at its top and "ghost", declared at opacity 0, under it.
el::El dialog_view(el::StateRef) {
  el::El app = el::El().key("app").size(320, 200).child(
      el::El().key("below").absolute(0, 0, std::nullopt, std::nullopt).size(320, 200).on_press([](NoState&, el::Tx& tx) {
        ++g.below;
        tx.request_commit();
      }));
  if (!g.open) return app;
  return std::move(app).child(el::El::column()
                                  .key("dialog")
                                  .absolute(60, 40, std::nullopt, std::nullopt)
                                  .size(200, 120)
                                  .background({1, 1, 1, 1})
                                  .child(counter("ok", g.ok))
                                  .child(counter("ghost", g.ghost).opacity(0))
                                  .on_dismiss(el::DismissFlag::OutsidePress, [](NoState&, el::Tx& tx) {
                                    g.open = false;
                                    ++g.dismissed;
                                    tx.request_commit();
                                  }));
}

void click(Window& w, float x, float y) {
  pointer::motion(w.rt, true, x, y);
  pointer::button(w.rt, x, y);
  pointer::button_release(w.rt, x, y);
}

// The dialog's opacity as this frame painted it.
float painted_opacity(const Window& w, std::string_view key) {
  const std::uint32_t i = w.index(key);
  EXPECT_EQ(w.road.tables().stored[i], 1) << key << " was painted this frame";
  return w.road.tables().states[i].opacity;
}

TEST(FadingModalPress, APressInTheDialogsFirstFrameReachesItsTarget) {
  struct Case {
    const char* what;
    float x, y;
    Counts after;  // what the press leaves, once its frame ran
  };
  const Case cases[] = {
      {"on its button", 100, 55, {.open = true, .ok = 1}},
      {"on its member at rest at opacity 0", 100, 85, {.open = true}},
      {"on its own background", 200, 140, {.open = true}},
      {"outside it", 20, 20, {.open = false, .dismissed = 1}},
  };
  for (const bool first_frame : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(first_frame ? "in the first frame of its fade" : "once shown");
      g = {};
      Window w(dialog_view);
      w.frame(0);
      w.frame(0.1);
      g.open = true;
      w.commit_next_frame();
      w.frame(0.016);
      if (first_frame) {
        ASSERT_LE(painted_opacity(w, "dialog"), 0.001f) << c.what << ": the dialog starts its fade from nothing";
      } else {
        for (int k = 0; k < 8; ++k) w.frame(0.25);
        ASSERT_FLOAT_EQ(painted_opacity(w, "dialog"), 1.0f) << c.what;
      }
      ASSERT_TRUE(w.rt.input.modal.has_value()) << c.what;
      click(w, c.x, c.y);
      w.frame(0.016);
      EXPECT_EQ(g.open, c.after.open) << c.what;
      EXPECT_EQ(g.ok, c.after.ok) << c.what;
      EXPECT_EQ(g.ghost, 0) << c.what;
      EXPECT_EQ(g.below, 0) << c.what << ": nothing under an open dialog takes a press";
      EXPECT_EQ(g.dismissed, c.after.dismissed) << c.what;
    }
  }
}

TEST(FadingModalPress, ADialogFadingOutTakesNoPressAndWhatIsUnderItDoes) {
  g = {.open = true};
  Window w(dialog_view);
  w.frame(0);
  for (int k = 0; k < 8; ++k) w.frame(0.25);
  g.open = false;
  w.commit_next_frame();
  w.frame(0.016);
  ASSERT_GT(painted_opacity(w, "dialog"), 0.001f) << "the dialog is still seen as it leaves";
  click(w, 100, 55);
  w.frame(0.016);
  EXPECT_EQ(g.ok, 0);
  EXPECT_EQ(g.below, 1);
}

}  // namespace
}  // namespace kelp::runtime::paint::fading_modal
