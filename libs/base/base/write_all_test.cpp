/*
 * Drives write_all against real pipes and an invalid descriptor: one test needs a concurrent
 * reader to drain the pipe, the other provokes errno values without one.
 */
#include "base/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

namespace base {
namespace {

TEST(WriteAll, WritesEveryByteThroughAPipeInSeveralWrites) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string big(1 << 20, 'x');  // more than a pipe holds: the writer is cut short
  std::string read_back;
  std::thread reader([&] {
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) read_back.append(buf, static_cast<std::size_t>(n));
  });
  EXPECT_EQ(write_all(fds[1], big), 0);
  ::close(fds[1]);
  // Closing the write end is what gives the reader its end of file; without it this join would
  // never return.
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(read_back, big);
}

TEST(WriteAll, GivesTheErrnoOfTheFailedWrite) {
  EXPECT_EQ(write_all(-1, "text"), EBADF);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  // Under the default action SIGPIPE would end the process before write could return EPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(write_all(fds[1], "text"), EPIPE);
  ::close(fds[1]);
  EXPECT_EQ(write_all(0, ""), 0) << "nothing to write is no write";
}

}  // namespace
}  // namespace base
