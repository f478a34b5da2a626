/*
 * Puts a keymap's text into an anonymous memory file, so a test can hand a keyboard the descriptor
 * and size a compositor would send. us() makes the text, the constructor writes it, and take()
 * passes the descriptor on.
 */
#include "kelp/windows/overlay/testing/shared_keymap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "base/fatal.h"
#include "kelp/platform/xkb_ptr.h"

namespace kelp::windows::overlay::testing {

SharedKeymap::SharedKeymap(std::string text) {
  fd = memfd_create("keymap", MFD_CLOEXEC);
  // Added before the size is taken, so a text of 3 bytes gives a size of 4.
  text.push_back('\0');
  size = static_cast<std::uint32_t>(text.size());
  // A short write counts as a failure too.
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    base::fatal("could not write a keymap for the test");
  }
}

SharedKeymap::~SharedKeymap() {
  if (fd >= 0) close(fd);
}

std::string SharedKeymap::us() {
  const platform::XkbContext context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
  const xkb_rule_names names{.rules = "evdev", .model = "pc105", .layout = "us", .variant = "", .options = ""};
  const platform::XkbKeymap keymap(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  if (!keymap) base::fatal("no US keymap for the test");
  char* text = xkb_keymap_get_as_string(keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1);
  // xkbcommon hands over a malloc'd string, so it is copied before being freed.
  std::string out(text);
  std::free(text);
  return out;
}

// Leaves -1 behind, so the destructor doesn't close a descriptor that now has another owner.
base::UniqueFd SharedKeymap::take() { return base::UniqueFd(std::exchange(fd, -1)); }

}  // namespace kelp::windows::overlay::testing
