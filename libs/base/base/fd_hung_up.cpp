/*
 * Takes one poll with a zero timeout, so it does not wait; a failed poll counts as not hung up.
 */
#include "base/fd_hung_up.h"

#include <poll.h>

namespace base {

bool fd_hung_up(int fd) {
  pollfd p{.fd = fd, .events = POLLRDHUP, .revents = 0};
  if (::poll(&p, 1, 0) < 0) return false;
  return (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

}  // namespace base
