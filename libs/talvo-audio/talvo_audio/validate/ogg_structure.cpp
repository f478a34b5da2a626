/*
 * Walks an Ogg file page by page and accepts it when it is one unbroken logical stream with a BOS
 * page first, an EOS page last and at least three complete packets. The first serial number, the
 * page count and the state of an open packet carry over between pages, and later pages are checked
 * against them. Packet contents are not looked at, just their lengths from the lacing table.
 */
#include "talvo_audio/validate/ogg_structure.h"

#include <cstdint>
#include <cstring>

#include "talvo_audio/validate/ogg_opus_validate.h"

namespace talvo_audio::validate {
namespace {

// A page on which no packet ends must carry this all-ones granule position.
constexpr std::uint64_t kNoGranule = ~std::uint64_t{0};

// Starts at the highest byte because Ogg numbers are little-endian: 01 02 gives 0x0201.
std::uint64_t le(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

}  // namespace

std::expected<void, base::Error> check_ogg_structure(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = 0;
  std::size_t pages = 0;
  std::uint64_t first_serial = 0;
  bool inside_packet = false;
  std::uint64_t packet_len = 0;
  std::uint64_t completed = 0;
  bool saw_eos = false;
  while (at < bytes.size()) {
    if (saw_eos) return base::fail("trailing data or chained stream after Ogg EOS");
    const std::size_t left = bytes.size() - at;
    if (left < 27) return base::fail("truncated Ogg page header");
    const unsigned char* page = data + at;
    if (std::memcmp(page, "OggS", 4) != 0) return base::fail("invalid or trailing Ogg capture data");
    if (page[4] != 0) return base::fail("unsupported Ogg stream version");
    const unsigned flags = page[5];
    if (flags > 7) return base::fail("invalid Ogg page flags");
    if (pages + 1 > kMaxOggPages) return base::fail("too many Ogg pages");
    // Flag 2 belongs on page 0 and nowhere else; flag 1 must be set exactly when the page before
    // left a packet open.
    if (((flags & 2) != 0) != (pages == 0)) return base::fail("invalid Ogg BOS placement");
    if (((flags & 1) != 0) != inside_packet) return base::fail("inconsistent Ogg packet continuation");
    const std::uint64_t serial = le(page + 14, 4);
    if (pages == 0) first_serial = serial;
    if (serial != first_serial) return base::fail("multiple Ogg logical streams");
    if (le(page + 18, 4) != pages) return base::fail("non-contiguous Ogg page sequence");
    const std::size_t segments = page[26];
    if (segments == 0) return base::fail("empty Ogg page");
    if (left - 27 < segments) return base::fail("truncated Ogg lacing table");
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += page[27 + i];
    // The earlier checks guarantee left >= 27 + segments, so this unsigned subtraction cannot
    // wrap.
    if (left - 27 - segments < body) return base::fail("truncated Ogg page body");

    std::uint64_t completed_here = 0;
    for (std::size_t i = 0; i < segments; ++i) {
      const unsigned value = page[27 + i];
      packet_len += value;
      // A lacing value of 255 means the packet goes on: 600 bytes are laced as 255, 255, 90, and
      // 255 bytes as 255, 0. packet_len survives page breaks, and the limit changes as packets
      // complete, even within one page.
      const std::uint64_t bound = completed == 0 ? 19 : completed == 1 ? 65536 : 61440;
      if (packet_len > bound) return base::fail("Ogg packet exceeds its bounded size");
      if (value < 255) {
        ++completed;
        ++completed_here;
        packet_len = 0;
      }
    }
    const bool ends_inside = page[27 + segments - 1] == 255;
    const std::uint64_t granule = le(page + 6, 8);
    if (completed_here > 0 && granule == kNoGranule) return base::fail("completed Ogg page has no granule");
    if (completed_here == 0 && granule != kNoGranule) return base::fail("incomplete Ogg page has a granule");
    saw_eos = (flags & 4) != 0;
    if (saw_eos && ends_inside) return base::fail("Ogg EOS ends with an incomplete packet");
    inside_packet = ends_inside;
    ++pages;
    at += 27 + segments + body;
  }
  // Empty input never enters the loop and fails here.
  if (!saw_eos) return base::fail("Ogg stream is missing EOS");
  if (completed < 3) return base::fail("Ogg Opus stream is incomplete");
  return {};
}

}  // namespace talvo_audio::validate
