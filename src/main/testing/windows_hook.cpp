// Only in talvo_test_program: with TALVO_TEST_WINDOWS=1 the program opens its
// windows as the shipped one does, for tests that need both the stand-in
// peers' authority and the real windows. The shipped program always opens them.
#include <cstdlib>
#include <string_view>

#include "main/app/app_windows.h"

namespace {

[[maybe_unused]] const bool windows_set = [] {
  const char* text = std::getenv("TALVO_TEST_WINDOWS");
  if (text != nullptr && std::string_view(text) == "1") talvo::main::enable_app_windows();
  return true;
}();

}  // namespace
