// The Wayland desk: a headless sway, its windows floating at the size they
// ask for; input through the wlroots virtual pointer and the virtual
// keyboard, the screen read back through its screencopy (grim).
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "base/run_program.h"
#include "main/journeys/testing/desks.h"
#include "main/journeys/testing/virtual_keyboard.h"
#include "json/reader.h"
#include "json/value.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/platform/wayland/testing/virtual_pointer.h"

namespace talvo::journeys::testing {
namespace {

namespace wl = kelp::platform::wayland::testing;

constexpr int kOutputWidth = 1400, kOutputHeight = 1000;
// The Linux input event codes of the buttons, which the Wayland pointer protocol carries.
constexpr std::uint32_t kButtonLeft = 0x110, kButtonRight = 0x111;

// A missing key or a value that is not a number counts as 0; fractions are cut off.
int number(const json::Value::Object& o, const char* key) {
  const auto it = o.find(key);
  return it != o.end() ? static_cast<int>(it->second.as_f64().value_or(0)) : 0;
}

// The visible window titled `title` in sway's tree.
const json::Value::Object* find_titled(const json::Value& node, std::string_view title) {
  const json::Value::Object* o = node.as_object();
  if (o == nullptr) return nullptr;
  const auto name = o->find("name");
  const auto visible = o->find("visible");
  // The pid tells an application's window from the outputs, workspaces and containers of the tree,
  // which may also have a name.
  if (name != o->end() && name->second.as_string() && *name->second.as_string() == title &&
      visible != o->end() && visible->second.as_bool() && *visible->second.as_bool() && o->contains("pid")) {
    return o;
  }
  // Sway lists tiled and floating children apart, and the windows here float by the rule start()
  // sets, so both lists are searched, depth first. The first match wins.
  for (const char* children : {"nodes", "floating_nodes"}) {
    const auto it = o->find(children);
    if (it == o->end() || it->second.as_array() == nullptr) continue;
    for (const json::Value& child : *it->second.as_array()) {
      if (const json::Value::Object* found = find_titled(child, title)) return found;
    }
  }
  return nullptr;
}

// The content rectangle of a window of sway's tree on the output.
std::optional<Extents> content_of(const json::Value::Object& o) {
  const auto rect = o.find("rect");
  const auto window = o.find("window_rect");
  if (rect == o.end() || !rect->second.as_object() || window == o.end() || !window->second.as_object()) {
    return std::nullopt;
  }
  const json::Value::Object& r = *rect->second.as_object();
  const json::Value::Object& w = *window->second.as_object();
  // window_rect is relative to rect, which includes the decorations: a rect at (200, 100) with a
  // window_rect at (2, 2) puts the content at (202, 102). The size comes from window_rect alone.
  return Extents{.x = number(r, "x") + number(w, "x"), .y = number(r, "y") + number(w, "y"),
                 .width = number(w, "width"), .height = number(w, "height")};
}

// A binary PPM ("P6") as a shot of `area`.
std::optional<Shot> parse_ppm(const std::string& ppm, const Extents& area) {
  std::istringstream in(ppm);
  std::string magic;
  int width = 0, height = 0, max = 0;
  in >> magic >> width >> height >> max;
  // Takes the single whitespace character that ends the header. Skipping whitespace in general
  // could swallow pixel bytes that happen to have the value of a space or newline.
  in.get();
  // The picture must have exactly the size asked for, because Shot::at reckons its offsets from
  // `area`. A maximum of 255 means one byte per channel, as Shot stores them.
  if (magic != "P6" || width != area.width || height != area.height || max != 255) return std::nullopt;
  Shot shot{.area = area, .rgb = std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  if (!in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()))) {
    return std::nullopt;
  }
  return shot;
}

// start() must have succeeded before the other methods are used, except kind() and screen(): they
// dereference the optionals it fills.
class SwayDesk final : public Desk {
 public:
  // Returns the reason for a failure, or an empty string once the compositor, its settings and
  // both input devices are ready. The compositor comes first, as the devices connect to its
  // display.
  std::string start() {
    try {
      sway_.emplace();
    } catch (const std::exception& e) {
      return e.what();
    }
    // A screen as large as the main window with its pill below; windows float
    // at the size they ask for; Alt+F4 closes the focused window.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"output", "HEADLESS-1", "resolution", std::to_string(kOutputWidth) + "x" +
                                                                              std::to_string(kOutputHeight)},
          std::vector<std::string>{"for_window", "[title=\".*\"]", "floating", "enable"},
          std::vector<std::string>{"bindsym", "Mod1+F4", "kill"}}) {
      if (!sway_->swaymsg(command)) return "sway refused: " + command.front();
    }
    try {
      pointer_.emplace(sway_->display());
      keyboard_.emplace(sway_->display());
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  DeskKind kind() const override { return DeskKind::sway; }

  // A name without a value is taken out of the program's environment. Without DISPLAY the program
  // cannot turn to an X server that the tests themselves run under.
  std::map<std::string, std::optional<std::string>> program_env() const override {
    return {{"WAYLAND_DISPLAY", sway_->display()}, {"XDG_RUNTIME_DIR", runtime_dir()},
            {"DISPLAY", std::nullopt}, {"XDG_SESSION_TYPE", std::nullopt}};
  }

  Extents screen() const override { return {.width = kOutputWidth, .height = kOutputHeight}; }

  std::optional<Extents> window_titled(std::string_view title) override {
    const std::optional<json::Value> tree = read_tree();
    // `window` points into `tree`, so the tree has to be kept until the last use of the window.
    const json::Value::Object* window = tree ? find_titled(*tree, title) : nullptr;
    return window == nullptr ? std::nullopt : content_of(*window);
  }

  std::optional<std::string> app_id_of(std::string_view title) override {
    const std::optional<json::Value> tree = read_tree();
    const json::Value::Object* window = tree ? find_titled(*tree, title) : nullptr;
    if (window == nullptr) return std::nullopt;
    const auto id = window->find("app_id");
    // No value means there is no such window; an empty string means the window is there but has no
    // app_id as text.
    return id != window->end() && id->second.as_string() ? *id->second.as_string() : std::string();
  }

  void move_to(int x, int y) override {
    // The position is sent as a share of the given extents, so these must equal the resolution set
    // in start(), or the pointer lands elsewhere.
    pointer_->move_to(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), kOutputWidth, kOutputHeight);
  }
  // Button 3 is the right one, as X11 counts them; every other number presses the left.
  void button(int which, bool pressed) override { pointer_->button(which == 3 ? kButtonRight : kButtonLeft, pressed); }
  void wheel(int steps) override { pointer_->wheel(steps); }

  // Keys go down in the order given and come up in reverse, so modifiers listed first are held
  // around the key that follows them.
  void chord(const std::vector<std::uint32_t>& keysyms) override {
    for (const std::uint32_t k : keysyms) keyboard_->key(k, true);
    for (auto k = keysyms.rbegin(); k != keysyms.rend(); ++k) keyboard_->key(*k, false);
  }
  // With keys_up() this is chord() in two halves, for keys that stay held between them; both need
  // the same list.
  void keys_down(const std::vector<std::uint32_t>& keysyms) override {
    for (const std::uint32_t k : keysyms) keyboard_->key(k, true);
  }
  void keys_up(const std::vector<std::uint32_t>& keysyms) override {
    for (auto k = keysyms.rbegin(); k != keysyms.rend(); ++k) keyboard_->key(*k, false);
  }
  void type(std::string_view text) override { keyboard_->type(text); }

  std::optional<Shot> grab(const Extents& area) override {
    // grim takes the region as "x,y WxH", for example "100,50 200x80"; the final "-" sends the
    // picture to standard output, where client() collects it.
    const std::string geometry = std::to_string(area.x) + "," + std::to_string(area.y) + " " +
                                 std::to_string(area.width) + "x" + std::to_string(area.height);
    const auto run = client({"grim", "-t", "ppm", "-g", geometry, "-"});
    if (!run) return std::nullopt;
    return parse_ppm(*run, area);
  }

  // An empty clipboard and a failed wl-paste both give an empty string.
  std::string clipboard() override { return client({"wl-paste", "--no-newline"}).value_or(""); }

 private:
  std::optional<json::Value> read_tree() const {
    const std::string text = sway_->tree();
    json::Reader reader(text);
    auto tree = json::Value::from_json(reader);
    if (!tree) return std::nullopt;
    return std::move(*tree);
  }

  // The display is handled as the path of the compositor's socket, whose folder serves as the
  // runtime directory: "/tmp/a/wayland-1" gives "/tmp/a".
  std::string runtime_dir() const { return std::filesystem::path(sway_->display()).parent_path().string(); }

  // A client of the compositor run to its end; its standard output, or none when it failed.
  std::optional<std::string> client(const std::vector<std::string>& argv) const {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string_view entry(*e);
      // The inherited entries are dropped before the new ones are added, since with two entries of
      // one name a program commonly finds the first, which would be the old one.
      if (!entry.starts_with("WAYLAND_DISPLAY=") && !entry.starts_with("XDG_RUNTIME_DIR=") &&
          !entry.starts_with("DISPLAY=")) {
        env.emplace_back(entry);
      }
    }
    env.push_back("WAYLAND_DISPLAY=" + sway_->display());
    env.push_back("XDG_RUNTIME_DIR=" + runtime_dir());
    const auto done = base::run_program({.argv = argv, .environment = env, .input = std::nullopt,
                                         .capture_output = true,
                                         .deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2)});
    if (!done || !done->status || !done->status->success()) return std::nullopt;
    return done->out;
  }

  // Members are destroyed in reverse order, so the keyboard and the pointer go before the
  // compositor they are connected to.
  std::optional<wl::HeadlessSway> sway_;
  std::optional<wl::VirtualPointer> pointer_;
  std::optional<VirtualKeyboard> keyboard_;
};

}  // namespace

// The desk is returned even when starting failed; the caller has to look at `failure` before using
// it. The folder is not needed here.
std::unique_ptr<Desk> start_sway_desk(const std::filesystem::path&, std::string& failure) {
  auto desk = std::make_unique<SwayDesk>();
  failure = desk->start();
  return desk;
}

std::unique_ptr<Desk> Desk::start(DeskKind kind, const std::filesystem::path& folder, std::string& failure) {
  return kind == DeskKind::x11 ? start_x11_desk(folder, failure) : start_sway_desk(folder, failure);
}

}  // namespace talvo::journeys::testing
