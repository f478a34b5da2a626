// The desktop's reduced-motion setting: KDE's kdeglobals in a temporary
// configuration folder, GNOME's setting through GIO on its memory backend.
#include "kelp/windows/reduce_motion.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace kelp::windows::appearance {
namespace {

// The name has to fill a whole component, so "kdevelop" is refused, and the empty part after
// "kde:" changes nothing.
TEST(ReduceMotion, KdeDesktops) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"KDE", true}, {"plasma:kde", true}, {"X-Generic:KdE", true}, {"ubuntu:GNOME", false},
      {"kdevelop", false}, {"", false}, {"kde:", true},
  };
  for (const auto& [desktop, kde] : cases) EXPECT_EQ(is_kde(desktop), kde) << desktop;
}

// The third text has spaces around key and value and a carriage return at its end. In the fourth,
// "slow" is passed over and 0 decides before the 1 is reached. The key is matched with its letter
// case.
TEST(ReduceMotion, TheFirstAnimationFactorThatIsANumberDecides) {
  const std::vector<std::pair<std::string, std::optional<bool>>> cases = {
      {"AnimationDurationFactor=0", true},
      {"AnimationDurationFactor=0.5", false},
      {"  AnimationDurationFactor =  0.0 \r", true},
      {"[KDE]\nAnimationDurationFactor=slow\nAnimationDurationFactor=0\nAnimationDurationFactor=1", true},
      {"[KDE]\nSingleClick=false\nAnimationDurationFactor", std::nullopt},
      {"animationdurationfactor=0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, answer] : cases) EXPECT_EQ(kde_reduce_motion(text), answer) << text;
}

TEST(ReduceMotion, KdeReadsKdeglobalsAndFallsBackToGnome) {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/kelp-motion-XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  std::filesystem::create_directories(dir / "home" / ".config");
  // The two files hold different factors, 0 and 1, so the answer shows which of them was read.
  std::ofstream(dir / "kdeglobals") << "[KDE]\nAnimationDurationFactor=0\n";
  std::ofstream(dir / "home" / ".config" / "kdeglobals") << "[KDE]\nAnimationDurationFactor=1\n";
  struct Case {
    const char* name;
    MotionEnv env;
    bool gnome;
    bool answer;
  };
  const std::string config = dir.string();
  const std::string home = (dir / "home").string();
  // In the first two cases the gnome function says the opposite of the expected answer, so only a
  // value from the file can pass. The GNOME case does the reverse: the file under its config home
  // would give true.
  const std::vector<Case> cases = {
      {"config home wins over home", {"KDE", config, home}, false, true},
      {"home's config", {"plasma:kde", std::nullopt, home}, true, false},
      {"no kdeglobals: GNOME's answer", {"KDE", (dir / "none").string(), std::nullopt}, true, true},
      {"no configuration folder", {"KDE", std::nullopt, std::nullopt}, true, true},
      {"GNOME ignores kdeglobals", {"ubuntu:GNOME", config, home}, false, false},
      {"no desktop named", {std::nullopt, config, home}, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(desktop_reduce_motion(c.env, [&] { return c.gnome; }), c.answer) << c.name;
  }
  std::filesystem::remove_all(dir);
}

// GNOME's schema on GIO's in-memory settings backend, changed through GIO itself.
TEST(ReduceMotion, GnomeSettingThroughGio) {
  // Set before the first settings object exists, because GIO chooses its default backend once per
  // process.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  void* gio = dlopen("libgio-2.0.so.0", RTLD_LAZY);
  ASSERT_NE(gio, nullptr) << "libgio-2.0.so.0 is missing (libglib2.0-0)";
  auto* settings_new = reinterpret_cast<void* (*)(const char*)>(dlsym(gio, "g_settings_new"));
  auto* set_boolean = reinterpret_cast<int (*)(void*, const char*, int)>(dlsym(gio, "g_settings_set_boolean"));
  auto* object_unref = reinterpret_cast<void (*)(void*)>(dlsym(gio, "g_object_unref"));
  ASSERT_TRUE(settings_new && set_boolean && object_unref);
  // g_settings_new ends the process when the schema is not installed, so the test then stops here.
  void* settings = settings_new("org.gnome.desktop.interface");  // needs gsettings-desktop-schemas
  ASSERT_NE(settings, nullptr);
  // Nothing has been written to the memory backend yet, so this reads the schema's default,
  // animations on.
  EXPECT_FALSE(gnome_reduce_motion());
  // gnome_reduce_motion creates a settings object of its own; it sees this write because both use
  // the process's one backend.
  set_boolean(settings, "enable-animations", 0);
  EXPECT_TRUE(gnome_reduce_motion());
  // With a desktop other than KDE the default gnome argument is used, so this goes through GIO as
  // well.
  EXPECT_TRUE(desktop_reduce_motion({.current_desktop = "GNOME"}));
  set_boolean(settings, "enable-animations", 1);
  EXPECT_FALSE(gnome_reduce_motion());
  object_unref(settings);
}

}  // namespace
}  // namespace kelp::windows::appearance
