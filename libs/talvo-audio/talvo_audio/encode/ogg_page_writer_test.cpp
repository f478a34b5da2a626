/*
 * Checks the page writer from two sides: libogg must recover the same packets from the bytes, and
 * the parsed pages must have the expected flags, granules and lacing counts. The first test mixes
 * forced page ends, full tables and a continued packet; the second sends one packet too large for
 * a page. Both use serial 7, which read_back also expects.
 */
#include "talvo_audio/encode/ogg_page_writer.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include "talvo_audio/testing/ogg_pages.h"

namespace talvo_audio::encode {
namespace {

using End = OggPageWriter::PacketEnd;

struct Packet {
  std::size_t size;
  std::uint64_t granule;
  End end;
};

// libogg reads back every packet, verifying each page's checksum on the way.
std::vector<std::string> read_back(const std::string& stream) {
  // The stream state is opened with serial 7 because libogg refuses pages whose serial differs
  // from it. The whole stream is handed over in one buffer, so a result of 0 from ogg_sync_pageout
  // means that the input is used up.
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  ogg_stream_state os;
  ogg_stream_init(&os, 7);
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(stream.size()));
  std::copy(stream.begin(), stream.end(), buffer);
  ogg_sync_wrote(&sync, static_cast<long>(stream.size()));
  std::vector<std::string> packets;
  ogg_page page;
  int result;
  while ((result = ogg_sync_pageout(&sync, &page)) != 0) {
    EXPECT_EQ(result, 1) << "page rejected by libogg";
    // A negative result means bytes were skipped to regain sync; the expectation has already
    // failed, so reading stops.
    if (result != 1) break;
    ogg_stream_pagein(&os, &page);
    ogg_packet packet;
    // One page can complete several packets, or none when a packet runs on to the next page, so
    // packets are drained after each page.
    while (ogg_stream_packetout(&os, &packet) == 1) {
      packets.emplace_back(reinterpret_cast<const char*>(packet.packet), packet.bytes);
    }
  }
  ogg_stream_clear(&os);
  ogg_sync_clear(&sync);
  return packets;
}

TEST(OggPageWriter, FillsPagesToFullLacingTablesAndContinuesPackets) {
  // 4000-byte packets take 16 lacing values each: the 16th packet overflows
  // the first page's table; 510 bytes end with a zero lacing value.
  std::vector<Packet> packets{{19, 0, End::page}, {30, 0, End::page}};
  for (int k = 0; k < 20; ++k) packets.push_back({4000, 960u * (k + 1), End::normal});
  packets.push_back({510, 50000, End::normal});
  packets.push_back({3, 50001, End::stream});

  std::string out;
  OggPageWriter writer(7, out);
  std::vector<std::string> written;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    // Each packet repeats its own letter, 'a' to 'x' for the 24 packets, so swapped or wrongly
    // joined packets would not compare equal.
    std::string bytes(packets[i].size, static_cast<char>('a' + i));
    written.push_back(bytes);
    writer.write_packet({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}, packets[i].granule,
                        packets[i].end);
  }
  EXPECT_TRUE(read_back(out) == written);

  const auto pages = fixtures::pages(out);
  ASSERT_EQ(pages.size(), 4u);
  // The last page's count is 1 value left of the 16th large packet, 4 * 16 for the remaining four,
  // 3 for the 510-byte packet and 1 for the 3-byte one: 69 in all.
  struct Expect {
    unsigned flags;
    std::uint64_t granule;
    std::size_t lacing;
  };
  // Page 3 holds 15 whole packets (240 values) and 15 values of the 16th,
  // which ends on page 4 with the rest.
  const Expect expect[] = {{2, 0, 1}, {0, 0, 1}, {0, 960u * 15, 255}, {1 | 4, 50001, 1 + 4 * 16 + 3 + 1}};
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i].sequence, i);
    EXPECT_EQ(pages[i].serial, 7u);
    EXPECT_EQ(pages[i].flags, expect[i].flags) << i;
    EXPECT_EQ(pages[i].granule, expect[i].granule) << i;
    EXPECT_EQ(pages[i].lacing.size(), expect[i].lacing) << i;
  }
}

TEST(OggPageWriter, PageWithoutACompletedPacketHasNoGranule) {
  std::string out;
  OggPageWriter writer(7, out);
  // 76500 bytes are 300 full segments and a closing 0. The first page takes 255 values without
  // reaching the packet's end, so its granule stays all ones; the other 46 values go on the second
  // page.
  const std::string big(255 * 300, 'x');  // 301 lacing values: spans two pages
  writer.write_packet({reinterpret_cast<const unsigned char*>(big.data()), big.size()}, 42, End::stream);
  const auto pages = fixtures::pages(out);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].granule, ~std::uint64_t{0});
  EXPECT_EQ(pages[0].flags, 2u);
  EXPECT_EQ(pages[1].granule, 42u);
  EXPECT_EQ(pages[1].flags, 1u | 4u);
  EXPECT_TRUE(read_back(out) == std::vector<std::string>{big});
}

}  // namespace
}  // namespace talvo_audio::encode
