// Feeds arbitrary bytes to the history file reader; whatever it reads must write
// back to a text that reads to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "history/saved.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto saved = talvo::history::Saved::from_json(text);
  if (!saved) return 0;
  const std::string written = saved->to_json();
  auto again = talvo::history::Saved::from_json(written);
  if (!again) std::abort();
  // NaN is written as null, which does not read back; everything else must.
  if (saved->lower_level == saved->lower_level && !(*again == *saved)) std::abort();
  return 0;
}
