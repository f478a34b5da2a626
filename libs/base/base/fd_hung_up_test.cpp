// A socket whose other end closed is hung up at once, with or without data
// still unread; an open one is not, whatever it holds.
#include "base/fd_hung_up.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/unique_fd.h"

namespace base {
namespace {

TEST(FdHungUp, OnlyASocketWhosePeerClosedIsHungUp) {
  const struct {
    const char* name;
    bool unread;       // the peer wrote a byte nobody read
    bool peer_closed;  // then closed its end
    bool hung_up;
  } cases[] = {
      {"open and empty", false, false, false},
      {"open with a byte unread", true, false, false},
      {"closed", false, true, true},
      {"closed with a byte unread", true, true, true},
  };
  for (const auto& c : cases) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    UniqueFd ours(pair[0]);
    UniqueFd peer(pair[1]);
    if (c.unread) {
      ASSERT_EQ(::write(peer.get(), "x", 1), 1);
    }
    if (c.peer_closed) peer.reset();
    EXPECT_EQ(fd_hung_up(ours.get()), c.hung_up) << c.name;
  }
}

}  // namespace
}  // namespace base
