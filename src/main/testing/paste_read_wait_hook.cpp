// Only in talvo_test_program: with TALVO_TEST_PASTE_READ_WAIT_MS set, the X11
// paste gives the target that long to read the transcript, for tests whose
// stand-in target shares a loaded machine with the program. The wait still
// ends at the read. The shipped program has no such hook.
#include <chrono>
#include <cstdlib>

#include "platform/linux/x11_paste.h"

namespace {

[[maybe_unused]] const bool read_wait_set = [] {
  const char* text = std::getenv("TALVO_TEST_PASTE_READ_WAIT_MS");
  if (text != nullptr) talvo::platform::set_x11_paste_read_wait(std::chrono::milliseconds(std::atoll(text)));
  return true;
}();

}  // namespace
