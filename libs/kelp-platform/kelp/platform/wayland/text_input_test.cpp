// Composed text on a real compositor: an input method of the test's own sends
// pre-edit and committed text, and the window with the text-input focus turns
// the compositor's text-input events into the loop's input-method events.
#include <gtest/gtest.h>

#include <memory>

#include "kelp/platform/testing/recording_handler.h"
#include "kelp/platform/wayland/event_loop.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/platform/wayland/testing/input_method.h"
#include "kelp/platform/wayland/testing/solid_buffer.h"
#include "kelp/platform/wayland/window.h"

namespace kelp::platform::wayland {
namespace {

using testing::HeadlessSway;
using testing::InputMethod;

class TextInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto connection = Connection::open(sway_.display().c_str());
    ASSERT_TRUE(connection) << connection.error().full();
    connection_ = *connection;
    loop_ = std::make_unique<WaylandEventLoop>(connection_);
    buffers_ = std::make_unique<testing::SolidBuffers>(connection_->shm);
    auto window = loop_->create_window(WindowAttributes{
        .title = "kelp compose", .inner_size = LogicalSize{.width = 400, .height = 300}, .app_class = "kelp.compose"});
    ASSERT_TRUE(window) << window.error().full();
    window_ = std::dynamic_pointer_cast<WaylandWindow>(*window);
    const PhysicalSize size = window_->inner_size();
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
  // The window's input-method events, in order.
  std::vector<ImeEvent> ime() const {
    std::vector<ImeEvent> out;
    for (const Ime& i : recorder_.all<Ime>(window_->id())) out.push_back(i.event);
    return out;
  }
  template <class E>
  std::size_t count() const {
    std::size_t n = 0;
    for (const ImeEvent& e : ime()) n += std::holds_alternative<E>(e) ? 1 : 0;
    return n;
  }

  HeadlessSway sway_;
  std::shared_ptr<Connection> connection_;
  std::unique_ptr<WaylandEventLoop> loop_;
  std::unique_ptr<testing::SolidBuffers> buffers_;
  std::shared_ptr<WaylandWindow> window_;
  platform::testing::RecordingHandler recorder_;
};

TEST_F(TextInputTest, AnInputMethodComposesIntoTheFocusedWindow) {
  sway_.hold_keyboard();
  ASSERT_TRUE(pump_until([&] { return window_->has_focus(); }));
  InputMethod im(sway_.display());

  // Allowed by the window, the text input is enabled: the input method becomes active.
  window_->set_ime_cursor_area({20, 40}, {2, 16});
  window_->set_ime_allowed(true);
  ASSERT_TRUE(pump_until([&] { return im.active() && count<ImeEnabled>() == 1; }));

  // A pre-edit with its cursor over the whole first character.
  im.preedit("かな", 0, 3);
  ASSERT_TRUE(pump_until([&] { return count<ImePreedit>() == 1; }));
  EXPECT_EQ(ime().back(), ImeEvent(ImePreedit{.text = "かな", .cursor = std::pair<std::size_t, std::size_t>{0, 3}}));

  // The caret moves with the pre-edit: only its rectangle goes to the compositor.
  window_->set_ime_cursor_area({26, 40}, {2, 16});

  // A commit: the pre-edit goes first, then the committed text arrives.
  im.commit("仮名");
  ASSERT_TRUE(pump_until([&] { return count<ImeCommit>() == 1; }));
  const std::vector<ImeEvent> all = ime();
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(all[all.size() - 2], ImeEvent(ImePreedit{}));
  EXPECT_EQ(all.back(), ImeEvent(ImeCommit{.text = "仮名"}));
  EXPECT_EQ(count<ImeDisabled>(), 0u);
  EXPECT_EQ(count<ImeEnabled>(), 1u);
  EXPECT_TRUE(im.active());

  // Turned off, the input method is deactivated.
  window_->set_ime_allowed(false);
  ASSERT_TRUE(pump_until([&] { return !im.active() && count<ImeDisabled>() == 1; }));
}

}  // namespace
}  // namespace kelp::platform::wayland
