/*
 * Runs a table of environment pairs through session_is_wayland in one process, so a remembered
 * answer would fail a later row.
 */
#include "platform/session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace talvo::platform {
namespace {

TEST(SessionIsWayland, ReadsTheEnvironmentEachTime) {
  struct Case {
    std::optional<std::string> wayland_display, session_type;
    bool wayland;
  };
  // "wayland " fails on its trailing space, while "\xFF" passes as WAYLAND_DISPLAY because only
  // its emptiness is checked.
  const Case cases[] = {
      {"wayland-0", std::nullopt, true},
      {"", "x11", false},
      {std::nullopt, "WayLand", true},
      {std::nullopt, "wayland ", false},
      {std::nullopt, "\xFFwayland", false},
      {"\xFF", std::nullopt, true},
      {std::nullopt, std::nullopt, false},
      {"", "wayland", true},
  };
  for (const Case& c : cases) {
    auto put = [](const char* name, const std::optional<std::string>& value) {
      // An absent value unsets the variable, which also clears what the previous row left.
      if (value) setenv(name, value->c_str(), 1);
      else unsetenv(name);
    };
    put("WAYLAND_DISPLAY", c.wayland_display);
    put("XDG_SESSION_TYPE", c.session_type);
    EXPECT_EQ(session_is_wayland(), c.wayland)
        << c.wayland_display.value_or("<unset>") << " / " << c.session_type.value_or("<unset>");
  }
}

}  // namespace
}  // namespace talvo::platform
