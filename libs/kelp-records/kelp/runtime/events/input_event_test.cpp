// Kind numbers are shared with the producers' tags and with telemetry, so
// each kind must keep its number; the frame's rules follow the kind.
#include "kelp/runtime/events/input_event.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelp::runtime {
namespace {

TEST(InputEvent, KindsKeepTheirSharedNumbers) {
  using enum EventKind;
  const std::vector<std::pair<EventKind, int>> cases = {
      {window_focus, 0}, {key_press, 1},     {pointer_move, 5},  {hover, 6},         {hover_change, 7},
      {visible_rows, 11}, {flagged, 14},     {press, 16},        {double_press, 17}, {secondary_press, 20},
      {drag, 21},        {drag_repeat, 22},  {drag_start, 23},   {drag_end, 24},     {file_drop, 25},
      {key, 26},         {key_release, 27},  {wheel, 28},        {gesture, 29},      {focus_lost, 30},
      {payload, 31},
  };
  for (const auto& [kind, number] : cases) EXPECT_EQ(static_cast<int>(kind), number);
}

TEST(InputEvent, RoutedKindsAndLayoutNotifications) {
  using enum EventKind;
  for (EventKind k : {key_press, file_drop, key, key_release, focus_lost, payload}) {
    EXPECT_TRUE(is_routed(InputEvent(k))) << int(k);
  }
  for (EventKind k : {press, drag, wheel, hover_change, window_focus}) EXPECT_FALSE(is_routed(InputEvent(k))) << int(k);
  for (EventKind k : {visible_rows, layout_change, drawn_layout_change, flagged}) {
    EXPECT_TRUE(is_layout_notification(InputEvent(k))) << int(k);
  }
  InputEvent flagged_event(flagged);
  flagged_event.flag = 1;
  EXPECT_FALSE(is_layout_notification(flagged_event));
  EXPECT_FALSE(is_layout_notification(InputEvent(press)));
}

}  // namespace
}  // namespace kelp::runtime
