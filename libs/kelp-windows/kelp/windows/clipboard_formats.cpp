/*
 * Maps clipboard content to the forms it goes out in, and maps the bytes of a read back to
 * content. On the way out, offered picks the forms and bytes_for renders one of them. On the way
 * in, assemble keeps what wanted lists for the mode and drops the rest. read_back joins both
 * halves, so content this process holds passes through the same filters as a paste from elsewhere.
 */
#include "kelp/windows/clipboard_formats.h"

#include <algorithm>
#include <limits>
#include <span>

#include "kelp/el/cursor_image.h"
#include "kelp/el/wipe.h"
#include "kelp/platform/uri_list.h"

namespace kelp::windows::clipboard {
namespace {

bool decodes_as_png(const runtime::ClipboardImage& image) {
  if (!image.png) return false;
  const std::span<const std::uint8_t> bytes(*image.png);
  return pixels::decode(bytes, std::numeric_limits<std::uint32_t>::max()).has_value();
}

bool asks_for(ReadMode mode, Format f) {
  const std::vector<Format> w = wanted(mode);
  return std::ranges::find(w, f) != w.end();
}

// HTML of 1 to 4194304 bytes is kept; an empty string or one byte more is wiped and dropped.
// Moving a short string can copy it out of the source's inline buffer, so the source is wiped
// after the move too.
void take_html(std::optional<std::string>& raw, runtime::ClipboardContent& out) {
  if (!raw) return;
  if (raw->empty() || raw->size() > kLargestHtml) {
    el::wipe(*raw);
    return;
  }
  out.with_html(std::move(*raw));
  el::wipe(*raw);
}

void take_png(std::optional<std::string>& raw, runtime::ClipboardContent& out) {
  if (!raw) return;
  out.image = runtime::ClipboardImage::from_png(std::vector<std::uint8_t>(raw->begin(), raw->end()));
  raw.reset();
}

void take_files(const std::optional<std::string>& raw, runtime::ClipboardContent& out) {
  if (!raw) return;
  std::vector<std::string> paths;
  for (const std::filesystem::path& p : platform::file_paths_of_uri_list(*raw)) paths.push_back(p.string());
  out.with_files(std::move(paths));
}

}  // namespace

std::vector<Format> offered(const runtime::ClipboardContent& content) {
  // This test comes first so that a secret that also carries files, a picture or HTML still goes
  // out as text.
  if (content.expires_after) return {Format::text, Format::secret_hint};
  if (!content.files.empty()) return {Format::uri_list};
  if (content.image && decodes_as_png(*content.image)) return {Format::png};
  if (content.html) return {Format::text, Format::html};
  return {Format::text};
}

std::vector<Format> wanted(ReadMode mode) {
  switch (mode) {
    case ReadMode::text: return {Format::text};
    case ReadMode::rich: return {Format::text, Format::html};
    case ReadMode::full: break;
  }
  return {Format::text, Format::html, Format::png, Format::uri_list};
}

std::optional<runtime::ClipboardContent> assemble(Gathered gathered, ReadMode mode) {
  runtime::ClipboardContent out;
  // Presence is tested, not length, so text that was obtained but is empty still makes a content,
  // while empty HTML does not.
  const bool text = gathered.text.has_value();
  if (text) {
    out.text = std::move(*gathered.text);
    el::wipe(*gathered.text);
  }
  if (asks_for(mode, Format::html)) take_html(gathered.html, out);
  if (asks_for(mode, Format::png)) take_png(gathered.png, out);
  if (asks_for(mode, Format::uri_list)) take_files(gathered.uri_list, out);
  // In text mode take_html never runs, so HTML gathered anyway is wiped here.
  if (gathered.html) el::wipe(*gathered.html);
  if (!text && !out.html && !out.image && out.files.empty()) return std::nullopt;
  return out;
}

std::string bytes_for(const runtime::ClipboardContent& content, Format format) {
  switch (format) {
    case Format::text: return content.text;
    case Format::html: return content.html.value_or(std::string{});
    case Format::png: return content.image && content.image->png ? std::string(content.image->png->begin(), content.image->png->end()) : std::string{};
    case Format::uri_list: return platform::uri_list_of_paths(content.files);
    case Format::secret_hint: return "secret";
  }
  return {};
}

std::optional<runtime::ClipboardContent> read_back(const runtime::ClipboardContent& content, ReadMode mode) {
  Gathered g;
  for (const Format f : offered(content)) {
    if (!asks_for(mode, f)) continue;
    std::string bytes = bytes_for(content, f);
    switch (f) {
      case Format::text: g.text = std::move(bytes); break;
      case Format::html: g.html = std::move(bytes); break;
      case Format::png: g.png = std::move(bytes); break;
      case Format::uri_list: g.uri_list = std::move(bytes); break;
      // Not reached, since wanted lists this form for no mode and the filter above skips it.
      case Format::secret_hint: break;
    }
  }
  return assemble(std::move(g), mode);
}

}  // namespace kelp::windows::clipboard
