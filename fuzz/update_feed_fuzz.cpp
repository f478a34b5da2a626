// Feeds arbitrary bytes to the release feed reader and the version parser: a
// feed comes from the network. Whatever is accepted must be complete, and
// version order must agree with itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "talvo_update/feed.h"
#include "talvo_update/version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto releases = talvo_update::parse_feed(text, "linux-stable")) {
    for (const auto& r : *releases) {
      if (r.url.empty() || r.sha256.size() != 64 || r.size == 0 || r.size > talvo_update::kMaxPackageBytes) std::abort();
    }
  }
  const auto cut = text.find('\n');
  auto a = talvo_update::Version::parse(text.substr(0, cut));
  auto b = talvo_update::Version::parse(cut == std::string_view::npos ? text : text.substr(cut + 1));
  if (a && b && ((*a < *b) != (*b > *a) || (*a == *b) != (*b == *a))) std::abort();
  return 0;
}
