// Feeds arbitrary forms to what turns another program's clipboard into a
// paste: text, HTML, a PNG picture and a file list, in any read mode. What a
// read gives must keep to the read's limits, and what it gives back when this
// process owns that content must be the same.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "kelp/windows/clipboard_formats.h"

namespace {

using namespace kelp::windows::clipboard;

std::optional<std::string> maybe_form(FuzzedDataProvider& in) {
  if (!in.ConsumeBool()) return std::nullopt;
  return in.ConsumeRandomLengthString(1 << 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const auto mode = static_cast<ReadMode>(in.ConsumeIntegralInRange(0, 2));
  Gathered gathered{.text = maybe_form(in), .html = maybe_form(in), .png = std::nullopt, .uri_list = maybe_form(in)};
  gathered.png = in.ConsumeRemainingBytesAsString();
  const std::optional<kelp::runtime::ClipboardContent> content = assemble(std::move(gathered), mode);
  if (!content) return 0;
  if (content->html && (content->html->empty() || content->html->size() > kLargestHtml)) std::abort();
  if (mode != ReadMode::full && (content->image || !content->files.empty())) std::abort();
  if (content->image && (content->image->width == 0 || content->image->height == 0)) std::abort();
  for (const std::string& file : content->files) {
    if (file.empty() || file.front() != '/') std::abort();
  }
  // The content offered in its forms and read back in the same mode reads the same again.
  const std::optional<kelp::runtime::ClipboardContent> back = read_back(*content, mode);
  if (!back) return 0;
  const std::optional<kelp::runtime::ClipboardContent> again = read_back(*back, mode);
  if (!again || again->text != back->text || again->html != back->html || again->files != back->files) std::abort();
  return 0;
}
