/*
 * Stores what a run's first presented frame needed in a small text file, so that the next start
 * can read it back. Writing goes from keep_first_frame() through write_first_frame() to the
 * encoder; reading goes from read_first_frame() through read_record() to the decoder, which
 * accepts a record whole or not at all. Both directions use the same path in the pipeline cache
 * folder and do nothing while no folder is set.
 */
#include "kelp/gpu/first_frame.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "base/file_replacement.h"
#include "base/read_file.h"
#include "kelp/gpu/vk/pipeline_cache.h"

namespace kelp::gpu {
namespace {

// Must match exactly, so changing this text makes records written before the change read as
// refused.
constexpr std::string_view kFirstLine = "kelp-first-frame-1";
constexpr std::string_view kFileName = "first-frame";
// A frame draws into the windows' format and, with layers, the layers' own.
constexpr std::size_t kMostTargets = 2;
// Larger files are no record this program wrote.
constexpr std::uintmax_t kLargestFile = 4096;

using TargetNeeds = shaders::UberPipelines::TargetNeeds;

// Bounds the number by Rgba32Float, so a number from the file beyond it never passes as a format,
// and leaves out the depth formats, which are no colour targets.
bool colour_format(unsigned value) {
  const auto format = static_cast<vk::TextureFormat>(value);
  return value <= static_cast<unsigned>(vk::TextureFormat::Rgba32Float) && format != vk::TextureFormat::Depth16Unorm &&
         format != vk::TextureFormat::Depth24Plus && format != vk::TextureFormat::Depth32Float;
}

// The next line without its end; none when no line end follows.
std::optional<std::string_view> take_line(std::string_view& text) {
  // A last line without its line end counts as missing, which is how a record cut short is
  // noticed: "ab\ncd" yields "ab", then none.
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end + 1);
  return line;
}

// The next word of a line (words one space apart); none at its end.
std::optional<std::string_view> take_word(std::string_view& line) {
  if (line.empty()) return std::nullopt;
  const std::size_t end = std::min(line.find(' '), line.size());
  const std::string_view word = line.substr(0, end);
  // Drops the word and one space. With two spaces in a row the next word is empty and reads as
  // none, so the line is refused.
  line.remove_prefix(end == line.size() ? end : end + 1);
  if (word.empty()) return std::nullopt;
  return word;
}

// The whole word must be digits of the base: "12x" is refused although from_chars would read 12
// from it. Overflow is refused too.
std::optional<unsigned> number(std::string_view word, int base) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
  return value;
}

std::optional<bool> flag(std::string_view word) {
  if (word == "0") return false;
  if (word == "1") return true;
  return std::nullopt;
}

std::optional<TargetNeeds> target_of(std::string_view line) {
  const auto name = take_word(line);
  const auto format = take_word(line);
  const auto kinds = take_word(line);
  const auto composite = take_word(line);
  // All four words are taken before any is judged; a missing one comes out as none, and a fifth
  // word leaves the line non-empty.
  if (!name || *name != "target" || !format || !kinds || !composite || !line.empty()) return std::nullopt;
  const std::optional<unsigned> f = number(*format, 10);
  const std::optional<unsigned> k = number(*kinds, 16);
  const std::optional<bool> c = flag(*composite);
  // Kind bits outside ALL_KINDS are refused, so a record never asks for a kind this shader does
  // not have.
  if (!f || !colour_format(*f) || !k || (*k & ~shaders::ALL_KINDS) != 0 || !c) return std::nullopt;
  return TargetNeeds{.format = static_cast<vk::TextureFormat>(*f), .kinds = *k, .composite = *c};
}

// The record as read: absent when there is none to read; a file too large to
// be a record reads as an empty, refused one.
std::optional<std::string> read_record(const std::filesystem::path& path) {
  std::expected<std::string, base::Error> text = base::read_file(path, kLargestFile);
  if (text) return std::move(*text);
  // Returning empty text rather than none makes the decoder fail on the first line, so an
  // oversized file is reported as Refused and not as Empty.
  if (text.error().is<base::FileTooLarge>()) return std::string();
  return std::nullopt;
}

}  // namespace

std::string encode_frame_needs(const FrameNeeds& needs) {
  std::string out(kFirstLine);
  out += '\n';
  for (const TargetNeeds& t : needs.targets) {
    // With 32-bit values the longest line is 29 characters, so 64 bytes always hold it.
    char line[64];
    std::snprintf(line, sizeof line, "target %u %x %d\n", static_cast<unsigned>(t.format), t.kinds,
                  t.composite ? 1 : 0);
    out += line;
  }
  out += needs.dissolve ? "dissolve 1\n" : "dissolve 0\n";
  return out;
}

std::optional<FrameNeeds> decode_frame_needs(std::string_view text) {
  const std::optional<std::string_view> first = take_line(text);
  if (!first || *first != kFirstLine) return std::nullopt;
  FrameNeeds needs;
  // Reads target lines until the dissolve line, the only way to succeed. Running out of lines
  // first means the record is incomplete. A record with no targets is still sound.
  while (true) {
    std::optional<std::string_view> line = take_line(text);
    if (!line) return std::nullopt;
    if (line->starts_with("dissolve ")) {
      line->remove_prefix(std::string_view("dissolve ").size());
      const std::optional<bool> dissolve = flag(*line);
      // Anything after the dissolve line refuses the record.
      if (!dissolve || !text.empty()) return std::nullopt;
      needs.dissolve = *dissolve;
      return needs;
    }
    const std::optional<TargetNeeds> target = target_of(*line);
    // The count is tested before adding, so a third target line refuses the record.
    if (!target || needs.targets.size() == kMostTargets) return std::nullopt;
    if (std::any_of(needs.targets.begin(), needs.targets.end(),
                    [&](const TargetNeeds& t) { return t.format == target->format; })) {
      return std::nullopt;
    }
    needs.targets.push_back(*target);
  }
}

std::optional<std::filesystem::path> first_frame_path() {
  const std::optional<std::filesystem::path> folder = vk::pipeline_cache_folder();
  if (!folder) return std::nullopt;
  return *folder / kFileName;
}

FirstFrameRecord read_first_frame() {
  const std::optional<std::filesystem::path> path = first_frame_path();
  if (!path) return {};
  const std::optional<std::string> text = read_record(*path);
  if (!text) return {};
  std::optional<FrameNeeds> needs = decode_frame_needs(*text);
  if (!needs) return {.start = RecordStart::Refused};
  return {.start = RecordStart::Loaded, .needs = std::move(needs)};
}

bool write_first_frame(const FrameNeeds& needs) {
  const std::optional<std::filesystem::path> path = first_frame_path();
  if (!path) return true;
  const std::string text = encode_frame_needs(needs);
  // Spares the disk when successive runs draw the same things. A missing file reads as none and an
  // oversized one as empty text; neither equals the new text, so both get written.
  if (read_record(*path) == text) return true;
  std::error_code ec;
  std::filesystem::create_directories(path->parent_path(), ec);
  if (ec) return false;
  // Mode 0600 leaves the file readable and writable by its owner alone.
  return base::replace_file(*path, text, 0600).has_value();
}

void keep_first_frame(const FrameNeeds& needs) {
  static std::atomic<bool> kept{false};
  // The exchange lets exactly one caller through even when threads race. The flag is set before
  // the write, whose result is ignored, so a failed write is not tried again in this process.
  if (kept.exchange(true)) return;
  (void)write_first_frame(needs);
}

}  // namespace kelp::gpu
