// Clipboard content: PNG pictures accepted by their header, and texts that
// do not outlive the content in memory.
#include "kelp/runtime/clipboard_content.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace kelp::runtime {
namespace {

// A PNG header of the given size and length (the pixels need not follow).
std::vector<std::uint8_t> png_header(std::uint32_t width, std::uint32_t height, std::size_t length = 33) {
  std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (const std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  b.resize(length, 0);
  return b;
}

TEST(ClipboardImage, APngIsAcceptedByItsHeaderWithinTheLimits) {
  std::vector<std::uint8_t> not_png = png_header(4, 4);
  not_png[1] = 'J';
  std::vector<std::uint8_t> no_ihdr = png_header(4, 4);
  no_ihdr[12] = 'X';
  const struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool accepted;
  } cases[] = {
      {"small picture", png_header(3, 2), true},
      {"exactly 64 Mi pixels", png_header(8192, 8192), true},
      {"one column more", png_header(8193, 8192), false},
      {"zero height", png_header(5, 0), false},
      {"23 bytes with a valid signature", png_header(1, 1, 23), false},
      {"other signature", not_png, false},
      {"first chunk not IHDR", no_ihdr, false},
      {"over 32 MiB", png_header(1, 1, (std::size_t{32} << 20) + 1), false},
  };
  for (const Case& c : cases) {
    const std::optional<ClipboardImage> image = ClipboardImage::from_png(c.bytes);
    ASSERT_EQ(image.has_value(), c.accepted) << c.name;
    if (!image) continue;
    EXPECT_EQ(*image->png, c.bytes) << c.name;
    EXPECT_EQ(image->width, static_cast<std::uint32_t>(c.bytes[16] << 24 | c.bytes[17] << 16 | c.bytes[18] << 8 | c.bytes[19]));
    EXPECT_EQ(image->height, static_cast<std::uint32_t>(c.bytes[20] << 24 | c.bytes[21] << 16 | c.bytes[22] << 8 | c.bytes[23]));
  }
}

// Short texts live inside the content itself, where what is left after the
// content is gone can be looked at.
TEST(ClipboardContent, ItsTextsAreZeroWhenItIsReleased) {
  alignas(ClipboardContent) std::array<unsigned char, sizeof(ClipboardContent)> storage{};
  auto* content = new (storage.data()) ClipboardContent{.text = "pw:hunter2", .html = "<b>h2</b>", .rtf = "{\\rtf9}"};
  const auto holds = [&](const char* secret) {
    return std::search(storage.begin(), storage.end(), secret, secret + std::strlen(secret)) != storage.end();
  };
  ASSERT_TRUE(holds("hunter2") && holds("<b>h2</b>") && holds("{\\rtf9}")) << "the texts are stored in the content";
  content->~ClipboardContent();
  EXPECT_FALSE(holds("hunter2"));
  EXPECT_FALSE(holds("<b>h2</b>"));
  EXPECT_FALSE(holds("{\\rtf9}"));
}

}  // namespace
}  // namespace kelp::runtime
