/*
 * Maps update channels to feed names and keeps the user's choice as one word in a small file.
 * Reading treats every problem as "no choice", so the caller falls back to its own default, while
 * writing reports its errors.
 */
#include "updates/update_channel.h"

#include <fstream>
#include <string_view>

#include "base/file_replacement.h"

namespace talvo::updates {
namespace {

constexpr const char* kFileName = "update-channel";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<std::string> feed_channel_name(UpdateChannel channel) {
  switch (channel) {
    case UpdateChannel::stable:
      return "linux-stable";
    case UpdateChannel::nightly:
      return "linux-nightly";
    case UpdateChannel::unavailable:
      // Leaves the switch for the shared return below, which also covers a value outside the enum.
      break;
  }
  return std::nullopt;
}

std::optional<UpdateChannel> read_channel_choice(const std::filesystem::path& data_dir) {
  std::ifstream in(data_dir / kFileName, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(64, '\0');  // the two words are short; more is no choice
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Cuts the buffer to the bytes actually read; "nightly" with a newline leaves 8, and trimming
  // then leaves the 7 that are compared.
  text.resize(static_cast<std::size_t>(in.gcount()));
  std::string_view word = text;
  while (!word.empty() && is_space(word.front())) word.remove_prefix(1);
  while (!word.empty() && is_space(word.back())) word.remove_suffix(1);
  if (word == "stable") return UpdateChannel::stable;
  if (word == "nightly") return UpdateChannel::nightly;
  return std::nullopt;
}

std::expected<void, base::Error> write_channel_choice(const std::filesystem::path& data_dir, UpdateChannel channel) {
  // Every value other than nightly is saved as "stable".
  const char* word = channel == UpdateChannel::nightly ? "nightly" : "stable";
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) return std::unexpected(base::Error("could not create " + data_dir.string() + ": " + ec.message()));
  const auto path = data_dir / kFileName;
  // Mode 0600 lets just the owner read and write the file.
  if (auto written = base::replace_file(path, word, 0600); !written) {
    return std::unexpected(base::Error("could not write " + path.string() + ": " + written.error().message()));
  }
  return {};
}

}  // namespace talvo::updates
