/*
 * Checks Keyboard against a real US keymap that xkbcommon compiles and prints as text. One test
 * loads good and bad descriptors and watches the file offset; the other feeds modifier masks and
 * reads back the key events.
 */
#include "kelp/platform/wayland/keyboard.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace kelp::platform::wayland {
namespace {

// The text of a US keymap, as a compositor would share it.
std::string us_keymap() {
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names names{.rules = "evdev", .model = "pc105", .layout = "us", .variant = "", .options = ""};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  // The string is allocated for the caller, who frees it; the copy in out outlives both xkb
  // objects.
  char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  std::string out(text);
  std::free(text);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  return out;
}

// A shared descriptor holding `bytes`, its offset left at the end (as another
// reader of the same descriptor would leave it).
int shared_fd(const std::string& bytes) {
  // Writing moves the offset to the end, so a load that used read() would get nothing and the good
  // cases would fail.
  const int fd = memfd_create("keymap", MFD_CLOEXEC);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  return fd;
}

TEST(WaylandKeyboard, KeymapIsMappedFromTheSharedDescriptor) {
  const std::string text = us_keymap();
  struct Case {
    const char* what;
    std::string bytes;
    std::uint32_t size;
    bool ok;
  };
  // The size is passed separately from the bytes, as the protocol does. The broken text is 14
  // characters and its NUL, hence 15; it maps well but does not compile, while the empty case is
  // refused before any mapping.
  const Case cases[] = {
      {"text with its closing NUL", text + '\0', static_cast<std::uint32_t>(text.size() + 1), true},
      {"text without a NUL", text, static_cast<std::uint32_t>(text.size()), true},
      {"not a keymap", std::string("xkb_keymap {{{") + '\0', 15, false},
      {"empty", "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int fd = shared_fd(c.bytes);
    // Taken before load, to show below that mapping left the shared offset where it was.
    const off_t offset = lseek(fd, 0, SEEK_CUR);
    Keyboard keyboard;
    EXPECT_EQ(keyboard.load(fd, c.size).has_value(), c.ok);
    EXPECT_EQ(keyboard.ready(), c.ok);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), offset);  // nobody else's reads are disturbed
    close(fd);
  }
}

TEST(WaylandKeyboard, KeysAndModifiersFromTheCompositorsState) {
  const std::string text = us_keymap() + '\0';
  const int fd = shared_fd(text);
  Keyboard keyboard;
  ASSERT_TRUE(keyboard.load(fd, static_cast<std::uint32_t>(text.size())));
  // The keymap has to work after its descriptor is closed, so load may not keep relying on it.
  close(fd);
  EXPECT_EQ(keyboard.key(KEY_A, KeyState::Pressed, false).text, "a");
  // A release carries no text, or each letter would be typed twice.
  EXPECT_EQ(keyboard.key(KEY_A, KeyState::Released, false).text, "");
  EXPECT_EQ(keyboard.key(KEY_ENTER, KeyState::Pressed, false).logical, LogicalKey{NamedKey::Enter});
  EXPECT_TRUE(keyboard.repeats(KEY_A));
  EXPECT_FALSE(keyboard.repeats(KEY_LEFTSHIFT));
  // Shift held (the compositor's depressed mask: Shift is the first modifier).
  EXPECT_TRUE(keyboard.update(1, 0, 0, 0));
  EXPECT_EQ(keyboard.modifiers(), (Modifiers{.bits = static_cast<std::uint8_t>(Modifier::Shift)}));
  // Shift changes text, while unmodified_text stays what the key gives without it.
  const KeyEvent shifted = keyboard.key(KEY_A, KeyState::Pressed, false);
  EXPECT_EQ(shifted.text, "A");
  EXPECT_EQ(shifted.unmodified_text, "a");
  // The same mask again is no change, so a caller does not report modifiers twice.
  EXPECT_FALSE(keyboard.update(1, 0, 0, 0));  // unchanged
}

}  // namespace
}  // namespace kelp::platform::wayland
