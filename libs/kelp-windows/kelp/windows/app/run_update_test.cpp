// An application message run against a window's runtime answers whether it changed
// anything: its own answer, or a request the window does not already have. A focus
// release with nothing focused and a window setting the window already has are not
// changes; what the message asked is carried out at once either way.
#include "kelp/windows/app/run_update.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::windows {
namespace {

struct Counter {
  int value = 0;
};

std::unique_ptr<runtime::Runtime> counter_window() {
  auto rt = std::make_unique<runtime::Runtime>(
      runtime::WindowDescription{}, [](el::StateRef) { return el::El::column().key("app"); },
      runtime::app_state(Counter{}), true,
      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320.0f, 200.0f,
      1.0f, runtime::paint::window_services());
  rt->frame(0.016, 0.016);
  return rt;
}

TEST(RunUpdate, OnlyAnAnswerOrARequestTheWindowHasNotMetIsAChange) {
  struct Case {
    const char* name;
    std::optional<std::string> focused;  // the element focused before the message
    std::optional<bool> setting;         // the window's boolean setting before it
    std::function<bool(runtime::Tx&)> message;
    bool changed;
    std::optional<std::string> focused_after;
  };
  const std::vector<Case> cases = {
      {"nothing", std::nullopt, std::nullopt, [](runtime::Tx&) { return false; }, false, std::nullopt},
      {"a changed state", std::nullopt, std::nullopt, [](runtime::Tx&) { return true; }, true, std::nullopt},
      {"a focus release with nothing focused", std::nullopt, std::nullopt,
       [](runtime::Tx& tx) {
         tx.release_focus = true;
         return false;
       },
       false, std::nullopt},
      {"a focus release with a field focused", "app/field", std::nullopt,
       [](runtime::Tx& tx) {
         tx.release_focus = true;
         return false;
       },
       true, std::nullopt},
      {"the setting the window has", std::nullopt, true,
       [](runtime::Tx& tx) {
         tx.bool_setting = true;
         return false;
       },
       false, std::nullopt},
      {"another setting", std::nullopt, false,
       [](runtime::Tx& tx) {
         tx.bool_setting = true;
         return false;
       },
       true, std::nullopt},
      {"a wake-up", std::nullopt, std::nullopt,
       [](runtime::Tx& tx) {
         tx.wakes.push_back({.seconds = 1, .nanos = 0});
         return false;
       },
       true, std::nullopt},
  };
  for (const Case& c : cases) {
    std::unique_ptr<runtime::Runtime> rt = counter_window();
    rt->focused_key = c.focused;
    rt->window_settings.bool_setting = c.setting;
    rt->needs_commit = false;
    AppMessage message = [&c](const el::HandlerStates&, runtime::Tx& tx) { return c.message(tx); };
    EXPECT_EQ(run_update(*rt, message), c.changed) << c.name;
    EXPECT_EQ(rt->needs_commit, c.changed) << c.name;
    // The release is carried out at once, before any frame.
    EXPECT_EQ(rt->focused_key, c.focused_after) << c.name;
  }
}

}  // namespace
}  // namespace kelp::windows
