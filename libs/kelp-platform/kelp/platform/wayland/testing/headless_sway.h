#pragma once
// A headless sway for kelp's Wayland tests, with the tools that drive and read it:
// swaymsg (the window tree, the seat's cursor), wtype (keyboard text) and grim
// (screenshots). sway refuses to run as root, so it runs as an unprivileged user
// made for the tests, with its own XDG_RUNTIME_DIR.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelp::platform::wayland::testing {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A part of the output, read back with grim: rows of pixels, top to bottom.
struct Screenshot {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// A window as sway's tree shows it.
struct View {
  std::string name;  // the title
  int x = 0, y = 0, width = 0, height = 0;  // the content's rectangle on the output
  bool focused = false;
};

// The whole output as a screen copy shows it.
// The compositor's one output: its size in pixels, at scale 1.
struct OutputSize {
  int width = 800, height = 600;
};

class HeadlessSway {
 public:
  static constexpr const char* kUser = "talvo-sway";

  explicit HeadlessSway(OutputSize output = {});
  ~HeadlessSway();
  HeadlessSway(const HeadlessSway&) = delete;
  HeadlessSway& operator=(const HeadlessSway&) = delete;

  // The Wayland socket's full path.
  const std::string& display() const { return display_; }
  // Puts this compositor in the environment of the test process and its children.
  void use() const;

  // swaymsg with `args`; its standard output, or none when it failed.
  std::optional<std::string> swaymsg(const std::vector<std::string>& args) const;
  // The window tree as JSON text.
  std::string tree() const { return swaymsg({"-t", "get_tree", "-r"}).value_or(""); }
  // The window with `app_id` in the tree, or none.
  std::optional<View> view(const std::string& app_id) const;
  // The window with the title `title` in the tree, or none.
  std::optional<View> view_titled(const std::string& title) const;
  // Gives the seat a keyboard that stays (a wtype that waits) until the
  // compositor stops: a one-shot wtype's keyboard may come and go before a
  // client has asked the seat for its keyboard.
  void hold_keyboard();
  // True when `text` ran through wtype and it succeeded.
  bool type(const std::string& text) const;
  // The colour of one output pixel (logical coordinates), read back with grim.
  std::optional<Rgb> pixel(int x, int y) const;
  // The whole output, read back with grim; none when grim failed.
  std::optional<Screenshot> screenshot() const;
  // The output's pixels in a rectangle (logical coordinates), or none when grim failed.
  std::optional<Screenshot> capture(int x, int y, int width, int height) const;

 private:
  std::optional<Screenshot> grab(const std::optional<std::string>& geometry) const;
  int run(const std::vector<std::string>& argv, const std::string& out) const;

  std::string dir_;
  std::string log_;
  std::string display_;
  std::string ipc_;
  pid_t pid_ = -1;
  pid_t keyboard_ = -1;
};

}  // namespace kelp::platform::wayland::testing
