/*
 * Starts openbox or xcompmgr as a child process and polls the X server until the matching
 * selection has an owner. The constructor does not throw on a failed start or wait: the outcome is
 * left in failure_. pid_ is positive only while there is a child to end, which is what the
 * destructor goes by.
 */
#include "kelp/platform/x11/testing/desktop_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <chrono>
#include <fcntl.h>
#include <thread>
#include <vector>

#include "kelp/platform/x11/reply.h"

// Handed to the child, so that it sees the same DISPLAY as the test.
extern char** environ;

namespace kelp::platform::x11::testing {
namespace {

// Whether the selection `name` of the first screen has an owner.
bool owned(xcb_connection_t* c, const std::string& name) {
  // The atom is created if no one has named it yet, so a program that is still starting reads as
  // no owner. Failed requests read the same way.
  const Reply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
  if (!atom) return false;
  const Reply<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
  return owner && owner->owner != XCB_NONE;
}

}  // namespace

DesktopProgram::DesktopProgram(Kind kind) {
  const bool manager = kind == Kind::window_manager;
  std::vector<std::string> argv = manager ? std::vector<std::string>{"openbox"} : std::vector<std::string>{"xcompmgr"};
  const std::string selection = manager ? "WM_S0" : "_NET_WM_CM_S0";
  std::vector<char*> args;
  // args points into the strings of argv, which must stay unchanged until the spawn.
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int rc = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    pid_ = -1;
    failure_ = "could not start " + argv[0] + " (is the package installed?)";
    return;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  // The program announces itself by its selection; one that ends first failed.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Set in advance for the two exits that write nothing: the deadline and a lost connection. In
  // both, pid_ stays set and the destructor still ends the program.
  failure_ = argv[0] + " did not take the screen";
  while (xcb_connection_has_error(c) == 0 && std::chrono::steady_clock::now() < give_up) {
    if (owned(c, selection)) {
      failure_.clear();
      break;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // waitpid has collected the child, so its number may be reused; clearing pid_ keeps the
      // destructor from signalling another process.
      pid_ = -1;
      failure_ = argv[0] + " ended before it took the screen";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  xcb_disconnect(c);
}

DesktopProgram::~DesktopProgram() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Waits for the program to be gone, so none is left running or uncollected after the object.
  waitpid(pid_, &status, 0);
}

}  // namespace kelp::platform::x11::testing
