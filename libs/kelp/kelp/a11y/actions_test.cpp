#include "kelp/a11y/actions.h"

#include <gtest/gtest.h>

#include "kelp/a11y/testing/window.h"
#include "kelp/a11y/tree.h"

namespace kelp::a11y::actions {
namespace {

using runtime::EventKind;

TEST(AccessibilityActions, RequestsBecomeEventsOrAreRefused) {
  struct Case {
    const char* name;
    const char* key;  // null: the window root
    std::uint64_t low;
    Kind action;
    std::optional<EventKind> queued;
  };
  const Case cases[] = {
      {"click on a pressable element", "ok", 0, Kind::click, EventKind::press},
      {"click on a text run acts on its element", "ok", 1, Kind::click, EventKind::press},
      {"click without a press handler", "panel", 0, Kind::click, std::nullopt},
      {"click on a field focuses it", "secret", 0, Kind::click, EventKind::a11y_action},
      {"click on a link", "greeting", tree::kLinkBit + 0, Kind::click, EventKind::link},
      {"focus on what cannot take it", "panel", 0, Kind::focus, std::nullopt},
      {"scrolling what does not scroll", "panel", 0, Kind::scroll_down, std::nullopt},
      {"scroll into view", "panel", 0, Kind::scroll_into_view, EventKind::a11y_action},
      {"context menu without a handler", "ok", 0, Kind::show_context_menu, std::nullopt},
      {"blur is never taken", "ok", 0, Kind::blur, std::nullopt},
      {"the root", nullptr, 0, Kind::click, std::nullopt},
  };
  for (const Case& c : cases) {
    testing::Window w;
    const std::uint64_t target = c.key != nullptr ? (w.id(c.key) | c.low) : tree::kRootId;
    EXPECT_EQ(perform(*w.rt, {.action = c.action, .target = target}), c.queued.has_value()) << c.name;
    ASSERT_EQ(w.rt->events.size(), c.queued ? 1u : 0u) << c.name;
    if (!c.queued) continue;
    const runtime::InputEvent& e = w.rt->events.records()[0].event;
    EXPECT_EQ(e.kind, *c.queued) << c.name;
    EXPECT_EQ(e.key, w.node(c.key).key_path) << c.name;
  }
}

TEST(AccessibilityActions, AnInertOrUnknownTargetIsRefused) {
  testing::Window w;
  EXPECT_FALSE(perform(*w.rt, {.action = Kind::click, .target = tree::element_id(0xdead)}));
  w.rt->nodes[0].inert = true;  // the column; its button stays usable
  EXPECT_FALSE(perform(*w.rt, {.action = Kind::scroll_into_view, .target = w.id("app")}));
  EXPECT_TRUE(perform(*w.rt, {.action = Kind::click, .target = w.id("ok")}));
}

}  // namespace
}  // namespace kelp::a11y::actions
