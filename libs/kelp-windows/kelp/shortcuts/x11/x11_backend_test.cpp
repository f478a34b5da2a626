#include "kelp/shortcuts/x11/x11_backend.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "base/testing/context_switches.h"
#include "base/testing/xvfb.h"
#include "kelp/shortcuts/service/shortcut_service.h"
#include "kelp/shortcuts/testing/shortcut_app.h"

namespace kelp::shortcuts::x11 {
namespace {

using namespace std::chrono_literals;
namespace Modifiers = keys::Modifiers;
constexpr std::uint8_t kKeyK = keys::code::KeyA + 10;
constexpr std::uint8_t kKeyJ = keys::code::KeyA + 9;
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
  // The first `count` activations, however long a loaded machine takes to
  // deliver them: a press that never activates is the test runner's to report.
  std::vector<std::uint32_t> first(std::size_t count) {
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return ids.size() >= count; });
    return ids;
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
  void SetUp() override { ASSERT_EQ(xvfb_.start(), "") << "the test needs its own X server"; }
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
  SharedOnActivate callback = activations.callback();
  const std::weak_ptr<const OnActivate> held_by_thread = callback;
  auto backend = X11Backend::start(std::move(callback));
  ASSERT_TRUE(backend);
  ASSERT_TRUE((*backend)->register_shortcut(3, {.key = kKeyK, .modifiers = Modifiers::Ctrl | Modifiers::Alt}));
  ASSERT_TRUE((*backend)->register_shortcut(4, {.key = kKeyJ, .modifiers = Modifiers::Ctrl | Modifiers::Alt}));
  for (const char* keys : {"ctrl+alt+k", "ctrl+alt+k", "ctrl+alt+j"}) {
    ASSERT_EQ(talvo::fixtures::run_program({"xdotool", "key", keys}).status, 0) << keys;
  }
  // The thread reports presses in their order: a second report of either press
  // of K would come before J's.
  EXPECT_EQ(activations.first(3), (std::vector<std::uint32_t>{3, 3, 4}));
  // Releasing the back end waits for its thread, which the stop byte wakes:
  // the thread has let go of what it was given.
  backend->reset();
  EXPECT_TRUE(held_by_thread.expired());
}

// While a registration waits for the server's replies, the back end's thread
// sleeps. Its connection's socket is readable then with data that only the
// registering thread may read; a thread that waited on the socket would spin,
// and on one processor with the registering thread at the lowest priority it
// would take the processor from it until the scheduler gave that a turn.
TEST_F(X11Shortcuts, TheThreadSleepsWhileARegistrationWaitsForItsReplies) {
  Activations activations;
  auto backend = X11Backend::start(activations.callback());
  ASSERT_TRUE(backend);
  const std::optional<std::filesystem::path> listener = base::testing::task_named(::getpid(), "kelp-shortcuts-x11");
  ASSERT_TRUE(listener);
  cpu_set_t one;
  CPU_ZERO(&one);
  ASSERT_EQ(::sched_getaffinity(0, sizeof one, &one), 0);
  int cpu = 0;
  while (!CPU_ISSET(cpu, &one)) ++cpu;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  ASSERT_EQ(::sched_setaffinity(std::stoi(listener->filename()), sizeof one, &one), 0);
  const std::chrono::nanoseconds before = base::testing::task_cpu_time(*listener);
  std::thread registering([&] {
    const sched_param lowest{};
    if (::sched_setaffinity(0, sizeof one, &one) != 0 || ::sched_setscheduler(0, SCHED_IDLE, &lowest) != 0) {
      ADD_FAILURE() << "could not share the thread's processor at the lowest priority";
      return;
    }
    for (std::uint32_t id = 10; id < 20; ++id) {
      EXPECT_TRUE((*backend)->register_shortcut(id, {.key = kKeyK, .modifiers = Modifiers::Ctrl | Modifiers::Alt}));
      EXPECT_TRUE((*backend)->unregister(id));
    }
  });
  registering.join();
  // Each registration wakes it twice (its wake byte and the end of the
  // caller's turn) and each release once: some thirty short wake-ups.
  EXPECT_LT(base::testing::task_cpu_time(*listener) - before, 50ms);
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
  first.pump_until([&] { return ran >= 1; });
  EXPECT_EQ(ran, 1);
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
