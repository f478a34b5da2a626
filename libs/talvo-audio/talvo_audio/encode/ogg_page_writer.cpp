/*
 * Cuts packets into Ogg lacing segments and turns them into finished pages appended to the
 * caller's string. write_packet gathers segments in lacing_ and body_ and decides when a page
 * closes; emit_page serialises what has gathered, then resets that state for the next page. A page
 * still being filled stays in the writer until its table is full or a packet asks for its end.
 */
#include "talvo_audio/encode/ogg_page_writer.h"

#include <ogg/ogg.h>

namespace talvo_audio::encode {
namespace {
constexpr unsigned char kContinued = 1, kBeginning = 2, kEnd = 4;
}

void OggPageWriter::write_packet(std::span<const unsigned char> packet, std::uint64_t granule, PacketEnd end) {
  std::size_t offset = 0;
  // A packet ends with a value below 255, so 510 bytes give 255, 255, 0 and an empty packet gives
  // a single 0.
  const std::size_t values = packet.size() / 255 + 1;
  for (std::size_t i = 0; i < values; ++i) {
    const bool last = i + 1 == values;
    const std::size_t len = last ? packet.size() % 255 : 255;
    lacing_.push_back(static_cast<unsigned char>(len));
    body_.append(reinterpret_cast<const char*>(packet.data()) + offset, len);
    offset += len;
    // Set only where a packet ends, so the page carries the position of the last packet completed
    // on it.
    if (last) page_granule_ = granule;
    if (lacing_.size() == 255) {
      emit_page(last && end == PacketEnd::stream);
      // Must follow emit_page, which clears this flag.
      begins_continued_ = !last;
    }
  }
  // The table is empty here if this packet's last value just filled a page; that page already got
  // its end flag above.
  if (end != PacketEnd::normal && !lacing_.empty()) emit_page(end == PacketEnd::stream);
}

void OggPageWriter::emit_page(bool end_of_stream) {
  std::string header = "OggS";
  header.push_back(0);
  unsigned char flags = 0;
  if (begins_continued_) flags |= kContinued;
  if (sequence_ == 0) flags |= kBeginning;
  if (end_of_stream) flags |= kEnd;
  header.push_back(static_cast<char>(flags));
  for (int i = 0; i < 8; ++i) header.push_back(static_cast<char>(page_granule_ >> (8 * i)));
  for (int i = 0; i < 4; ++i) header.push_back(static_cast<char>(serial_ >> (8 * i)));
  for (int i = 0; i < 4; ++i) header.push_back(static_cast<char>(sequence_ >> (8 * i)));
  header.append(4, '\0');  // checksum, filled below
  header.push_back(static_cast<char>(lacing_.size()));
  header.append(reinterpret_cast<const char*>(lacing_.data()), lacing_.size());

  ogg_page page{};
  page.header = reinterpret_cast<unsigned char*>(header.data());
  page.header_len = static_cast<long>(header.size());
  page.body = reinterpret_cast<unsigned char*>(body_.data());
  page.body_len = static_cast<long>(body_.size());
  ogg_page_checksum_set(&page);

  out_ += header;
  out_ += body_;
  ++sequence_;
  lacing_.clear();
  body_.clear();
  page_granule_ = ~std::uint64_t{0};
  begins_continued_ = false;
}

}  // namespace talvo_audio::encode
