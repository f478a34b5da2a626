// The application's menu bar on a real window host (Xvfb): the host installs
// it when it starts, reports once that this desktop shows no native menu, and
// releases it when it ends; a bar that fails validation is recorded and
// emptied; an activation reaches the window's state through the inbox.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelp/native_menu/native_menu.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"
#include "kelp/window_state/window_state.h"

namespace kelp::windows {
namespace {

using testing::TestState;
using testing::WindowRun;

void heard_open(el::StateRef s, runtime::Tx&) { s.as<TestState>().heard.push_back("menu open"); }

WindowSpec menu_window_spec(std::shared_ptr<native_menu::MenuShared> menu) {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo menu";
  spec.size = Points{200, 120};
  spec.min_size = Points{100, 80};
  spec.menu = std::move(menu);
  return spec;
}

std::size_t count_lines(const std::string& text, const std::string& line) {
  std::size_t n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) ++n;
  return n;
}

TEST(WindowMenuBar, TheHostServesTheBarWhileItRuns) {
  struct Case {
    const char* name;
    std::vector<native_menu::MenuItem> items;
    std::vector<std::string> errors;
    std::size_t unsupported_lines;
  } cases[] = {
      {"a valid bar", {{.id = "open", .title = "Open", .action = heard_open}},
       {"native menus are unsupported on this platform"}, 1},
      {"two items with the id open",
       {{.id = "open", .title = "Open", .action = heard_open}, {.id = "open", .title = "Open too", .action = heard_open}},
       {"invalid menu: duplicate id open"}, 0},
  };
  for (const Case& c : cases) {
    auto shared = std::make_shared<native_menu::MenuShared>();
    shared->state.lock()->items = c.items;
    {
      ::testing::internal::CaptureStderr();
      WindowRun run(menu_window_spec(shared));
      const bool up = run.failure().empty() && run.until([&] { return run.host() && run.host()->launched(); });
      const std::string err = ::testing::internal::GetCapturedStderr();
      ASSERT_TRUE(up) << c.name << ": " << run.failure();
      EXPECT_EQ(count_lines(err, "kelp: native menus are unsupported on this platform\n"), c.unsupported_lines) << c.name;
      std::vector<std::string> errors;
      for (const base::Error& e : shared->state.lock()->errors) errors.push_back(e.message());
      EXPECT_EQ(errors, c.errors) << c.name;

      const std::expected<void, base::Error> activated = native_menu::NativeMenu::activate(shared, "open", std::nullopt);
      if (c.unsupported_lines == 1) {
        ASSERT_TRUE(activated) << c.name << ": " << activated.error().message();
        // The activation travels through the application's inbox to the UI thread.
        const auto& heard = run.state().state_ref().as<TestState>().heard;
        ASSERT_TRUE(run.until([&] { return !heard.empty(); })) << c.name;
        EXPECT_EQ(heard, std::vector<std::string>{"menu open"}) << c.name;
      } else {
        EXPECT_EQ(activated ? "ok" : activated.error().message(), "unknown menu item: open") << c.name;
      }
    }
    const std::expected<void, base::Error> after = native_menu::NativeMenu::activate(shared, "open", std::nullopt);
    EXPECT_EQ(after ? "ok" : after.error().message(), "the menu's app is not running") << c.name;
  }
}

TEST(WindowMenuBar, EachMessageThatChangesTheBarHasItPublishedAgain) {
  // An empty bar publishes silently; two messages of one pump each change
  // it, and each change is published (and reported) before the next message.
  auto shared = std::make_shared<native_menu::MenuShared>();
  WindowRun run(menu_window_spec(shared));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  auto ran = std::make_shared<int>(0);
  const auto change_bar = [shared, ran](std::string id) {
    return [shared, ran, id](const el::HandlerStates&, runtime::Tx&) {
      {
        auto state = shared->state.lock();
        state->items.push_back({.id = id, .title = id, .action = heard_open});
        ++state->generation;
      }
      ++*ran;
      return false;
    };
  };
  ::testing::internal::CaptureStderr();
  // Both are posted before the loop turns: one pump runs them.
  run.app().shared().append(change_bar("open"));
  run.app().send(change_bar("save"));
  const bool both = run.until([&] { return *ran == 2; });
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(both);
  EXPECT_EQ(count_lines(err, "kelp: native menus are unsupported on this platform\n"), 2u) << err;
  EXPECT_EQ(shared->state.lock()->errors.size(), 2u);
}

}  // namespace
}  // namespace kelp::windows
