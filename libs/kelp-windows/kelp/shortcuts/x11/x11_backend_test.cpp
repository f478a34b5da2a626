#include "kelp/shortcuts/x11/x11_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "base/testing/xvfb.h"
#include "kelp/shortcuts/service/shortcut_service.h"
#include "kelp/shortcuts/testing/shortcut_app.h"

namespace kelp::shortcuts::x11 {
namespace {

using namespace std::chrono_literals;
namespace Modifiers = keys::Modifiers;
constexpr std::uint8_t kKeyK = keys::code::KeyA + 10;
constexpr std::uint8_t kXKeycodeK = 37 + 8;

// Activations as the back end's thread reports them.
struct Activations {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::uint32_t> ids;

  SharedOnActivate callback() {
    return std::make_shared<const OnActivate>([this](std::uint32_t id, std::optional<std::string>) {
      std::lock_guard guard(lock);
      ids.push_back(id);
      changed.notify_all();
    });
  }
  bool wait_for(std::size_t count, std::chrono::milliseconds limit = 10s) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, limit, [&] { return ids.size() >= count; });
  }
  std::size_t size() {
    std::lock_guard guard(lock);
    return ids.size();
  }
};

// A second X client, to grab first or to test what is free.
class OtherClient {
 public:
  OtherClient() : conn_(xcb_connect(nullptr, nullptr)) {
    root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
  }
  ~OtherClient() { xcb_disconnect(conn_); }
  OtherClient(const OtherClient&) = delete;
  OtherClient& operator=(const OtherClient&) = delete;
  // The error code of a GrabKey (0 when granted); a granted grab stays.
  int grab(std::uint8_t keycode, std::uint16_t mask) {
    auto cookie = xcb_grab_key_checked(conn_, 1, root_, mask, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t* error = xcb_request_check(conn_, cookie);
    if (error == nullptr) return 0;
    const int code = error->error_code;
    std::free(error);
    return code;
  }
  void ungrab(std::uint8_t keycode, std::uint16_t mask) {
    xcb_request_check(conn_, xcb_ungrab_key_checked(conn_, keycode, root_, mask));
  }
  std::uint32_t root() const { return root_; }

 private:
  xcb_connection_t* conn_;
  std::uint32_t root_ = 0;
};

class X11Shortcuts : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string failed = xvfb_.start();
    if (!failed.empty()) GTEST_SKIP() << failed;
  }
  talvo::fixtures::Xvfb xvfb_;
};

TEST_F(X11Shortcuts, GrabsOverEveryLockMaskOnTheRoot) {
  // Xvfb's keymap puts Num Lock on Mod2.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  auto keyboard = platform::key_grabs::read_keyboard_mapping(c);
  auto modifiers = platform::key_grabs::read_modifier_mapping(c);
  xcb_disconnect(c);
  ASSERT_TRUE(keyboard && modifiers);
  ASSERT_EQ(modifiers->mask_of(keyboard->keycodes_of(platform::key_grabs::kNumLockKeysym)), 0x10);

  Activations activations;
  auto backend = X11Backend::start(activations.callback());
  ASSERT_TRUE(backend) << backend.error().message();
  ASSERT_TRUE((*backend)->register_shortcut(7, {.key = kKeyK, .modifiers = Modifiers::Ctrl | Modifiers::Alt}));
  OtherClient other;
  std::vector<std::uint16_t> masks;
  for (const Grab& g : (*backend)->grabs_of(7)) {
    EXPECT_EQ(g.root, other.root());
    EXPECT_EQ(g.keycode, kXKeycodeK);
    masks.push_back(g.mask);
  }
  EXPECT_EQ(masks, (std::vector<std::uint16_t>{0x0C, 0x0E, 0x1C, 0x1E}));
  // The server holds them: another client is refused each, and given another mask.
  for (const std::uint16_t mask : masks) EXPECT_EQ(other.grab(kXKeycodeK, mask), XCB_ACCESS) << mask;
  EXPECT_EQ(other.grab(kXKeycodeK, 0x0D), 0);

  EXPECT_TRUE((*backend)->unregister(7));
  EXPECT_EQ((*backend)->unregister(7).error(), ShortcutError::unknown_registration());
  EXPECT_EQ(other.grab(kXKeycodeK, 0x1C), 0);
}

TEST_F(X11Shortcuts, AGrabHeldByAnotherClientIsAlreadyRegisteredAndRolledBack) {
  OtherClient other;
  // The third of Ctrl+K's masks (0x04, 0x06, 0x14, 0x16) is taken.
  ASSERT_EQ(other.grab(kXKeycodeK, 0x14), 0);
  Activations activations;
  auto backend = X11Backend::start(activations.callback());
  ASSERT_TRUE(backend);
  auto registered = (*backend)->register_shortcut(1, {.key = kKeyK, .modifiers = Modifiers::Ctrl});
  ASSERT_FALSE(registered);
  EXPECT_EQ(registered.error().message(), "shortcut is already registered");
  // The two grabs made before the refusal were released again.
  EXPECT_EQ(other.grab(kXKeycodeK, 0x04), 0);
  EXPECT_EQ(other.grab(kXKeycodeK, 0x06), 0);
}

TEST_F(X11Shortcuts, APressActivatesOnce) {
  Activations activations;
  auto backend = X11Backend::start(activations.callback());
  ASSERT_TRUE(backend);
  ASSERT_TRUE((*backend)->register_shortcut(3, {.key = kKeyK, .modifiers = Modifiers::Ctrl | Modifiers::Alt}));
  ASSERT_EQ(talvo::fixtures::run_program({"xdotool", "key", "ctrl+alt+k"}).status, 0);
  ASSERT_TRUE(activations.wait_for(1));
  ASSERT_EQ(talvo::fixtures::run_program({"xdotool", "key", "ctrl+alt+k"}).status, 0);
  ASSERT_TRUE(activations.wait_for(2));
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(activations.size(), 2u);
  // Releasing the back end waits for its thread, which the stop byte wakes.
  const auto before = std::chrono::steady_clock::now();
  backend->reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
}

TEST_F(X11Shortcuts, TheServiceRefusesASecondRegistrationAndRunsTheHandler) {
  fixtures::ShortcutApp first, second;
  auto a = shortcuts_of(first.shared);
  auto b = shortcuts_of(second.shared);
  int ran = 0;
  a->add("ctrl+k", [&](const el::HandlerStates&, runtime::Tx&) { ++ran; });
  b->add("ctrl+k", [](const el::HandlerStates&, runtime::Tx&) {});
  // The first application's registration is answered before the second asks.
  ShortcutAttachment one = attach_shortcuts(a, first.shared, {.no_platform = false, .use_portal = false});
  one.settle();
  ShortcutAttachment two = attach_shortcuts(b, second.shared, {.no_platform = false, .use_portal = false});
  two.settle();
  ASSERT_TRUE(a->errors().empty()) << a->errors().front().message();
  ASSERT_EQ(b->errors().size(), 1u);
  EXPECT_EQ(b->errors().front().message(), "shortcut is already registered");
  ASSERT_EQ(talvo::fixtures::run_program({"xdotool", "key", "ctrl+k"}).status, 0);
  EXPECT_TRUE(first.pump_until([&] { return ran == 1; }));
  one.detach();
  EXPECT_EQ(registry_size(), 0u);
  // Detached: the grab went with the back end's connection.
  OtherClient other;
  EXPECT_EQ(other.grab(kXKeycodeK, 0x04), 0);
}

TEST(X11ShortcutStart, WithoutADisplayIsUnsupported) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display != nullptr ? display : "";
  setenv("DISPLAY", ":9999", 1);
  auto backend = X11Backend::start(std::make_shared<const OnActivate>());
  ASSERT_FALSE(backend);
  EXPECT_EQ(backend.error(), ShortcutError::unsupported());
  if (display != nullptr) {
    setenv("DISPLAY", saved.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

TEST(PressedKeys, AutoRepeatActivatesOnce) {
  PressedKeys keys;
  EXPECT_TRUE(keys.press(45, 100));
  // The server's auto-repeat: a release and a press with the same time stamp.
  keys.release(45, 130);
  EXPECT_FALSE(keys.press(45, 130));
  keys.release(45, 160);
  EXPECT_FALSE(keys.press(45, 160));
  // A real release, then a press again.
  keys.release(45, 400);
  EXPECT_TRUE(keys.press(45, 600));
  // A second key held beside the first.
  EXPECT_TRUE(keys.press(46, 610));
  EXPECT_FALSE(keys.press(46, 620));
}

TEST(X11ShortcutKeys, LinuxCodesAndMasks) {
  EXPECT_EQ(linux_key_code(kKeyK), 37);
  EXPECT_EQ(linux_key_code(77), 109);  // pagedown
  EXPECT_EQ(linux_key_code(182), 194);  // f24
  EXPECT_EQ(x_modifier_mask(Modifiers::Ctrl | Modifiers::Alt), 0x0C);
  EXPECT_EQ(x_modifier_mask(Modifiers::Shift | Modifiers::Super), 0x41);
  EXPECT_EQ(platform::key_grabs::lock_variants(0x0C, std::vector<std::uint16_t>{0x02, 0x10}),
            (std::vector<std::uint16_t>{0x0C, 0x0E, 0x1C, 0x1E}));
  EXPECT_EQ(platform::key_grabs::lock_variants(0x0C, std::vector<std::uint16_t>{0x02}),
            (std::vector<std::uint16_t>{0x0C, 0x0E}));
}

}  // namespace
}  // namespace kelp::shortcuts::x11
