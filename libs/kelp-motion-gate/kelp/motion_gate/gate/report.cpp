/*
 * Formats findings as aligned text and writes text over a file. The whole report is one string in
 * memory, so the writing side needs one fwrite and reports a failed open, write or close through
 * the same errno message.
 */
#include "kelp/motion_gate/gate/report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kelp::motion_gate::gate {
namespace {

// Pads with blanks on the right to `width` characters; a longer value is written whole.
std::string padded(std::string_view value, std::size_t width) {
  // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is two bytes but one
  // character, so it gets 15 blanks in a 16-wide column.
  std::size_t chars = 0;
  for (const char c : value) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  std::string out(value);
  if (chars < width) out.append(width - chars, ' ');
  return out;
}

}  // namespace

std::string report_text(std::span<const Finding> findings) {
  std::string out;
  for (const Finding& f : findings)
    out += padded(f.kind, 16) + " " + padded(f.subject, 44) + " @" + padded(std::to_string(f.frame), 4) + " " +
           f.detail + "\n";
  return out;
}

std::expected<void, std::string> replace_file(const std::string& path, std::string_view text) {
  const auto fail = [&] { return std::unexpected(path + ": " + std::strerror(errno)); };
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return fail();
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) return fail();
  // Buffered bytes may be written out only at close, so its result counts too; release() keeps the
  // deleter from closing the file twice.
  if (std::fclose(file.release()) != 0) return fail();
  return {};
}

}  // namespace kelp::motion_gate::gate
