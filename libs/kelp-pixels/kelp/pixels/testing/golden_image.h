#pragma once
// Golden-image checks of whole frames: the frame read back is compared with a committed
// PNG channel by channel within a tolerance. A mismatch writes the actual frame and a
// difference image to a folder of the build for a person to look at; with
// KELP_UPDATE_GOLDENS set the frame becomes the golden image instead
// (scripts/regenerate-goldens).

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "kelp/pixels/image_decode.h"

namespace kelp::pixels::testing {


// Channel levels (of 255) a pixel may differ by from its golden pixel.
inline constexpr int GOLDEN_TOLERANCE = 2;

struct Difference {
  std::uint32_t pixels_over = 0;  // pixels with a channel beyond the tolerance
  int largest = 0;                // the largest channel difference
  RgbaImage image;  // opaque red where a pixel is beyond the tolerance, the golden pixel dimmed elsewhere
};

// `actual` and `golden` have the same size.
Difference difference(const RgbaImage& actual, const RgbaImage& golden, int tolerance);

std::expected<RgbaImage, std::string> read_png(const std::filesystem::path& path);
// The PNG at `path`, failing the running test (and giving an empty image)
// when it cannot be read.
RgbaImage read_png_or_fail(const std::filesystem::path& path);
// The R, G, B, A bytes of the pixel at (x, y).
std::array<std::uint8_t, 4> pixel_at(const RgbaImage& image, std::uint32_t x, std::uint32_t y);
std::expected<void, std::string> write_png(const std::filesystem::path& path, const RgbaImage& image);

// Compares `actual` with `golden_folder`/`name`.png; on a mismatch (or a missing golden
// image) fails the running test and writes `name`.actual.png and `name`.difference.png
// into `output_folder`.
void expect_golden(const RgbaImage& actual, const std::filesystem::path& golden_folder, const std::string& name,
                   const std::filesystem::path& output_folder, int tolerance = GOLDEN_TOLERANCE);

}  // namespace kelp::pixels::testing
