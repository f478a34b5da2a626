/*
 * Runs both property and entry checks over one table of formats and sizes, since they must accept
 * the same data and differ only in their messages.
 */
#include "platform/linux_clipboard/clipboard_entry.h"

#include <gtest/gtest.h>

namespace talvo::platform {
namespace {

TEST(ClipboardEntryChecks, FormatsAndWholeUnits) {
  struct Case {
    std::uint8_t format;
    std::size_t size;
    std::string property_error, entry_error;  // empty: accepted
  };
  // Format 24 comes with 6 bytes, which are whole 3-byte units, so only the format rule can refuse
  // it. Format 0 shows that the format is tested before it is used as a divisor.
  const Case cases[] = {
      {8, 3, "", ""},
      {16, 4, "", ""},
      {32, 8, "", ""},
      {32, 0, "", ""},
      {16, 3, "X11 property ended in a partial 16-bit value", "clipboard target returned a truncated 16-bit value"},
      {32, 6, "X11 property ended in a partial 32-bit value", "clipboard target returned a truncated 32-bit value"},
      {24, 6, "invalid X11 property format 24", "clipboard target returned unsupported 24-bit data"},
      {0, 0, "invalid X11 property format 0", "clipboard target returned unsupported 0-bit data"},
  };
  for (const Case& c : cases) {
    auto property = finish_property(31, c.format, std::string(c.size, 'x'));
    // Success becomes an empty string, so one comparison covers acceptance and the exact error
    // text.
    EXPECT_EQ(property ? std::string() : property.error().message(), c.property_error);
    auto entry = snapshot_entry(7, 31, c.format, std::string(c.size, 'x'));
    EXPECT_EQ(entry ? std::string() : entry.error().message(), c.entry_error);
    if (entry) {
      EXPECT_EQ(entry->data->size(), c.size);
      // Target 7 and type 31 differ, so swapping the two would show.
      EXPECT_EQ(entry->target, 7u);
      EXPECT_EQ(entry->type, 31u);
    }
  }
}

}  // namespace
}  // namespace talvo::platform
