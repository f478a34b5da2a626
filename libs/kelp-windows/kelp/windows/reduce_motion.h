#pragma once
// Whether the desktop asks for reduced motion: KDE's kdeglobals on KDE
// desktops, GNOME's "enable-animations" setting through GIO (loaded at run
// time) elsewhere and when KDE gives no answer.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelp::windows::appearance {

// The environment the answer depends on, read afresh at every query.
struct MotionEnv {
  std::optional<std::string> current_desktop;  // XDG_CURRENT_DESKTOP
  std::optional<std::string> config_home;      // XDG_CONFIG_HOME
  std::optional<std::string> home;             // HOME
};
MotionEnv motion_env();

// A ":"-separated component is "kde" in any letter case.
bool is_kde(std::string_view current_desktop);
std::optional<std::filesystem::path> config_folder(const MotionEnv& env);
// The first "AnimationDurationFactor" line with a number decides: true when it is 0.
std::optional<bool> kde_reduce_motion(std::string_view kdeglobals);
// GNOME's "enable-animations" is false; false without GIO, the schema or the key.
bool gnome_reduce_motion();

bool desktop_reduce_motion(const MotionEnv& env, const std::function<bool()>& gnome = gnome_reduce_motion);
bool desktop_reduce_motion();

}  // namespace kelp::windows::appearance
