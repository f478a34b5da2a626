// Feeds arbitrary bytes to the Ogg Opus validator: it must answer with a
// result or an error, never crash, hang or grow without bound. When the input
// validates, decoding must agree with the reported duration.
//
// The first byte chooses a mode: odd values repair every page checksum before
// validating, so that mutations reach the header and audio checks instead of
// stopping at the checksum.
#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "talvo_audio/validate/ogg_opus_validate.h"

namespace {

void repair_checksums(std::string& b) {
  std::size_t at = 0;
  while (b.size() - at >= 27 && std::memcmp(b.data() + at, "OggS", 4) == 0) {
    const std::size_t segments = static_cast<unsigned char>(b[at + 26]);
    if (b.size() - at - 27 < segments) return;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += static_cast<unsigned char>(b[at + 27 + i]);
    if (b.size() - at - 27 - segments < body) return;
    ogg_page page{};
    page.header = reinterpret_cast<unsigned char*>(b.data() + at);
    page.header_len = static_cast<long>(27 + segments);
    page.body = page.header + page.header_len;
    page.body_len = static_cast<long>(body);
    ogg_page_checksum_set(&page);
    at += 27 + segments + body;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) repair_checksums(bytes);
  const auto info = talvo_audio::validate::validate_ogg_opus(bytes);
  if (info) {
    const auto samples = talvo_audio::validate::decode_ogg_opus(bytes);
    if (!samples || samples->size() > info->duration) std::abort();
  }
  return 0;
}
