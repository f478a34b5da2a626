#include "auth/browser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>
#include <thread>

#include "base/fatal.h"
#include "http/url.h"

extern char** environ;

namespace talvo::auth {

AuthResult<void> open_in_browser(std::string_view address) {
  auto url = http::Url::parse(address);
  if (!url || url->scheme() != "https") return fail(AuthError::browser());
  std::string text = url->serialize();

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return fail(AuthError::browser());
  bool ok = true;
  for (int fd : {0, 1, 2}) {
    ok = ok && posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0) == 0;
  }
  pid_t pid = -1;
  char program[] = "xdg-open";
  char* argv[] = {program, text.data(), nullptr};
  ok = ok && posix_spawnp(&pid, program, &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!ok) return fail(AuthError::browser());
  try {
    // Reaps the child so that no finished process is left behind.
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    base::fatal("failed to spawn thread");
  }
  return {};
}

AuthResult<void> show_sign_in_url(std::string_view address) {
  if (!open_in_browser(address)) {
    std::cout << "Could not open a browser. Open this address to sign in:\n" << address << "\n" << std::flush;
  }
  return {};
}

AuthResult<void> present_in_browser(std::string_view address) { return open_in_browser(address); }

}  // namespace talvo::auth
