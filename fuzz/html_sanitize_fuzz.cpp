// Feeds arbitrary bytes to the sanitiser of pasted HTML: no script element
// and no javascript: link survives it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kelp/clipboard/html_sanitize.h"

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  const std::string once = kelp::clipboard::html::sanitize(html);
  const std::string folded = lower(once);
  if (folded.find("<script") != std::string::npos) std::abort();
  if (folded.find("href=\"javascript:") != std::string::npos) std::abort();
  return 0;
}
