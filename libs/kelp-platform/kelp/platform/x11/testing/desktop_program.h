#pragma once
// A program of the desktop session a test runs on its X server (DISPLAY): the
// window manager openbox, or the compositing manager xcompmgr. Each is started
// as its own process and waited for until it has taken the screen (it owns the
// selection its kind announces itself with); it ends with the object.

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace kelp::platform::x11::testing {

class DesktopProgram {
 public:
  enum class Kind : std::uint8_t { window_manager, compositing_manager };

  explicit DesktopProgram(Kind kind);
  ~DesktopProgram();
  DesktopProgram(const DesktopProgram&) = delete;
  DesktopProgram& operator=(const DesktopProgram&) = delete;

  // Empty once the program holds the screen, else why it does not.
  const std::string& failure() const { return failure_; }

 private:
  pid_t pid_ = -1;
  std::string failure_;
};

}  // namespace kelp::platform::x11::testing
