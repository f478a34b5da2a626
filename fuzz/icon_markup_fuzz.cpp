// Icon markup and path data from untrusted bytes: parsing never fails or reads out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kelp/text/icon.h"
#include "kelp/text/svg_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  kelp::text::svg_path::parse(text);
  kelp::text::IconSource icon{text, 16};
  kelp::text::icon::parse_svg(icon, 24);
  return 0;
}
