#pragma once
// The application identifier the shell gives the process once at start: the
// window class on X11, the application id on Wayland, for every window made
// afterwards.

#include <string>
#include <string_view>

namespace kelp::windows {

void set_app_id(std::string_view id);
// Empty until set.
std::string app_id();

}  // namespace kelp::windows
