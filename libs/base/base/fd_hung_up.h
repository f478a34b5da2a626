#pragma once
// Whether the other end of a socket closed it, or the socket failed, asked of
// the socket itself without reading from it. A connection library that learns
// of a close only when it next reads or writes is told at once this way, even
// while unread data is queued.

namespace base {

bool fd_hung_up(int fd);

}  // namespace base
