// The layer surface's seat: what the compositor's pointer, touch and keyboard
// events mean for the overlay, and which cursor requests it sends.
#include "kelp/windows/overlay/layer_seat.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <functional>
#include <vector>

#include "kelp/windows/overlay/testing/shared_keymap.h"

namespace kelp::windows::overlay {
namespace {

constexpr std::uint32_t kReleased = 0, kPressed = 1;
constexpr std::uint32_t kControlMask = 1u << 2;  // Control in the shared US keymap

using Events = std::vector<OverlayInputEvent>;
using Steps = std::function<void(LayerSeat&)>;

// Loads the US keymap the way the compositor would share it; 1 is the xkb text format. Without
// this call the seat's keyboard is not ready.
void with_keymap(LayerSeat& seat) {
  testing::SharedKeymap shared(testing::SharedKeymap::us());
  seat.keymap(1, shared.take(), shared.size);
}

// Each case drives a fresh seat and compares the whole event list, so an extra event or a changed
// order fails as well as a missing one.
TEST(LayerSeat, PointerAndTouchEventsBecomeTheOverlaysPointerInput) {
  // Control counts as the command modifier too, so both flags are expected.
  const input::Modifiers control{.ctrl = true, .command = true};
  const PointerButton primary_down{OverlayButton::Primary, true}, primary_up{OverlayButton::Primary, false};
  struct Case {
    const char* name;
    Steps steps;
    Events want;
  } cases[] = {
      {"a click with Control held carries the modifiers",
       [](LayerSeat& s) {
         with_keymap(s);
         s.modifiers(kControlMask, 0, 0, 0);
         // modifiers() queues a ModifiersWord of its own. Draining it leaves only what the click
         // produces, so the word in the expected list must come from pointer_button.
         static_cast<void>(s.take_events());
         s.pointer_enter(7, true, 10, 20);
         s.pointer_button(BTN_LEFT, kPressed);
       },
       {PointerMove{10, 20}, primary_down, KeyboardInput{.key = std::nullopt, .word = input::ModifiersWord{control}}}},
      {"without a keyboard state only the button",
       [](LayerSeat& s) {
         s.pointer_enter(7, true, 10, 20);
         // No keymap was loaded, so there are no modifiers to report and the press stands alone.
         s.pointer_button(BTN_LEFT, kPressed);
       },
       {PointerMove{10, 20}, primary_down}},
      {"the middle button and unknown states mean nothing",
       [](LayerSeat& s) {
         s.pointer_enter(7, true, 1, 2);
         s.pointer_button(BTN_MIDDLE, kPressed);
         // Only 0 and 1 are known button states. A 2 is dropped even for the left button and is
         // not read as a press.
         s.pointer_button(BTN_LEFT, 2);
       },
       {PointerMove{1, 2}}},
      {"the secondary button",
       [](LayerSeat& s) {
         s.pointer_enter(7, true, 1, 2);
         s.pointer_button(BTN_RIGHT, kPressed);
         s.pointer_button(BTN_RIGHT, kReleased);
       },
       {PointerMove{1, 2}, PointerButton{OverlayButton::Secondary, true}, PointerButton{OverlayButton::Secondary, false}}},
      {"another surface's pointer events are not the overlay's",
       [](LayerSeat& s) {
         // This enter leaves pointer_on_surface_ false, which is what silences the motion and the
         // button after it.
         s.pointer_enter(7, false, 1, 2);
         s.pointer_motion(3, 4);
         s.pointer_button(BTN_LEFT, kPressed);
         s.pointer_leave(false);
       },
       {}},
      {"motion and leave",
       [](LayerSeat& s) {
         s.pointer_enter(7, true, 1, 2);
         s.pointer_motion(3, 4);
         s.pointer_leave(true);
         // The leave has already ended the pointer's stay, so this motion adds nothing.
         s.pointer_motion(5, 6);
       },
       {PointerMove{1, 2}, PointerMove{3, 4}, PointerLeave{}}},
      {"a tap",
       [](LayerSeat& s) {
         s.touch_down(true, 3, 10, 20);
         s.touch_up(3);
       },
       {PointerMove{10, 20}, primary_down, primary_up, PointerLeave{}}},
      {"a second finger changes nothing",
       [](LayerSeat& s) {
         s.touch_down(true, 3, 10, 20);
         // Finger 3 is still down, so nothing finger 4 does is reported. Finger 3 is never lifted
         // in this case, hence no release at the end of the expected list.
         s.touch_down(true, 4, 50, 50);
         s.touch_motion(4, 60, 60);
         s.touch_up(4);
         s.touch_motion(3, 11, 21);
       },
       {PointerMove{10, 20}, primary_down, PointerMove{11, 21}}},
      {"a cancelled touch leaves, then releases",
       [](LayerSeat& s) {
         s.touch_down(true, 3, 10, 20);
         s.touch_cancel();
         // The first cancel cleared the tracked touch, so the second must not send another leave
         // and release.
         s.touch_cancel();
       },
       {PointerMove{10, 20}, primary_down, PointerLeave{}, primary_up}},
      {"a touch on another surface", [](LayerSeat& s) { s.touch_down(false, 3, 10, 20); }, {}},
  };
  for (const Case& c : cases) {
    LayerSeat seat;
    c.steps(seat);
    EXPECT_EQ(seat.take_events(), c.want) << c.name;
  }
}

// Focus gates the keys separately from the keymap: the keymap is loaded from the start, yet the
// first key press is dropped until keyboard_enter(true).
TEST(LayerSeat, KeysNeedTheKeyboardFocusAndLosingItResetsTheKeys) {
  LayerSeat seat;
  with_keymap(seat);
  seat.key(KEY_A, kPressed);
  EXPECT_EQ(seat.take_events(), Events{}) << "without the focus";
  seat.keyboard_enter(true);
  seat.key(KEY_A, 2);
  EXPECT_EQ(seat.take_events(), Events{}) << "an unknown state";
  seat.key(KEY_A, kPressed);
  // Only the count matters here; what a key event contains is covered by the LayerKeyboard tests.
  EXPECT_EQ(seat.take_events().size(), 1u);
  seat.keyboard_leave(false);
  EXPECT_TRUE(seat.keyboard_focus()) << "another surface lost it";
  seat.keyboard_leave(true);
  // The list spans both leaves, so it also shows that the one for another surface queued no reset.
  EXPECT_EQ(seat.take_events(), (Events{KeyboardInput{.key = std::nullopt, .word = input::ResetWord{}}}));
  EXPECT_FALSE(seat.keyboard_focus());
}

// The steps share one seat and build on each other, so their order matters: each request is judged
// against the cursor recorded by the last step that sent one.
TEST(LayerSeat, CursorsAreSentOnceAfterEachEnterAndShapesOnlyWithTheProtocol) {
  const el::Cursor pointer{.kind = el::CursorKind::Pointer}, hidden{.kind = el::CursorKind::Hidden},
      image{.kind = el::CursorKind::Image}, column{.kind = el::CursorKind::ColResize};
  LayerSeat seat;
  EXPECT_EQ(seat.cursor_request(pointer, true), std::nullopt) << "before the pointer entered";
  seat.pointer_enter(9, true, 0, 0);
  struct Step {
    const char* name;
    el::Cursor cursor;
    bool shapes;
    std::optional<CursorRequest> want;
  } steps[] = {
      {"pointer", pointer, true, CursorShape{4}},
      {"the same again", pointer, true, std::nullopt},
      {"column resize", column, true, CursorShape{30}},
      {"an image shows the default", image, true, CursorShape{1}},
      {"hidden without shapes", hidden, false, HideCursor{}},
      {"no shape without the protocol", pointer, false, std::nullopt},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(seat.cursor_request(s.cursor, s.shapes), s.want) << s.name;
    // Recording the cursor only when a request was made follows what LayerSurface::set_cursor
    // does. In the last step the recorded cursor is therefore the hidden one, so the empty answer
    // comes from the missing shapes and not from a repeat.
    if (s.want) seat.cursor_sent(s.cursor);
  }
  seat.pointer_enter(10, true, 0, 0);
  EXPECT_EQ(seat.cursor_request(pointer, true), (std::optional<CursorRequest>(CursorShape{4}))) << "after a new enter";
  // The new enter's serial replaces the 9 from before. Cursor requests must carry the serial of
  // the latest enter.
  EXPECT_EQ(seat.enter_serial(), std::optional<std::uint32_t>(10));
}

}  // namespace
}  // namespace kelp::windows::overlay
