/*
 * Names a fresh thread for each case and reads the name back from /proc on that same thread, so
 * the kernel's copy is what gets compared.
 */
#include "base/thread_name.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace base {
namespace {

// What the kernel shows for the calling thread.
std::string own_comm() {
  std::ifstream comm("/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

TEST(ThreadName, ALongNameIsCutToTheFifteenBytesLinuxKeeps) {
  struct Case {
    std::string_view name, shown;
  } cases[] = {
      {"kelp-video-completion", "kelp-video-comp"},
      {"kelp-gpu-parked", "kelp-gpu-parked"},
      {"updater", "updater"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The join comes before the comparison, so the thread has finished writing `shown` when it is
    // read.
    std::thread([&] {
      name_this_thread(c.name);
      shown = own_comm();
    }).join();
    EXPECT_EQ(shown, c.shown) << c.name;
  }
}

}  // namespace
}  // namespace base
