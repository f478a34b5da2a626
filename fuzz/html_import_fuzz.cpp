// Feeds arbitrary bytes to the rich-text importer, as a paste's sanitised
// HTML reaches it. Whatever it reads must be a state in normal form: one block
// per line, marks inside the text on character boundaries; and what the
// exporter writes of it must read back in normal form too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kelp/clipboard/html_sanitize.h"
#include "kelp/fields/html_export.h"
#include "kelp/fields/html_import.h"

namespace {

bool on_boundary(std::string_view text, std::size_t at) {
  return at == text.size() || (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
}

void check_normal_form(const kelp::el::EditState& s) {
  const std::string_view text = s.text;
  const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  if (s.line_kinds.size() != lines) std::abort();
  for (const kelp::el::Mark& m : s.marks) {
    if (m.range.start >= m.range.end || m.range.end > text.size()) std::abort();
    if (!on_boundary(text, m.range.start) || !on_boundary(text, m.range.end)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view html(reinterpret_cast<const char*>(data), size);
  const kelp::el::EditState s = kelp::edit::html::parse(kelp::clipboard::html::sanitize(html));
  check_normal_form(s);
  check_normal_form(kelp::edit::html::parse(kelp::edit::html::export_range(s, 0, s.text.size())));
  return 0;
}
