#pragma once
// The one strict reader of Ogg Opus recordings: a single-stream, mono file of
// bounded size whose structure, checksums, headers and granule positions agree,
// with every audio packet decoded to prove it.

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace talvo_audio::validate {

struct OggOpusInfo {
  std::uint64_t duration = 0;  // samples at 48 kHz: final granule minus pre-skip
  std::uint64_t pre_skip = 0;
};

inline constexpr std::size_t kMaxOggPages = 50100;
inline constexpr std::uint64_t kMaxPreSkip = 3840;
inline constexpr std::uint64_t kMaxDuration = 5760000;
inline constexpr std::uint64_t kMaxDecoded = 5769600;

// With a sink, every decoded sample is appended in order, pre-skip and padding
// included; after a failure the sink may hold a partial decode.
std::expected<OggOpusInfo, base::Error> validate_ogg_opus(std::string_view bytes,
                                                          std::vector<std::int16_t>* sink = nullptr);

// The decoded 48 kHz samples with the pre-skip removed and the padding cut.
std::expected<std::vector<std::int16_t>, base::Error> decode_ogg_opus(std::string_view bytes);

}  // namespace talvo_audio::validate
