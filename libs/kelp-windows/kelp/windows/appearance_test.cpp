// Appearance: the declared theme, the window's own theme and the desktop's
// preference read from a stand-in Settings portal on a private bus.
#include "kelp/windows/appearance.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "dbus_layer/testing/private_bus.h"
#include "kelp/windows/portal_appearance.h"
#include "kelp/windows/testing/stand_in_settings_portal.h"

namespace kelp::windows {
namespace {

using namespace std::chrono_literals;

// A window that counts its redraw requests. The count is guarded because the watcher's thread
// raises it while the test's thread waits or reads.
struct Window final : AppearanceWindow {
  SystemTheme own = SystemTheme::none;
  std::mutex mutex;
  std::condition_variable redrawn;
  int redraws = 0;
  SystemTheme theme() const override { return own; }
  void request_redraw() override {
    const std::lock_guard lock(mutex);
    ++redraws;
    redrawn.notify_all();
  }
  // Waits for the `n`th redraw request.
  bool wait_for_redraws(int n) {
    std::unique_lock lock(mutex);
    // The predicate looks at the running total, so requests that came before the wait count too;
    // after 20 seconds without enough of them the answer is false instead of a hang.
    return redrawn.wait_for(lock, 20s, [&] { return redraws >= n; });
  }
  int count() {
    const std::lock_guard lock(mutex);
    return redraws;
  }
};

TEST(Appearance, DeclaredThemeThenWindowThemeThenPreferenceThenDark) {
  struct Case {
    const char* name;
    std::optional<std::string_view> declared;
    SystemTheme own;
    std::uint32_t preference;
    bool dark;
    SystemTheme system;
  };
  const std::vector<Case> cases = {
      {"declared dark beats a light desktop", "dark", SystemTheme::none, 2, true, SystemTheme::light},
      {"declared light", "light", SystemTheme::dark, 1, false, SystemTheme::none},
      {"Dark is no declared theme", "Dark", SystemTheme::none, 2, false, SystemTheme::light},
      {"window theme stands", std::nullopt, SystemTheme::light, 1, false, SystemTheme::none},
      {"desktop prefers dark", std::nullopt, SystemTheme::none, 1, true, SystemTheme::dark},
      {"desktop prefers light", std::nullopt, SystemTheme::none, 2, false, SystemTheme::light},
      {"no opinion anywhere", std::nullopt, SystemTheme::none, 0, true, SystemTheme::none},
      {"unknown value", std::nullopt, SystemTheme::none, 7, true, SystemTheme::none},
  };
  for (const Case& c : cases) {
    int watches = 0;
    AppearanceState state([&] { ++watches; });
    // Stored before any window is registered, so no redraw is asked; the 7 of the last case is
    // kept as 0.
    state.store(c.preference);
    auto window = std::make_shared<Window>();
    window->own = c.own;
    EXPECT_EQ(appearance::is_dark(window, c.declared, state), c.dark) << c.name;
    EXPECT_EQ(appearance::system_theme(*window, state), c.system) << c.name;
    // A declared theme lets is_dark return without consulting the preference, but system_theme
    // always consults it. The watch therefore starts once in every case, and a second query does
    // not start it again.
    EXPECT_EQ(watches, 1) << c.name;
  }
}

TEST(Appearance, ChangesAskLiveRegisteredWindowsOnceForARedraw) {
  // An empty function: ensure_watching skips it, and the test stores the values itself.
  AppearanceState state(nullptr);
  auto kept = std::make_shared<Window>();
  auto gone = std::make_shared<Window>();
  appearance::is_dark(kept, std::nullopt, state);
  appearance::is_dark(gone, std::nullopt, state);
  std::weak_ptr<Window> weak = gone;
  gone.reset();
  // The scheme goes from 0 to 1, stays at 1, then goes to 2: two changes in three calls, hence two
  // redraws.
  state.store(1);
  state.store(1);
  state.store(2);
  EXPECT_EQ(kept->count(), 2);
  // Had the state kept a strong reference, the window would have outlived the reset.
  EXPECT_TRUE(weak.expired());
}

// The watch runs on a thread of the test against the private bus.
class PortalAppearance : public ::testing::Test {
 protected:
  std::optional<dbus_layer::fixtures::PrivateBus> bus{std::in_place};
  std::unique_ptr<fixtures::StandInSettingsPortal> portal;
  AppearanceState state{nullptr};
  std::shared_ptr<Window> window = std::make_shared<Window>();
  std::thread watcher;

  void watch() {
    // Done before the thread starts, so that the first scheme the watch stores already reaches the
    // window as a redraw.
    appearance::is_dark(window, std::nullopt, state);  // registers the window
    std::promise<void> setup;
    auto done = setup.get_future();
    watcher = std::thread([this, &setup] { portal_appearance::run_watch(state, [&] { setup.set_value(); }); });
    // Tests read the preference as soon as this returns, so they rely on the portal's first answer
    // being stored before the callback runs.
    ASSERT_EQ(done.wait_for(20s), std::future_status::ready);
  }
  // Closing the bus ends the watch.
  void end() {
    portal.reset();
    bus.reset();
    watcher.join();
  }
  void TearDown() override {
    // A test that has already joined the watcher, or never started it, has nothing to end here. A
    // thread still joinable when the fixture is destroyed would terminate the process.
    if (watcher.joinable()) end();
  }
};

TEST_F(PortalAppearance, ReadsTheSchemeThenFollowsItsChanges) {
  portal = std::make_unique<fixtures::StandInSettingsPortal>(fixtures::StandInSettingsPortal::Behaviour{.color_scheme = 1});
  watch();
  EXPECT_EQ(appearance::preference(state), SystemTheme::dark);
  // The state starts at 0, so reading 1 from the portal is itself the first change.
  EXPECT_TRUE(window->wait_for_redraws(1));

  // Of these three signals only the last carries a number under the scheme's own key; it moves the
  // scheme from 1 to 2 and brings the second redraw.
  portal->change("org.freedesktop.appearance", "accent-color", sdbus::Variant(std::uint32_t{2}));
  portal->change("org.freedesktop.appearance", "color-scheme", sdbus::Variant(std::string("dark")));
  portal->change("org.freedesktop.appearance", "color-scheme", sdbus::Variant(std::uint32_t{2}));
  ASSERT_TRUE(window->wait_for_redraws(2));
  EXPECT_EQ(appearance::preference(state), SystemTheme::light);

  // The same value again asks nothing; the next change asks once more.
  portal->change("org.freedesktop.appearance", "color-scheme", sdbus::Variant(std::uint32_t{2}));
  portal->change("org.freedesktop.appearance", "color-scheme", sdbus::Variant(std::uint32_t{0}));
  ASSERT_TRUE(window->wait_for_redraws(3));
  // The repeated 2 was sent ahead of the 0, so it has been handled by the time the third redraw
  // arrives, and a total of 3 shows that it added none.
  EXPECT_EQ(window->count(), 3);
  EXPECT_EQ(appearance::preference(state), SystemTheme::none);
  end();
}

TEST_F(PortalAppearance, AnOlderPortalAnswersReadWithTheValueWrappedTwice) {
  portal = std::make_unique<fixtures::StandInSettingsPortal>(
      fixtures::StandInSettingsPortal::Behaviour{.color_scheme = 2, .read_one = false});
  watch();
  EXPECT_EQ(appearance::preference(state), SystemTheme::light);
}

TEST_F(PortalAppearance, WithoutAPortalThereIsNoPreferenceAndTheWatchEnds) {
  watch();
  // The bus is still open here, so the join returns only if the watch gave up by itself.
  watcher.join();
  EXPECT_EQ(appearance::preference(state), SystemTheme::none);
  EXPECT_EQ(window->count(), 0);
}

// Names of the process's threads.
std::vector<std::string> thread_names() {
  std::vector<std::string> names;
  // Linux keeps one directory per thread here, and the comm file in it holds the thread's name.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    names.push_back(name);
  }
  return names;
}

TEST_F(PortalAppearance, TheWatcherRunsOnItsOwnNamedThread) {
  portal = std::make_unique<fixtures::StandInSettingsPortal>(fixtures::StandInSettingsPortal::Behaviour{.color_scheme = 2});
  // The watcher outlives the test until the bus closes, so its state is the process's own.
  static std::vector<std::unique_ptr<AppearanceState>> kept;
  // The state is held through a pointer, so this reference stays valid even if the vector grows.
  AppearanceState& watched = *kept.emplace_back(std::make_unique<AppearanceState>(nullptr));
  auto w = std::make_shared<Window>();
  appearance::is_dark(w, std::nullopt, watched);
  portal_appearance::watch(watched);
  // The scheme is stored before the redraw is asked, so after this wait the preference can be read
  // without a race.
  ASSERT_TRUE(w->wait_for_redraws(1));
  EXPECT_EQ(appearance::preference(watched), SystemTheme::light);
  const auto names = thread_names();
  // Linux keeps at most 15 characters of a thread's name; this one has exactly 15, so a longer one
  // could not be found whole.
  EXPECT_NE(std::find(names.begin(), names.end(), "kelp-appearance"), names.end());
}

}  // namespace
}  // namespace kelp::windows
