// An input method on a real compositor composes text into a window's text
// field: its pre-edit and commit arrive through the window's text input, the
// host turns them into the runtime's events, and the focused field shows the
// pre-edit and then takes the committed text.
#include <gtest/gtest.h>

#include <memory>

#include "kelp/fields/field_tree_fixture.h"
#include "kelp/input/dispatch/dispatch.h"
#include "kelp/platform/testing/recording_handler.h"
#include "kelp/platform/wayland/event_loop.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/platform/wayland/testing/input_method.h"
#include "kelp/platform/wayland/testing/solid_buffer.h"
#include "kelp/platform/wayland/window.h"
#include "kelp/windows/window/input_method.h"

namespace kelp::windows {
namespace {

using platform::Ime;
using platform::wayland::testing::HeadlessSway;
using platform::wayland::testing::InputMethod;

class ComposeOnSway : public ::testing::Test {
 protected:
  void SetUp() override {
    auto connection = platform::wayland::Connection::open(sway_.display().c_str());
    ASSERT_TRUE(connection) << connection.error().full();
    connection_ = *connection;
    loop_ = std::make_unique<platform::wayland::WaylandEventLoop>(connection_);
    buffers_ = std::make_unique<platform::wayland::testing::SolidBuffers>(connection_->shm);
    auto window = loop_->create_window(platform::WindowAttributes{
        .title = "kelp compose", .inner_size = platform::LogicalSize{.width = 400, .height = 300},
        .app_class = "kelp.compose"});
    ASSERT_TRUE(window) << window.error().full();
    window_ = std::dynamic_pointer_cast<platform::wayland::WaylandWindow>(*window);
    const platform::PhysicalSize size = window_->inner_size();
    buffers_->paint(window_->surface(), size.width, size.height, {128, 128, 128});
  }
  void TearDown() override {
    window_.reset();
    buffers_.reset();
    loop_.reset();
    connection_.reset();
  }

  bool pump_until(const std::function<bool()>& done) {
    return platform::testing::pump_until(*loop_, recorder_, done);
  }
  // The window's input-method events not yet handed on, moved into the runtime's queue.
  void forward(runtime::Runtime& rt) {
    for (; forwarded_ < recorder_.events.size(); ++forwarded_) {
      const auto* ime = std::get_if<Ime>(&recorder_.events[forwarded_].event);
      if (ime == nullptr) continue;
      if (std::optional<input::ImeEvent> e = runtime_ime_event(ime->event)) input::push_ime_event(rt, std::move(*e));
    }
    runtime::Tx pending;
    for (runtime::QueuedEvent& q : rt.events.take()) input::dispatch(rt, q.event, pending);
  }
  template <class E>
  std::vector<E> seen() const {
    std::vector<E> out;
    for (const Ime& i : recorder_.all<Ime>(window_->id())) {
      if (const auto* e = std::get_if<E>(&i.event)) out.push_back(*e);
    }
    return out;
  }

  HeadlessSway sway_;
  std::shared_ptr<platform::wayland::Connection> connection_;
  std::unique_ptr<platform::wayland::WaylandEventLoop> loop_;
  std::unique_ptr<platform::wayland::testing::SolidBuffers> buffers_;
  std::shared_ptr<platform::wayland::WaylandWindow> window_;
  platform::testing::RecordingHandler recorder_;
  std::size_t forwarded_ = 0;
};

TEST_F(ComposeOnSway, PreeditAndCommitReachTheFocusedField) {
  sway_.hold_keyboard();
  ASSERT_TRUE(pump_until([&] { return window_->has_focus(); }));
  InputMethod im(sway_.display());
  keys::testing::KeyTree t = fields::testing::field_tree({}, fields::testing::edit_of("ab", 2, 2));
  const el::EditState& field = fields::testing::app(t).field;

  // The host allows input for the focused field: the compositor activates the input method.
  window_->set_ime_cursor_area({20, 40}, {2, 16});
  window_->set_ime_allowed(true);
  ASSERT_TRUE(pump_until([&] { return im.active() && !seen<platform::ImeEnabled>().empty(); }));

  im.preedit("か", 0, 3);
  ASSERT_TRUE(pump_until([&] { return !seen<platform::ImePreedit>().empty(); }));
  EXPECT_EQ(seen<platform::ImePreedit>().back(),
            (platform::ImePreedit{.text = "か", .cursor = std::pair<std::size_t, std::size_t>{0, 3}}));
  forward(*t.rt);
  ASSERT_TRUE(field.composition);
  EXPECT_EQ(field.display_text().text, "abか");
  EXPECT_EQ(field.text, "ab");

  // The caret moves with the pre-edit: the new rectangle keeps the input method active.
  window_->set_ime_cursor_area({26, 40}, {2, 16});
  im.commit("漢");
  ASSERT_TRUE(pump_until([&] { return !seen<platform::ImeCommit>().empty(); }));
  EXPECT_EQ(seen<platform::ImeCommit>().back().text, "漢");
  EXPECT_TRUE(seen<platform::ImeDisabled>().empty());
  forward(*t.rt);
  EXPECT_EQ(field.text, "ab漢");
  EXPECT_FALSE(field.composition);
  EXPECT_EQ(t.calls(), std::vector<std::string>{"change"});

  // Turned off, the input method is deactivated and the field keeps its text.
  window_->set_ime_allowed(false);
  ASSERT_TRUE(pump_until([&] { return !im.active() && !seen<platform::ImeDisabled>().empty(); }));
  forward(*t.rt);
  EXPECT_EQ(field.text, "ab漢");
}

}  // namespace
}  // namespace kelp::windows
