/*
 * Builds the clipboard content of a scripted paste from a JSON object and compares two such
 * contents. parse_paste copies the texts, reads the PNG file through read_png_file and leaves it
 * to ClipboardImage::from_png to accept the bytes; a failure of either gives a message with the
 * path. same_paste is what the equality of Paste records rests on.
 */
#include "kelp/tooling/script/paste.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "kelp/tooling/script/members.h"

namespace kelp::tooling::script {
namespace {

using runtime::ClipboardImage;

// The whole file, or the system's error text. The size is checked before the
// read so that a huge file is never held: one over the clipboard's largest
// picture reads as no bytes, which no picture is.
std::expected<std::vector<std::uint8_t>, std::string> read_png_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(std::string(std::strerror(errno)));
  // Seeking to the end makes tellg return the file's size, and the later seekg(0) goes back for
  // the read.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 on a failed stream, which must be caught before the cast to unsigned would make
  // it a huge size.
  if (size < 0) return std::unexpected(std::string(std::strerror(errno)));
  // Empty bytes instead of an error let from_png refuse them, so an oversized file gets the
  // message "not a PNG, or over" the limit.
  if (static_cast<std::uint64_t>(size) > ClipboardImage::kMaxBytes) return std::vector<std::uint8_t>{};
  in.seekg(0);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // A read that stops short of the size fails here, so a partly read file is never returned.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::unexpected(std::string(std::strerror(errno)));
  return bytes;
}

}  // namespace

bool same_paste(const runtime::ClipboardContent& a, const runtime::ClipboardContent& b) {
  const auto same_image = [](const std::optional<ClipboardImage>& x, const std::optional<ClipboardImage>& y) {
    // Two absent pictures are equal; one present and one absent are not.
    if (!x || !y) return x.has_value() == y.has_value();
    // The bytes are held by pointer. Equal pointers, two nulls included, settle it without a
    // comparison; otherwise both must be set before their bytes are compared.
    return x->width == y->width && x->height == y->height &&
           (x->png == y->png || (x->png && y->png && *x->png == *y->png));
  };
  return a.text == b.text && a.files == b.files && a.html == b.html && a.rtf == b.rtf && same_image(a.image, b.image);
}

std::expected<runtime::ClipboardContent, std::string> parse_paste(const json::Value& element) {
  runtime::ClipboardContent content;
  // A member that is missing or not a text is skipped, so an object with none of the four gives
  // empty content and no error.
  if (const std::string* t = text(element, "text")) content.text = *t;
  if (const std::string* html = text(element, "html")) content.with_html(*html);
  if (const std::string* rtf = text(element, "rtf")) content.with_rtf(*rtf);
  if (const std::string* path = text(element, "png")) {
    auto bytes = read_png_file(*path);
    if (!bytes) return std::unexpected("paste png " + *path + ": " + bytes.error());
    content.image = ClipboardImage::from_png(std::move(*bytes));
    if (!content.image) return std::unexpected("paste png " + *path + ": not a PNG, or over clipboard::MAX_IMAGE_BYTES");
  }
  return content;
}

}  // namespace kelp::tooling::script
