#include "kelp/pixels/image_decode.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include <jpeglib.h>
#include <png.h>

namespace kelp::pixels {

namespace {

bool is_png(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return b.size() >= 8 && std::equal(kSignature, kSignature + 8, b.begin());
}

bool is_jpeg(std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

std::string over_limit(std::uint32_t width, std::uint32_t height, std::uint32_t limit) {
  return std::to_string(width) + "\u00d7" + std::to_string(height) + " px is over the " + std::to_string(limit) +
         " px limit";
}

std::string size_text(std::uint32_t width, std::uint32_t height) {
  return std::to_string(width) + "\u00d7" + std::to_string(height) + " px";
}

// The refusal of a header's size: too wide or tall, or too many pixels.
std::optional<std::string> header_refusal(std::uint32_t width, std::uint32_t height, const DecodeLimits& limits) {
  if (width > limits.max_side || height > limits.max_side) return over_limit(width, height, limits.max_side);
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (pixels > limits.max_pixels) {
    return size_text(width, height) + " is over the " + std::to_string(limits.max_pixels) + " pixel limit";
  }
  return std::nullopt;
}

// Deflate packs at most 1032 bytes into one (the zlib FAQ's limit: a 258-byte match
// coded in two bits), and a PNG's rows hold at least a filter byte and one bit a pixel:
// a file shorter than that for its size ends before its image does.
constexpr std::uint64_t deflate_most_ratio = 1032;

std::expected<RgbaImage, std::string> decode_png(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    std::string message = image.message;
    png_image_free(&image);
    return std::unexpected(message);
  }
  if (std::optional<std::string> refusal = header_refusal(image.width, image.height, limits)) {
    png_image_free(&image);
    return std::unexpected(std::move(*refusal));
  }
  const std::uint64_t least_data = std::uint64_t{image.height} * (1 + (std::uint64_t{image.width} + 7) / 8);
  if (least_data > deflate_most_ratio * bytes.size()) {
    png_image_free(&image);
    return std::unexpected(size_text(image.width, image.height) + " cannot be held in " +
                           std::to_string(bytes.size()) + " bytes");
  }
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out{.width = image.width, .height = image.height, .pixels = {}};
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) == 0) {
    std::string message = image.message;
    png_image_free(&image);
    return std::unexpected(message);
  }
  return out;
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jpeg_error_exit(j_common_ptr info) {
  auto* err = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

// The progress monitor libjpeg calls as it reads each row of blocks (of every scan of a
// progressive file, before any pixel is output) and each row it outputs: it stops the
// decode, as an error would, once the scans or their work are over the limits.
struct JpegProgress {
  jpeg_progress_mgr mgr;  // first: libjpeg's pointer to it is one to the whole
  const DecodeLimits* limits = nullptr;
  std::uint64_t pixels = 0;
};

// Called by libjpeg, and left by a jump to the decode's setjmp: it holds no object with
// a destructor, and writes its reason where the error text goes.
void jpeg_progress(j_common_ptr info) {
  const auto* progress = reinterpret_cast<const JpegProgress*>(info->progress);
  const DecodeLimits& limits = *progress->limits;
  auto* err = reinterpret_cast<JpegError*>(info->err);
  const int scans = reinterpret_cast<j_decompress_ptr>(info)->input_scan_number;
  if (limits.cancel && limits.cancel->load(std::memory_order_relaxed)) {
    std::snprintf(err->message, sizeof err->message, "the decode was cancelled");
  } else if (scans > limits.max_scans) {
    std::snprintf(err->message, sizeof err->message, "more than %d scans", limits.max_scans);
  } else if (scans > 0 && progress->pixels * static_cast<std::uint64_t>(scans) > limits.max_scan_pixels) {
    std::snprintf(err->message, sizeof err->message, "%llu px in %d scans is over the %llu pixel-scan limit",
                  static_cast<unsigned long long>(progress->pixels), scans,
                  static_cast<unsigned long long>(limits.max_scan_pixels));
  } else {
    return;
  }
  std::longjmp(err->jump, 1);
}

// Only plain C objects live between setjmp and the decoder's calls, so a
// jump out of the decoder skips no destructor.
enum class JpegStep : std::uint8_t { Decoded, Failed, Refused };

JpegStep decode_jpeg_into(std::span<const std::uint8_t> bytes, const DecodeLimits& limits, JpegError& err,
                          JpegProgress& progress, jpeg_decompress_struct& info, std::vector<std::uint8_t>& pixels,
                          std::uint32_t& width, std::uint32_t& height) {
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_error_exit;
  err.mgr.output_message = [](j_common_ptr) {};  // warnings are not errors; nothing goes to the terminal
  if (setjmp(err.jump) != 0) return JpegStep::Failed;
  jpeg_create_decompress(&info);
  if (limits.max_decoder_memory > 0) info.mem->max_memory_to_use = limits.max_decoder_memory;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  width = info.image_width;
  height = info.image_height;
  if (header_refusal(width, height, limits)) return JpegStep::Refused;
  if (limits.max_decoder_memory > 0) {
    // A file of several scans (progressive, or one component a scan) keeps the whole
    // picture's coefficients, 64 of 2 bytes a block, over the blocks of every component
    // rounded up to its sampling. libjpeg-turbo 2 does not hold itself to its
    // max_memory_to_use, so the size is checked here, once the first scan is known.
    const bool multiple_scans = info.progressive_mode || info.comps_in_scan < info.num_components;
    std::uint64_t coefficients = 0;
    for (int c = 0; multiple_scans && c < info.num_components; ++c) {
      const jpeg_component_info& comp = info.comp_info[c];
      const auto round_up = [](std::uint64_t n, int to) { return (n + to - 1) / to * to; };
      coefficients += round_up(comp.width_in_blocks, comp.h_samp_factor) *
                      round_up(comp.height_in_blocks, comp.v_samp_factor) * DCTSIZE2 * sizeof(JCOEF);
    }
    if (coefficients > static_cast<std::uint64_t>(limits.max_decoder_memory)) {
      std::snprintf(err.message, sizeof err.message, "the scans need %llu bytes of coefficients, over the %ld byte limit",
                    static_cast<unsigned long long>(coefficients), limits.max_decoder_memory);
      return JpegStep::Failed;
    }
  }
  progress.mgr.progress_monitor = jpeg_progress;
  progress.limits = &limits;
  progress.pixels = std::uint64_t{width} * height;
  info.progress = &progress.mgr;
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  width = info.output_width;
  height = info.output_height;
  pixels.resize(static_cast<std::size_t>(width) * height * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + static_cast<std::size_t>(info.output_scanline) * width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return JpegStep::Decoded;
}

std::expected<RgbaImage, std::string> decode_jpeg(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  JpegError err{};
  JpegProgress progress{};
  jpeg_decompress_struct info{};
  RgbaImage out;
  const JpegStep step = decode_jpeg_into(bytes, limits, err, progress, info, out.pixels, out.width, out.height);
  jpeg_destroy_decompress(&info);
  if (step == JpegStep::Failed) return std::unexpected(std::string(err.message));
  if (step == JpegStep::Refused) return std::unexpected(*header_refusal(out.width, out.height, limits));
  return out;
}

// Weights of the source pixels for each target pixel along one axis: a
// triangle one source pixel wide, widened by the ratio when shrinking.
struct Taps {
  std::size_t first = 0;
  std::vector<float> weights;
};

std::vector<Taps> axis_taps(std::uint32_t from, std::uint32_t to) {
  const float ratio = static_cast<float>(from) / static_cast<float>(to);
  const float support = std::max(ratio, 1.0f);
  std::vector<Taps> out(to);
  for (std::uint32_t o = 0; o < to; ++o) {
    const float centre = (static_cast<float>(o) + 0.5f) * ratio;
    const auto lo = static_cast<std::size_t>(std::max(0.0f, std::floor(centre - support)));
    const auto hi = std::min<std::size_t>(from, static_cast<std::size_t>(std::ceil(centre + support)));
    Taps& t = out[o];
    t.first = lo;
    float sum = 0;
    for (std::size_t i = lo; i < hi; ++i) {
      const float w = std::max(0.0f, 1.0f - std::fabs((static_cast<float>(i) + 0.5f - centre) / support));
      t.weights.push_back(w);
      sum += w;
    }
    if (sum > 0) {
      for (float& w : t.weights) w /= sum;
    } else {
      // A sliver between two source pixels: take the nearest.
      t.first = std::min<std::size_t>(from - 1, static_cast<std::size_t>(centre));
      t.weights = {1.0f};
    }
  }
  return out;
}

void premultiply(std::vector<std::uint8_t>& px) {
  for (std::size_t i = 0; i + 3 < px.size(); i += 4)
    for (std::size_t c = 0; c < 3; ++c) px[i + c] = static_cast<std::uint8_t>((px[i + c] * px[i + 3] + 127) / 255);
}

void unpremultiply(std::vector<std::uint8_t>& px) {
  for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
    const unsigned a = px[i + 3];
    for (std::size_t c = 0; c < 3; ++c)
      px[i + c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (px[i + c] * 255u + a / 2) / a));
  }
}

std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

}  // namespace

std::expected<RgbaImage, std::string> decode(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
  if (is_png(bytes)) return decode_png(bytes, limits);
  if (is_jpeg(bytes)) return decode_jpeg(bytes, limits);
  return std::unexpected(std::string("the image format could not be determined"));
}

RgbaImage resize(RgbaImage image, PixelSize to) {
  if (image.width == to.width && image.height == to.height) return image;
  premultiply(image.pixels);
  const std::vector<Taps> across = axis_taps(image.width, to.width), down = axis_taps(image.height, to.height);
  // Rows first, into floats, then columns.
  std::vector<float> rows(static_cast<std::size_t>(to.width) * image.height * 4);
  for (std::size_t y = 0; y < image.height; ++y)
    for (std::size_t x = 0; x < to.width; ++x)
      for (std::size_t k = 0; k < across[x].weights.size(); ++k)
        for (std::size_t c = 0; c < 4; ++c)
          rows[(y * to.width + x) * 4 + c] +=
              across[x].weights[k] * image.pixels[(y * image.width + across[x].first + k) * 4 + c];
  RgbaImage out{.width = to.width, .height = to.height, .pixels = {}};
  out.pixels.resize(static_cast<std::size_t>(to.width) * to.height * 4);
  for (std::size_t y = 0; y < to.height; ++y)
    for (std::size_t x = 0; x < to.width; ++x)
      for (std::size_t c = 0; c < 4; ++c) {
        float v = 0;
        for (std::size_t k = 0; k < down[y].weights.size(); ++k)
          v += down[y].weights[k] * rows[((down[y].first + k) * to.width + x) * 4 + c];
        out.pixels[(y * to.width + x) * 4 + c] = to_byte(v);
      }
  unpremultiply(out.pixels);
  return out;
}

}  // namespace kelp::pixels
