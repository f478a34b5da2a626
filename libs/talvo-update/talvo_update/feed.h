#pragma once
// The release feed: one JSON document per channel at the feed address plus
// "/" plus the channel name plus ".json":
//   {"channel":"linux-stable","releases":[{"version":"1.5.0","url":"https://...",
//     "sha256":"<64 hex digits>","size":1234}, ...]}
// The digest is the only thing that ties a downloaded package to the feed.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "talvo_update/version.h"

namespace talvo_update {

// A package is never larger than this, whatever the feed says.
inline constexpr std::uint64_t kMaxPackageBytes = 512ull << 20;
// Nor is a feed document.
inline constexpr std::size_t kMaxFeedBytes = 1 << 20;

struct Release {
  Version version;
  std::string url;
  std::string sha256;  // 64 lower-case hexadecimal digits
  std::uint64_t size = 0;
};

// The address of a channel's document under `feed_url`.
std::string channel_document_url(std::string_view feed_url, std::string_view channel);

// Reads a channel's document; it must name `channel` and every release must be complete.
std::expected<std::vector<Release>, base::Error> parse_feed(std::string_view text, std::string_view channel);

}  // namespace talvo_update
