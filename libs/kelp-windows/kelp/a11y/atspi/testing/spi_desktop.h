#pragma once
// The desktop's own accessibility services for tests: a private session bus
// with Debian's accessibility bus launcher, the accessibility bus it starts
// and the registry on it, and what the screen readers' client library,
// pyatspi, reads of an application's tree (read_tree.py beside this file).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include "base/testing/temp_dir.h"
#include "dbus_layer/testing/private_bus.h"
#include "json/reader.h"
#include "json/value.h"

extern char** environ;

namespace kelp::a11y::atspi::testing {

// How long the test waits on a peer before it fails rather than hangs.
inline constexpr auto kDesktopPatience = std::chrono::seconds(60);
// The reader's own patience, inside the window loop's minute.
inline constexpr int kReaderPatienceSeconds = 45;

inline constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";
inline constexpr const char* kDebianPython = "/usr/bin/python3";
inline constexpr const char* kRegistryName = "org.a11y.atspi.Registry";

inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// This process's environment with `drop` taken out and `add` put in.
inline std::vector<std::string> environment_with(const std::vector<std::string>& drop, const std::vector<std::string>& add) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    const std::string_view name = entry.substr(0, entry.find('='));
    if (std::ranges::find(drop, name) == drop.end()) out.emplace_back(entry);
  }
  out.insert(out.end(), add.begin(), add.end());
  return out;
}

// A process of the test's own: its standard output and error go to files,
// never to the test's output. -1 when it could not be started.
inline pid_t start_process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::filesystem::path& out, const std::filesystem::path& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// A process the test did not start itself but one of its peers did (the
// launcher's bus, the registry that bus started), held by a process
// descriptor so that no other process that later takes its number is touched.
inline int hold_process(std::uint32_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0)); }

// Ends a held process and waits for its end, with patience.
inline void end_and_wait(int& held) {
  if (held < 0) return;
  syscall(SYS_pidfd_send_signal, held, SIGTERM, nullptr, 0);
  pollfd p{held, POLLIN, 0};
  const int patience_ms = static_cast<int>(std::chrono::milliseconds(kDesktopPatience).count());
  EXPECT_EQ(poll(&p, 1, patience_ms), 1) << "a process of the accessibility desktop did not end";
  close(held);
  held = -1;
}

// A private session bus with Debian's accessibility bus launcher on it, kept
// from the machine's own session: no display to announce the bus on, a
// runtime folder of its own for the bus's socket, settings held in memory.
// The registry is started on the accessibility bus before any window opens,
// as a desktop's is.
class SpiDesktop {
 public:
  // `session_address`: a session bus the test already has, for an application
  // that finds its other desktop services there too; none: a private one.
  explicit SpiDesktop(std::optional<std::string> session_address = std::nullopt) {
    session_address_ = session_address ? *session_address : own_session_.emplace().address();
    const std::vector<std::string> env = environment_with(
        {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "XDG_RUNTIME_DIR",
         "GSETTINGS_BACKEND"},
        {"DBUS_SESSION_BUS_ADDRESS=" + session_address_, "XDG_RUNTIME_DIR=" + runtime_.path().string(),
         "GSETTINGS_BACKEND=memory"});
    launcher_ = start_process({kLauncher, "--launch-immediately"}, env, log("launcher.out"), log("launcher.err"));
    if (launcher_ < 0) {
      failure_ = std::string("could not start ") + kLauncher + " (is the at-spi2-core package installed?)";
      return;
    }
    try {
      failure_ = connect();
    } catch (const sdbus::Error& e) {
      failure_ = "the desktop's accessibility services did not answer: " + e.getMessage();
    }
  }
  ~SpiDesktop() {
    a11y_.reset();
    calls_.reset();
    end_and_wait(registry_);
    if (launcher_ > 0) {
      kill(launcher_, SIGTERM);
      int status = 0;
      waitpid(launcher_, &status, 0);
    }
    end_and_wait(a11y_bus_);
  }
  SpiDesktop(const SpiDesktop&) = delete;
  SpiDesktop& operator=(const SpiDesktop&) = delete;

  const std::string& failure() const { return failure_; }
  const std::string& session_address() const { return session_address_; }
  const std::filesystem::path& folder() const { return runtime_.path(); }

  // Turns the screen reader on as a screen reader does, through the
  // launcher's status, which tells every application watching it.
  void turn_screen_reader_on() {
    auto bus = sdbus::createProxy(*calls_, "org.a11y.Bus", "/org/a11y/bus");
    bus->setProperty("ScreenReaderEnabled").onInterface("org.a11y.Status").toValue(true);
  }

 private:
  std::filesystem::path log(const char* name) const { return runtime_.path() / name; }

  // Finds the accessibility bus through the launcher, starts the registry on
  // it, and notes both processes, which the launcher and the bus started.
  std::string connect() {
    calls_ = sdbus::createSessionBusConnectionWithAddress(session_address_);
    if (!wait_for_launcher()) return "the bus launcher never took org.a11y.Bus: " + file_text(log("launcher.err"));
    auto bus = sdbus::createProxy(*calls_, "org.a11y.Bus", "/org/a11y/bus");
    bus->callMethod("GetAddress").onInterface("org.a11y.Bus").storeResultsTo(a11y_address_);
    a11y_ = sdbus::createSessionBusConnectionWithAddress(a11y_address_);
    a11y_bus_ = hold_process(pid_of("org.freedesktop.DBus"));
    auto daemon = sdbus::createProxy(*a11y_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    std::uint32_t started = 0;
    daemon->callMethod("StartServiceByName")
        .onInterface("org.freedesktop.DBus")
        .withTimeout(kDesktopPatience)
        .withArguments(std::string(kRegistryName), std::uint32_t{0})
        .storeResultsTo(started);
    registry_ = hold_process(pid_of(kRegistryName));
    return "";
  }

  // Waits on the session bus's owner changes for the launcher's name.
  bool wait_for_launcher() {
    std::mutex mutex;
    std::condition_variable changed;
    bool owned = false;
    auto events = sdbus::createSessionBusConnectionWithAddress(session_address_);
    const sdbus::Slot match = events->addMatch(
        "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.a11y.Bus'",
        [&](sdbus::Message&) {
          {
            const std::lock_guard lock(mutex);
            owned = true;
          }
          changed.notify_all();
        });
    events->enterEventLoopAsync();
    // Asked once the watch is in place, so that no change falls between.
    auto daemon = sdbus::createProxy(*calls_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    bool has = false;
    daemon->callMethod("NameHasOwner").onInterface("org.freedesktop.DBus").withArguments(std::string("org.a11y.Bus"))
        .storeResultsTo(has);
    std::unique_lock lock(mutex);
    const bool seen = has || changed.wait_for(lock, kDesktopPatience, [&] { return owned; });
    lock.unlock();
    events->leaveEventLoop();
    return seen;
  }

  std::uint32_t pid_of(const std::string& name) {
    auto daemon = sdbus::createProxy(*a11y_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
    std::uint32_t pid = 0;
    daemon->callMethod("GetConnectionUnixProcessID").onInterface("org.freedesktop.DBus").withArguments(name)
        .storeResultsTo(pid);
    return pid;
  }

  std::optional<dbus_layer::fixtures::PrivateBus> own_session_;
  std::string session_address_;
  base::testing::TempDir runtime_{"a11y-desktop"};
  std::string failure_;
  pid_t launcher_ = -1;
  int registry_ = -1, a11y_bus_ = -1;  // process descriptors
  std::unique_ptr<sdbus::IConnection> calls_, a11y_;
  std::string a11y_address_;
};

// One accessible as the client printed it.
struct ReadAccessible {
  int depth = 0;
  std::string key, role, name, description;
  std::set<std::string> states;
  std::optional<std::vector<double>> value;  // current, minimum, maximum
  std::optional<std::string> text;
  std::set<std::string> interfaces;
  std::optional<std::vector<int>> extents;  // in its window's pixels: x, y, width, height
};

inline std::optional<ReadAccessible> parse_read_line(const std::string& line) {
  auto parsed = json::read_document(line, [](json::Reader& r) { return json::Value::from_json(r); });
  if (!parsed || !parsed->as_object()) return std::nullopt;
  const json::Value::Object& o = *parsed->as_object();
  const auto text_at = [&o](const char* name) -> std::string {
    const auto at = o.find(name);
    return at != o.end() && at->second.as_string() ? *at->second.as_string() : std::string();
  };
  ReadAccessible out{.key = text_at("key"), .role = text_at("role"), .name = text_at("name"),
                     .description = text_at("description")};
  if (const auto depth = o.find("depth"); depth != o.end()) out.depth = static_cast<int>(depth->second.as_f64().value_or(0));
  if (const auto states = o.find("states"); states != o.end() && states->second.as_array()) {
    for (const json::Value& s : *states->second.as_array()) {
      if (s.as_string()) out.states.insert(*s.as_string());
    }
  }
  if (const auto value = o.find("value"); value != o.end() && value->second.as_array()) {
    out.value.emplace();
    for (const json::Value& v : *value->second.as_array()) out.value->push_back(v.as_f64().value_or(-1));
  }
  if (o.contains("text")) out.text = text_at("text");
  if (const auto extents = o.find("extents"); extents != o.end() && extents->second.as_array()) {
    out.extents.emplace();
    for (const json::Value& v : *extents->second.as_array()) out.extents->push_back(static_cast<int>(v.as_f64().value_or(0)));
  }
  if (const auto interfaces = o.find("interfaces"); interfaces != o.end() && interfaces->second.as_array()) {
    for (const json::Value& s : *interfaces->second.as_array()) {
      if (s.as_string()) out.interfaces.insert(*s.as_string());
    }
  }
  return out;
}

// The whole tree as the client read it, depth first.
class DesktopRead {
 public:
  explicit DesktopRead(std::vector<ReadAccessible> lines) : lines_(std::move(lines)) {}

  const std::vector<ReadAccessible>& lines() const { return lines_; }
  // The first accessible keyed `key`, and when `below` is given, the first
  // keyed so among its descendants.
  const ReadAccessible* find(const std::string& key, const char* below) const {
    const auto at = std::ranges::find(lines_, key, &ReadAccessible::key);
    if (at == lines_.end()) return nullptr;
    if (below == nullptr) return &*at;
    for (auto d = std::next(at); d != lines_.end() && d->depth > at->depth; ++d) {
      if (d->key == below) return &*d;
    }
    return nullptr;
  }

 private:
  std::vector<ReadAccessible> lines_;
};

}  // namespace kelp::a11y::atspi::testing
