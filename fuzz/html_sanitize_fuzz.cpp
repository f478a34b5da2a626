// Feeds arbitrary bytes to the sanitiser of pasted HTML. Every '<' it writes
// opens a tag it wrote itself, and every such tag is a fixed point: read
// again, its attributes all pass the filter once more and it is written the
// same, so nothing unsafe got through; no script element survives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kelp/clipboard/html_sanitize.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace html = kelp::clipboard::html;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string out = html::sanitize(in);
  for (std::size_t at = out.find('<'); at != std::string::npos; at = out.find('<', at + 1)) {
    const bool end_tag = at + 1 < out.size() && out[at + 1] == '/';
    const std::size_t from = at + (end_tag ? 2 : 1);
    const std::optional<html::SanitizedTag> tag = html::parse_tag(std::string_view(out).substr(from));
    if (!tag || tag->name.empty()) std::abort();
    if (tag->name == "script" || tag->name == "iframe" || tag->name == "object") std::abort();
    if (end_tag) continue;
    std::string again;
    html::write_tag(*tag, again);
    if (std::string_view(out).substr(at, again.size()) != again) std::abort();
    if (tag->name == "style") {
      // The content of a kept style element is copied as it stands up to its end tag.
      const std::size_t close = out.find("</style>", at);
      if (close == std::string::npos) std::abort();
      at = close;
    }
  }
  return 0;
}
