#pragma once
// Writes one logical Ogg stream page by page. Pages are filled until their
// lacing table holds 255 values or a packet asks for its page to end; libogg's
// own page filling (which also cuts by body size) would place packets
// differently, so only its checksum routine is used.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace talvo_audio::encode {

class OggPageWriter {
 public:
  enum class PacketEnd { normal, page, stream };

  OggPageWriter(std::uint32_t serial, std::string& out) : serial_(serial), out_(out) {}

  // Adds a packet whose granule position is `granule`; `end` closes the page
  // after it (and for `stream` marks the page as the last).
  void write_packet(std::span<const unsigned char> packet, std::uint64_t granule, PacketEnd end);

 private:
  void emit_page(bool end_of_stream);

  std::uint32_t serial_;
  std::string& out_;
  std::vector<unsigned char> lacing_;
  std::string body_;
  std::uint64_t page_granule_ = ~std::uint64_t{0};
  std::uint32_t sequence_ = 0;
  bool begins_continued_ = false;
};

}  // namespace talvo_audio::encode
