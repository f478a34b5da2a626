// Element-at-point queries on a real X server (Xvfb): a handler asks which
// element lies under a point and hears back once, with the topmost element
// the last frame painted there (within a scope when it names one), or with
// no element. Asked from a click's handler and from a message posted through
// the application handle; a reply that asks again hears back on a later pass.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/platform/testing/fake_input.h"
#include "kelp/platform/x11/window.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows::point_queries {
namespace {

using testing::TestState;
using testing::WindowRun;

struct Ask {
  const char* name;
  float x, y;
  std::optional<std::string> scope;
  bool include_transparent;
  const char* expected;  // the answer's key, or "none"
};

// Window points of the view below: "ask" 8..108 x 8..38; "panel" 8..168 x
// 46..106 holding "target" 8..68 x 46..76, a transparent "ghost" 88..148 x
// 46..76 and a "cover" 8..48 x 46..66 painted over the target.
const std::vector<Ask>& asks() {
  static const std::vector<Ask> table{
      {"target", 60, 70, std::nullopt, false, "target"},
      {"cover over target", 20, 50, std::nullopt, false, "cover"},
      {"transparent skipped", 100, 60, std::nullopt, false, "panel"},
      {"transparent asked for", 100, 60, std::nullopt, true, "ghost"},
      {"panel alone", 150, 100, std::nullopt, false, "panel"},
      {"window background", 200, 20, std::nullopt, false, "app"},
      {"scope elsewhere", 50, 20, "panel", false, "none"},
      {"scope missing", 60, 70, "nowhere", false, "none"},
      {"scope holds it", 60, 70, "panel", false, "target"},
  };
  return table;
}

std::string answer_text(const std::optional<runtime::PointAnswer>& a) {
  if (!a) return "none";
  return a->key.value_or(a->key_path);
}

void queue_asks(runtime::Tx& tx) {
  for (const Ask& ask : asks()) {
    tx.query_point(ask.scope, ask.x, ask.y, ask.include_transparent,
                   [name = std::string(ask.name)](const el::HandlerStates& states, runtime::Tx&,
                                                  std::optional<runtime::PointAnswer> answer) {
                     states.get<TestState>().heard.push_back(name + ": " + answer_text(answer));
                   });
  }
}

std::vector<std::string> expected_lines() {
  std::vector<std::string> lines;
  for (const Ask& ask : asks()) lines.push_back(std::string(ask.name) + ": " + ask.expected);
  return lines;
}

el::El cell(const char* key, float w, float h, el::Color c) { return el::El::column().key(key).size(w, h).background(c); }

el::El query_view(el::StateRef) {
  el::El panel = el::El::column()
                     .key("panel")
                     .size(160, 60)
                     .background({0.8f, 0.8f, 0.8f, 1})
                     .child(cell("target", 60, 30, {0.2f, 0.4f, 0.8f, 1}))
                     .child(cell("ghost", 60, 30, {0.8f, 0.2f, 0.2f, 1}).absolute(80, 0, std::nullopt, std::nullopt).opacity(0))
                     .child(cell("cover", 40, 20, {0.1f, 0.6f, 0.2f, 1}).absolute(0, 0, std::nullopt, std::nullopt));
  el::El ask = cell("ask", 100, 30, {0.3f, 0.3f, 0.3f, 1}).on_press([](TestState&, el::Tx& tx) { queue_asks(tx); });
  return el::El::column().key("app").padding(8).gap(8).background({1, 1, 1, 1}).child(std::move(ask)).child(std::move(panel));
}

WindowSpec spec_of() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo queries";
  spec.size = Points{220, 170};
  return spec;
}

struct Fixture {
  WindowRun run{spec_of(), query_view};
  platform::testing::FakeInput input;

  bool ready() {
    return run.failure().empty() && run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); });
  }
  std::vector<std::string>& heard() { return run.state().state_ref().as<TestState>().heard; }
  bool heard_at_least(std::size_t n) {
    return run.until([&] { return heard().size() >= n && run.host()->idle(); });
  }
};

TEST(WindowPointQuery, AClickHandlersQueriesAreAnsweredWithTheTopmostElementPainted) {
  Fixture f;
  ASSERT_TRUE(f.ready()) << f.run.failure();
  const platform::PhysicalPosition origin =
      f.run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
  f.input.move_to(static_cast<std::int16_t>(origin.x + 50), static_cast<std::int16_t>(origin.y + 20));
  f.input.button(1, true);
  f.input.button(1, false);
  f.input.sync();
  ASSERT_TRUE(f.heard_at_least(asks().size()));
  EXPECT_EQ(f.heard(), expected_lines());
}

TEST(WindowPointQuery, AMessagesQueriesAreAnsweredWhenItsRequestsApply) {
  Fixture f;
  ASSERT_TRUE(f.ready()) << f.run.failure();
  f.run.app().send([](const el::HandlerStates&, runtime::Tx& tx) {
    queue_asks(tx);
    return false;
  });
  ASSERT_TRUE(f.heard_at_least(asks().size()));
  EXPECT_EQ(f.heard(), expected_lines());
}

// The reply's own query waits for a later pass; both hear back, in order.
TEST(WindowPointQuery, AQueryAskedFromAReplyIsAnsweredOnALaterPass) {
  Fixture f;
  ASSERT_TRUE(f.ready()) << f.run.failure();
  f.run.app().send([](const el::HandlerStates&, runtime::Tx& tx) {
    tx.query_point(std::nullopt, 60, 70, false,
                   [](const el::HandlerStates& states, runtime::Tx& again, std::optional<runtime::PointAnswer> a) {
                     states.get<TestState>().heard.push_back("first: " + answer_text(a));
                     again.query_point(std::nullopt, 20, 20, false,
                                       [](const el::HandlerStates& s, runtime::Tx&, std::optional<runtime::PointAnswer> b) {
                                         s.get<TestState>().heard.push_back("second: " + answer_text(b));
                                       });
                   });
    return false;
  });
  ASSERT_TRUE(f.heard_at_least(2));
  EXPECT_EQ(f.heard(), (std::vector<std::string>{"first: target", "second: ask"}));
}

}  // namespace
}  // namespace kelp::windows::point_queries
