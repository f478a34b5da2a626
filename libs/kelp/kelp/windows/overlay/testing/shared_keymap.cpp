/*
 * Puts keymap text into an anonymous memory file, the form in which a Wayland compositor hands a
 * keymap to its clients, so tests can pass one on by descriptor.
 */
#include "kelp/windows/overlay/testing/shared_keymap.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <utility>

#include "base/fatal.h"

namespace kelp::windows::overlay::testing {

// The terminating NUL is written and counted in size: a three-character text gives 4. A short
// write is as fatal as a failed one.
SharedKeymap::SharedKeymap(std::string text) {
  fd = memfd_create("keymap", MFD_CLOEXEC);
  text.push_back('\0');
  size = static_cast<std::uint32_t>(text.size());
  if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    base::fatal("could not write a keymap for the test");
  }
}

SharedKeymap::~SharedKeymap() {
  if (fd >= 0) close(fd);
}

// Compiles the layout from the installed xkb data; the C string is copied before it is freed.
std::string SharedKeymap::us() {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names names{.rules = "evdev", .model = "pc105", .layout = "us", .variant = "", .options = ""};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (keymap == nullptr) base::fatal("no US keymap for the test");
  char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  std::string out(text);
  std::free(text);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  return out;
}

// Leaves -1 behind, so the destructor does not close a descriptor the caller now owns.
base::UniqueFd SharedKeymap::take() { return base::UniqueFd(std::exchange(fd, -1)); }

}  // namespace kelp::windows::overlay::testing
