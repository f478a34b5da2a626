/*
 * Starts sway under a user of its own, with no screen or input devices, and drives it through
 * command-line tools. The constructor prepares a runtime folder, spawns sway and waits until its
 * two sockets exist and it answers a query. Later calls run swaymsg, wtype or grim as child
 * processes, collect their output in files beside that folder and delete these after use. JSON and
 * image parsers turn the output into values. Trouble at start throws, while a failed query gives
 * an empty result.
 */
#include "kelp/platform/wayland/testing/headless_sway.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "json/reader.h"
#include "json/value.h"

extern char** environ;

namespace kelp::platform::wayland::testing {
namespace {

// A file that cannot be opened reads as an empty string, which parse_ppm then rejects like any
// other bad image.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts a program found through PATH, with no input, its output in `out` and its errors in `out`
// plus ".err". The result is a pid the caller has to reap, or -1 if the start failed.
pid_t spawn(const std::vector<std::string>& argv, const std::string& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (out + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> args;
  // The pointers borrow from argv, which outlives the call; the null entry after them ends the
  // list.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int wait_for(pid_t pid) {
  int status = 0;
  // Takes spawn's -1 as it comes. The test is needed because waitpid(-1) would reap any child,
  // sway included. An exit with code 3 gives 3, a death by signal gives -1.
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ensure_user() {
  if (getpwnam(HeadlessSway::kUser) != nullptr) return;
  // The exit code is ignored, as the second lookup decides. It also succeeds if another process
  // created the user in the meantime.
  wait_for(spawn({"useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", HeadlessSway::kUser},
                 "/dev/null"));
  if (getpwnam(HeadlessSway::kUser) == nullptr) throw std::runtime_error("HeadlessSway: could not create its user");
}

// The first entry of `dir` whose name starts with `prefix` and is a socket.
std::optional<std::string> socket_in(const std::string& dir, const std::string& prefix) {
  std::error_code ec;
  // With the error code passed in, a folder that cannot be read yields no entries instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    // The type test matters because a lock file such as wayland-1.lock shares the prefix of the
    // socket.
    if (name.starts_with(prefix) && entry.is_socket(ec)) return entry.path().string();
  }
  return std::nullopt;
}

int number(const json::Value::Object& o, const char* key) {
  const auto it = o.find(key);
  // A missing key or a value that is no number counts as 0, and fractions are cut off.
  return it != o.end() ? static_cast<int>(it->second.as_f64().value_or(0)) : 0;
}

// The first window in the tree whose `field` ("app_id" or "name") is `value`.
std::optional<View> find_view(const json::Value& node, const char* field, const std::string& value) {
  const auto* o = node.as_object();
  if (o == nullptr) return std::nullopt;
  // A node is tested before its children, and a field that is absent or null simply does not
  // match.
  if (const auto it = o->find(field); it != o->end() && it->second.as_string() && *it->second.as_string() == value) {
    View v;
    if (const auto n = o->find("name"); n != o->end() && n->second.as_string()) v.name = *n->second.as_string();
    if (const auto f = o->find("focused"); f != o->end() && f->second.as_bool()) v.focused = *f->second.as_bool();
    if (const auto r = o->find("rect"); r != o->end() && r->second.as_object()) {
      v.x = number(*r->second.as_object(), "x");
      v.y = number(*r->second.as_object(), "y");
    }
    if (const auto r = o->find("window_rect"); r != o->end() && r->second.as_object()) {
      // window_rect is relative to rect, so the offsets add up: rect at 100,50 and window_rect at
      // 2,20 put the content at 102,70. The size is the content's alone, without decorations.
      v.x += number(*r->second.as_object(), "x");
      v.y += number(*r->second.as_object(), "y");
      v.width = number(*r->second.as_object(), "width");
      v.height = number(*r->second.as_object(), "height");
    }
    return v;
  }
  // Depth first, tiled children before floating ones; the first match ends the search.
  for (const char* children : {"nodes", "floating_nodes"}) {
    const auto it = o->find(children);
    if (it == o->end() || it->second.as_array() == nullptr) continue;
    for (const auto& child : *it->second.as_array()) {
      if (auto v = find_view(child, field, value)) return v;
    }
  }
  return std::nullopt;
}

// A binary PPM as grim writes it.
std::optional<Screenshot> parse_ppm(const std::string& ppm) {
  std::istringstream in(ppm);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  // Exactly one whitespace byte separates the header from the pixels. Skipping more would eat
  // pixel bytes that happen to look like spaces.
  in.get();
  // A maximum of 255 means one byte per channel, which the size below relies on.
  if (magic != "P6" || w <= 0 || h <= 0 || max != 255) return std::nullopt;
  Screenshot shot{.width = w, .height = h};
  // The cast comes first so that the whole product is computed in size_t. A 2 by 2 image needs 12
  // bytes and gives 4 pixels; a shorter file is refused.
  std::string bytes(static_cast<std::size_t>(w) * h * 3, '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  shot.pixels.reserve(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    shot.pixels.push_back(Rgb{static_cast<std::uint8_t>(bytes[i]), static_cast<std::uint8_t>(bytes[i + 1]),
                              static_cast<std::uint8_t>(bytes[i + 2])});
  }
  return shot;
}

}  // namespace

// Asks for a fresh tree on each call. A tree that does not parse and a window that is not there
// both give nullopt.
std::optional<View> HeadlessSway::view(const std::string& app_id) const {
  const std::string text = tree();
  json::Reader reader(text);
  const auto value = json::Value::from_json(reader);
  if (!value) return std::nullopt;
  return find_view(*value, "app_id", app_id);
}

std::optional<View> HeadlessSway::view_titled(const std::string& title) const {
  const std::string text = tree();
  json::Reader reader(text);
  const auto value = json::Value::from_json(reader);
  if (!value) return std::nullopt;
  return find_view(*value, "name", title);
}

HeadlessSway::HeadlessSway(OutputSize output) {
  ensure_user();
  char pattern[] = "/tmp/kelp-sway-XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("HeadlessSway: mkdtemp failed");
  dir_ = pattern;
  const passwd* user = getpwnam(kUser);
  // sway runs as the other user and creates its sockets here, so the folder must belong to that
  // user. Giving it away needs the matching privilege.
  if (chown(dir_.c_str(), user->pw_uid, user->pw_gid) != 0 || chmod(dir_.c_str(), 0700) != 0) {
    throw std::runtime_error("HeadlessSway: could not hand the runtime folder over");
  }
  log_ = dir_ + ".log";
  const std::string config = dir_ + "/config";
  // One output at scale 1; new windows take the focus.
  std::ofstream(config) << "output HEADLESS-1 resolution " << output.width << "x" << output.height
                        << " position 0,0 scale 1\ndefault_border none\nfocus_on_window_activation focus\n";
  // `env -i` keeps the caller's display variables away from sway, and the pixman renderer needs no
  // graphics device. A pid only shows that runuser started; a missing sway appears as an early end
  // in the loop below.
  pid_ = spawn({"runuser", "-u", kUser, "--", "env", "-i", "PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + dir_,
                "HOME=" + dir_, "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman", "sway",
                "-c", config},
               log_);
  if (pid_ < 0) throw std::runtime_error("HeadlessSway: could not start runuser (is sway installed?)");
  // Starting can take long on a loaded machine: wait for both sockets, bounded generously.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the process runs, so getting its pid back means that
    // it has ended.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("HeadlessSway: sway ended at start: " + read_file(log_ + ".err"));
    }
    const auto wl = socket_in(dir_, "wayland-");
    const auto ipc = socket_in(dir_, "sway-ipc.");
    if (wl && ipc) {
      display_ = *wl;
      ipc_ = *ipc;
      // A socket file can exist before sway serves it, so only an answered query counts as ready.
      // Otherwise the loop tries again after 20 ms until the deadline.
      if (swaymsg({"-t", "get_outputs"})) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error("HeadlessSway: no Wayland socket: " + read_file(log_ + ".err"));
}

HeadlessSway::~HeadlessSway() {
  // The keyboard client ends first, while its compositor still runs. The test for above 0 matters,
  // as kill with 0 or -1 would signal a whole group or every process within reach.
  if (keyboard_ > 0) {
    kill(keyboard_, SIGTERM);
    wait_for(keyboard_);
  }
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    wait_for(pid_);
  }
  std::filesystem::remove_all(dir_);
  std::filesystem::remove(log_);
  std::filesystem::remove(log_ + ".err");
  std::filesystem::remove(dir_ + ".keyboard");
  std::filesystem::remove(dir_ + ".keyboard.err");
}

// Changes the environment of the whole calling process, for clients that connect from within it.
void HeadlessSway::use() const {
  setenv("WAYLAND_DISPLAY", display_.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
}

int HeadlessSway::run(const std::vector<std::string>& argv, const std::string& out) const {
  // Going through `env` gives the variables to the child alone, so tools work without a call to
  // use().
  std::vector<std::string> full{"env", "WAYLAND_DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + dir_, "SWAYSOCK=" + ipc_};
  full.insert(full.end(), argv.begin(), argv.end());
  return wait_for(spawn(full, out));
}

std::optional<std::string> HeadlessSway::swaymsg(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"swaymsg", "-s", ipc_};
  argv.insert(argv.end(), args.begin(), args.end());
  // The name is the same for each call, so calls on one instance must not overlap.
  const std::string out = dir_ + ".msg";
  const int rc = run(argv, out);
  std::string text = read_file(out);
  std::filesystem::remove(out);
  std::filesystem::remove(out + ".err");
  if (rc != 0) return std::nullopt;
  return text;
}

void HeadlessSway::hold_keyboard() {
  // A keyboard already held is kept; after a failed spawn the pid is -1 and the next call tries
  // again.
  if (keyboard_ > 0) return;
  // wtype brings a virtual keyboard and then sleeps for 3600000 ms, one hour, during which the
  // seat keeps that keyboard. It is not waited for here; the destructor ends it.
  keyboard_ = spawn({"env", "WAYLAND_DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + dir_, "wtype", "-s", "3600000"},
                    dir_ + ".keyboard");
}

bool HeadlessSway::type(const std::string& text) const {
  const std::string out = dir_ + ".wtype";
  const int rc = run({"wtype", text}, out);
  std::filesystem::remove(out);
  std::filesystem::remove(out + ".err");
  // True means that wtype exited with 0, not that a window has handled the keys yet.
  return rc == 0;
}

// grim's copy of the output, or of the region `geometry` ("x,y wxh") of it.
std::optional<Screenshot> HeadlessSway::grab(const std::optional<std::string>& geometry) const {
  const std::string out = dir_ + ".shot.ppm";
  std::vector<std::string> argv{"grim", "-t", "ppm"};
  if (geometry) argv.insert(argv.end(), {"-g", *geometry});
  argv.push_back(out);
  // grim writes the image to `out` itself, so its own output needs another name. Together these
  // make up the files removed below.
  const int rc = run(argv, out + ".log");
  const std::string ppm = read_file(out);
  for (const auto& f : {out, out + ".err", out + ".log", out + ".log.err"}) std::filesystem::remove(f);
  if (rc != 0) return std::nullopt;
  return parse_ppm(ppm);
}

std::optional<Screenshot> HeadlessSway::screenshot() const { return grab(std::nullopt); }

std::optional<Rgb> HeadlessSway::pixel(int x, int y) const {
  const std::optional<Screenshot> one = grab(std::to_string(x) + "," + std::to_string(y) + " 1x1");
  // The size test comes before at(0, 0), so the one pixel read surely exists.
  if (!one || one->width != 1 || one->height != 1) return std::nullopt;
  return one->at(0, 0);
}

std::optional<Screenshot> HeadlessSway::capture(int x, int y, int width, int height) const {
  const std::optional<Screenshot> shot = grab(std::to_string(x) + "," + std::to_string(y) + " " +
                                              std::to_string(width) + "x" + std::to_string(height));
  // A copy of any other size is refused, so that pixel (i, j) of the result is the output's (x +
  // i, y + j) at scale 1.
  if (!shot || shot->width != width || shot->height != height) return std::nullopt;
  return shot;
}

}  // namespace kelp::platform::wayland::testing
