/*
 * Loads, writes and compares PNG frames for tests. expect_golden drives the rest: it reads the
 * golden image, measures the difference only if the sizes match, and on failure saves pictures
 * before reporting. File functions hand errors back as values, while expect_golden and
 * read_png_or_fail turn them into gtest failures that let the test carry on.
 */
#include "kelp/pixels/testing/golden_image.h"

#include "kelp/pixels/png_encode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace kelp::pixels::testing {

// Reads `actual` at offsets bounded by the golden image's size, so differing sizes must be ruled
// out first, as expect_golden does.
Difference difference(const RgbaImage& actual, const RgbaImage& golden, int tolerance) {
  Difference out{.image = {.width = golden.width, .height = golden.height, .pixels = golden.pixels}};
  for (std::size_t i = 0; i + 3 < golden.pixels.size(); i += 4) {
    int worst = 0;
    for (std::size_t c = 0; c < 4; ++c) {
      // The worst of the four channels, alpha included, stands for the pixel, so a pixel counts
      // once however many channels differ. With tolerance 2, differences of 1, 0, 3, 0 give 3 and
      // mark it.
      worst = std::max(worst, std::abs(int{actual.pixels[i + c]} - int{golden.pixels[i + c]}));
    }
    out.largest = std::max(out.largest, worst);
    std::uint8_t* px = out.image.pixels.data() + i;
    if (worst > tolerance) {
      ++out.pixels_over;
      px[0] = 255;
      px[1] = 0;
      px[2] = 0;
      px[3] = 255;
    } else {
      // Quartering the colours (200 becomes 50) makes the red pixels stand out, and full alpha
      // keeps transparent areas visible.
      for (std::size_t c = 0; c < 3; ++c) px[c] = static_cast<std::uint8_t>(px[c] / 4);
      px[3] = 255;
    }
  }
  return out;
}

std::expected<RgbaImage, std::string> read_png(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("no file " + path.string());
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return pixels::decode(bytes, 1u << 14);
}

RgbaImage read_png_or_fail(const std::filesystem::path& path) {
  auto image = read_png(path);
  // EXPECT does not stop the test, so the caller goes on with a 0-byte pixel buffer and must not
  // index into it.
  EXPECT_TRUE(image.has_value()) << path << ": " << (image ? std::string() : image.error());
  return image ? std::move(*image) : RgbaImage{};
}

// Rows are packed without padding: in an image 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4 =
// 92. The caller keeps x and y inside the image.
std::array<std::uint8_t, 4> pixel_at(const RgbaImage& image, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * image.width + x) * 4;
  return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2], image.pixels[at + 3]};
}

std::expected<void, std::string> write_png(const std::filesystem::path& path, const RgbaImage& image) {
  std::error_code ec;
  // The error code is dropped because a folder that could not be made shows up below, when the
  // file fails to open.
  std::filesystem::create_directories(path.parent_path(), ec);
  const auto bytes = encode_png(image);
  if (!bytes) return std::unexpected(bytes.error());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  if (!out) return std::unexpected("could not write " + path.string());
  return {};
}

void expect_golden(const RgbaImage& actual, const std::filesystem::path& golden_folder, const std::string& name,
                   const std::filesystem::path& output_folder, int tolerance) {
  const std::filesystem::path golden_path = golden_folder / (name + ".png");
  // Only the variable's presence counts, so even an empty value selects updating, and nothing is
  // compared in that run.
  if (std::getenv("KELP_UPDATE_GOLDENS") != nullptr) {
    const auto written = write_png(golden_path, actual);
    EXPECT_TRUE(written.has_value()) << golden_path << ": " << (written ? "" : written.error());
    return;
  }
  const auto golden = read_png(golden_path);
  // Testing `golden` first keeps a missing image from being dereferenced; it then counts as a size
  // mismatch until the messages below tell the two apart.
  const bool same_size = golden && golden->width == actual.width && golden->height == actual.height;
  const Difference diff = same_size ? difference(actual, *golden, tolerance) : Difference{};
  if (same_size && diff.pixels_over == 0) return;
  const std::filesystem::path actual_path = output_folder / (name + ".actual.png");
  const std::filesystem::path difference_path = output_folder / (name + ".difference.png");
  (void)write_png(actual_path, actual);
  if (same_size) (void)write_png(difference_path, diff.image);
  if (!golden) {
    ADD_FAILURE() << "golden image " << name << ": " << golden.error() << "; the frame is in " << actual_path;
  } else if (!same_size) {
    ADD_FAILURE() << "golden image " << name << " is " << golden->width << " x " << golden->height << ", the frame "
                  << actual.width << " x " << actual.height << "; the frame is in " << actual_path;
  } else {
    ADD_FAILURE() << "golden image " << name << ": " << diff.pixels_over << " pixels differ by more than "
                  << tolerance << " levels (largest " << diff.largest << "); see " << actual_path << " and "
                  << difference_path;
  }
}

}  // namespace kelp::pixels::testing
