// The pictures of image elements read from their sources.
#include "kelp/pixels/source_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <jpeglib.h>

#include "kelp/pixels/image_atlas.h"
#include "kelp/pixels/testing/answers.h"
#include "kelp/pixels/testing/golden_image.h"

namespace kelp::pixels {
namespace {

namespace fs = std::filesystem;

// A PNG of only a header claiming `width` × `height` RGBA pixels and an empty image data
// chunk: what a few dozen hostile bytes can claim.
std::string png_header_only(std::uint32_t width, std::uint32_t height) {
  const auto crc32 = [](std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
      crc ^= static_cast<std::uint8_t>(c);
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
  };
  const auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  const auto chunk = [&](std::string_view type, const std::string& data) {
    const std::string body = std::string(type) + data;
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc32(body));
  };
  const std::string header = be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", std::string("\x78\x9c\x63\x60\x60\x60\x00\x00\x00\x04\x00\x01", 12)) +
         chunk("IEND", "");
}

// A JPEG of a `width` × `height` gradient, progressive (libjpeg's standard script of 10
// scans) or baseline.
std::vector<std::uint8_t> jpeg_of(std::uint32_t width, std::uint32_t height, bool progressive) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(std::size_t{width} * 3);
  while (info.next_scanline < height) {
    for (std::uint32_t x = 0; x < width; ++x) {
      row[x * 3] = static_cast<std::uint8_t>(x);
      row[x * 3 + 1] = static_cast<std::uint8_t>(info.next_scanline);
      row[x * 3 + 2] = 128;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

// `jpeg` with its last scan (its SOS segment and the data after it) repeated until it
// has `scans` scans: what libjpeg reads as ever more passes over the picture.
std::vector<std::uint8_t> with_scans(const std::vector<std::uint8_t>& jpeg, int scans) {
  std::size_t last_scan = 0, end = 0, count = 0;
  for (std::size_t i = 2; i + 1 < jpeg.size();) {
    if (jpeg[i] != 0xFF) return {};
    const std::uint8_t marker = jpeg[i + 1];
    if (marker == 0xD9) {
      end = i;
      break;
    }
    if (i + 3 >= jpeg.size()) return {};
    std::size_t next = i + 2 + (std::size_t{jpeg[i + 2]} << 8 | jpeg[i + 3]);
    if (marker == 0xDA) {  // entropy-coded data runs to the next marker that is no stuffing or restart
      last_scan = i;
      ++count;
      while (next + 1 < jpeg.size() &&
             !(jpeg[next] == 0xFF && jpeg[next + 1] != 0 && !(jpeg[next + 1] >= 0xD0 && jpeg[next + 1] <= 0xD7))) {
        ++next;
      }
    }
    i = next;
  }
  if (end == 0) return {};
  std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
  for (std::size_t k = count; k < static_cast<std::size_t>(scans); ++k) {
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(last_scan), jpeg.begin() + static_cast<std::ptrdiff_t>(end));
  }
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

TEST(SourcePath, LocalFilesOnly) {
  struct Case {
    const char* source;
    std::optional<std::string> path;
  };
  for (const Case& c : {Case{"/pictures/cat.png", "/pictures/cat.png"}, Case{"pictures/cat.png", "pictures/cat.png"},
                        Case{"file:///pictures/a%20b.png", "/pictures/a b.png"},
                        Case{"file://localhost/pictures/cat.png", "/pictures/cat.png"},
                        Case{"file:/pictures/cat.png", "/pictures/cat.png"}, Case{"FILE:///x.png", "/x.png"},
                        Case{"file://elsewhere/x.png", std::nullopt}, Case{"file:x.png", std::nullopt},
                        Case{"file:///bad%2", std::nullopt}, Case{"file:///bad%zz", std::nullopt},
                        Case{"https://example.org/cat.png", std::nullopt}, Case{"data:image/png;base64,AAAA", std::nullopt},
                        Case{"", std::nullopt}, Case{"C:/pictures/cat.png", "C:/pictures/cat.png"}}) {
    EXPECT_EQ(source_path(c.source), c.path) << c.source;
  }
}

class SourceImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("kelp-sources-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string write_png(const std::string& name, std::uint32_t w, std::uint32_t h) {
    pixels::RgbaImage image{.width = w, .height = h, .pixels = std::vector<std::uint8_t>(4 * w * h)};
    for (std::uint32_t i = 0; i < w * h; ++i) {
      const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(i), 20, 30, 255};
      std::copy(std::begin(pixel), std::end(pixel), image.pixels.begin() + 4 * i);
    }
    const fs::path path = folder_ / name;
    EXPECT_TRUE(pixels::testing::write_png(path, image));
    return path.string();
  }
  std::string write_bytes(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path folder_;
};

TEST_F(SourceImagesTest, APictureIsDecodedOnceAndForgottenWhenNotDrawn) {
  const std::string path = write_png("three by two.png", 3, 2);
  const std::string address = "file://" + folder_.string() + "/three%20by%20two.png";
  SourceImages sources;
  // Queued: nothing to show until the answers are taken.
  EXPECT_EQ(sources.load(path), nullptr);
  EXPECT_EQ(sources.load(address), nullptr);
  EXPECT_EQ(sources.waiting(), 2u);
  ASSERT_TRUE(testing::take_all_answers(sources));
  const auto picture = sources.load(path);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), std::pair(3u, 2u));
  {
    const auto locked = picture->lock();
    EXPECT_EQ(locked.data.rgba[4 * 5], 5);  // the last pixel keeps its red
    EXPECT_EQ(locked.data.rgba[4 * 5 + 3], 255);
  }
  EXPECT_EQ(sources.load(address)->size(), std::pair(3u, 2u));
  EXPECT_EQ(sources.load(path), picture);  // read once
  sources.end_frame();
  EXPECT_EQ(sources.load(path), picture);
  sources.end_frame();
  sources.end_frame();  // a frame that did not draw it
  EXPECT_EQ(sources.size(), 0u);
  EXPECT_EQ(sources.load(path), nullptr);  // read again
  ASSERT_TRUE(testing::take_all_answers(sources));
  EXPECT_NE(sources.load(path), picture);
}

TEST_F(SourceImagesTest, UnreadableSourcesShowNothingAndAreNotRetried) {
  SourceImages sources;
  const std::string not_an_image = write_bytes("notes.png", "not a picture");
  const std::string truncated = write_bytes("cut.png", std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR");
  const std::vector<std::string> unreadable = {(folder_ / "missing.png").string(), not_an_image, truncated,
                                               std::string("https://example.org/cat.png")};
  for (const std::string& source : unreadable) EXPECT_EQ(sources.load(source), nullptr) << source;
  ASSERT_TRUE(testing::take_all_answers(sources));
  for (const std::string& source : unreadable) {
    EXPECT_EQ(sources.load(source), nullptr) << source;
    EXPECT_TRUE(sources.refusal(source)) << source;
  }
  EXPECT_EQ(sources.size(), 4u);
  // Remembered as absent: a file that appears later is not read in the same run of frames.
  write_png("missing.png", 1, 1);
  EXPECT_EQ(sources.load((folder_ / "missing.png").string()), nullptr);
  EXPECT_EQ(sources.waiting(), 0u);
}

// Loading returns at once; the picture is read and decoded on another thread, whose
// answer calls the waker there, and the caller takes it when it next asks for answers.
TEST_F(SourceImagesTest, PicturesAreDecodedOffTheCallersThreadWhichTheirAnswersWake) {
  const std::string path = write_png("wide.png", 64, 1);
  SourceImages sources;
  std::mutex mutex;
  std::condition_variable woken;
  std::optional<std::thread::id> waker_thread;
  sources.wake_with([&] {
    {
      const std::lock_guard lock(mutex);
      waker_thread = std::this_thread::get_id();
    }
    woken.notify_all();
  });
  EXPECT_EQ(sources.load(path), nullptr);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(woken.wait_for(lock, std::chrono::seconds(20), [&] { return waker_thread.has_value(); }));
    EXPECT_NE(*waker_thread, std::this_thread::get_id());
  }
  EXPECT_EQ(sources.load(path), nullptr);  // not taken yet: the frame takes answers first
  EXPECT_TRUE(sources.take_answers());
  ASSERT_TRUE(sources.load(path));
  EXPECT_EQ(sources.load(path)->size(), std::pair(64u, 1u));
  EXPECT_FALSE(sources.take_answers());  // nothing new
}

// A source forgotten while it was decoded and asked for again waits for its new answer;
// the old one is dropped.
TEST_F(SourceImagesTest, AnAnswerForASourceForgottenMeanwhileIsDropped) {
  const std::string path = write_png("square.png", 2, 2);
  SourceImages sources;
  EXPECT_EQ(sources.load(path), nullptr);
  sources.end_frame();
  sources.end_frame();
  EXPECT_EQ(sources.size(), 0u);
  EXPECT_EQ(sources.load(path), nullptr);
  EXPECT_EQ(sources.waiting(), 1u);
  ASSERT_TRUE(testing::take_all_answers(sources));
  ASSERT_TRUE(sources.load(path));
  EXPECT_EQ(sources.load(path)->size(), std::pair(2u, 2u));
}

// No path holds a NUL: a source holding one (its path cut short where it is opened) names
// no file, whether written as a path or in a file: address.
TEST(SourcePath, ANulNamesNoFile) {
  using namespace std::string_view_literals;
  for (const std::string_view source : {"/etc/passwd\0.png"sv, "pictures/\0"sv, "file:///etc/passwd\0.png"sv,
                                        "file:///etc/passwd%00.png"sv}) {
    EXPECT_EQ(source_path(source), std::nullopt) << source.substr(0, source.find('\0'));
  }
}

// A folder is no picture: it is refused once opened, as what is not a regular file is,
// where reading it would fail (EISDIR); no failure leaves the decoding thread.
TEST_F(SourceImagesTest, AFolderIsRefused) {
  fs::create_directories(folder_ / "folder.png");
  SourceImages sources;
  const std::string folder = (folder_ / "folder.png").string();
  EXPECT_EQ(sources.load(folder), nullptr);
  ASSERT_TRUE(testing::take_all_answers(sources));
  EXPECT_EQ(sources.load(folder), nullptr);
  EXPECT_EQ(sources.refusal(folder), "not a regular file");
}

// What is not a regular file is refused once opened, without waiting on it: a FIFO no
// one writes to, and a device behind a picture's name that never ends.
TEST_F(SourceImagesTest, AFifoOrADeviceIsRefusedWithoutReadingIt) {
  const fs::path fifo = folder_ / "fifo.png", zero = folder_ / "zero.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", zero);
  SourceImages sources;
  for (const fs::path& source : {fifo, zero}) EXPECT_EQ(sources.load(source.string()), nullptr);
  const bool answered = testing::take_all_answers(sources, std::chrono::seconds(10));
  // Should a reader wait for a writer after all, one comes and goes, so that the test
  // ends instead of waiting with it.
  if (const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0) ::close(writer);
  ASSERT_TRUE(answered);
  for (const fs::path& source : {fifo, zero}) EXPECT_EQ(sources.refusal(source.string()), "not a regular file") << source;
}

// A file larger than the limit is refused from its size before anything is read: here a
// gibibyte that starts as a PNG (sparse, so it costs no disk).
TEST_F(SourceImagesTest, AFileOverTheSizeLimitIsRefusedUnread) {
  const std::string huge = write_bytes("huge.png", std::string("\x89PNG\r\n\x1a\n", 8));
  constexpr std::uintmax_t size = (std::uintmax_t{1} << 30) + 8;
  fs::resize_file(huge, size);
  SourceImages sources;
  EXPECT_EQ(sources.load(huge), nullptr);
  ASSERT_TRUE(testing::take_all_answers(sources, std::chrono::seconds(10)));
  EXPECT_EQ(sources.refusal(huge),
            std::to_string(size) + " bytes is over the " + std::to_string(largest_image_file) + " byte limit");
}

// A regular file that tells no size (as those in /proc) is read to its end.
TEST_F(SourceImagesTest, AFileThatTellsNoSizeIsReadToItsEnd) {
  SourceImages sources;
  EXPECT_EQ(sources.load("/proc/self/status"), nullptr);
  ASSERT_TRUE(testing::take_all_answers(sources));
  EXPECT_EQ(sources.refusal("/proc/self/status"), "the image format could not be determined");
}

// A header claiming more pixels than a picture may have is refused from the header,
// before the picture is allocated or decoded: here 8192 × 8192 (256 MiB of RGBA) in 69
// bytes.
TEST_F(SourceImagesTest, AHeaderClaimingTooManyPixelsIsRefusedBeforeDecoding) {
  const std::string claim = write_bytes("claim.png", png_header_only(8192, 8192));
  ASSERT_EQ(fs::file_size(claim), 69u);
  SourceImages sources;
  EXPECT_EQ(sources.load(claim), nullptr);
  ASSERT_TRUE(testing::take_all_answers(sources));
  EXPECT_EQ(sources.refusal(claim), "8192\u00d78192 px is over the 33554432 pixel limit");
}

// A PNG whose size fits but whose bytes cannot hold its image (deflate packs at most 1032
// bytes into one) is refused from its header too, before 64 MiB are allocated for it.
TEST_F(SourceImagesTest, APngTooShortForItsSizeIsRefusedFromItsHeader) {
  const std::string claim = write_bytes("short.png", png_header_only(4096, 4096));
  SourceImages sources;
  EXPECT_EQ(sources.load(claim), nullptr);
  ASSERT_TRUE(testing::take_all_answers(sources));
  EXPECT_EQ(sources.refusal(claim), "4096\u00d74096 px cannot be held in 69 bytes");
}

// A progressive JPEG that repeats a scan thousands of times (each one more pass over the
// picture) is refused at the scan past the limit, while it is read.
TEST_F(SourceImagesTest, AJpegRepeatingAScanThousandsOfTimesIsRefused) {
  const std::vector<std::uint8_t> repeated = with_scans(jpeg_of(256, 256, true), 2000);
  ASSERT_GT(repeated.size(), 2000u);
  const std::string path = write_bytes("scans.jpg", std::string(repeated.begin(), repeated.end()));
  SourceImages sources;
  EXPECT_EQ(sources.load(path), nullptr);
  ASSERT_TRUE(testing::take_all_answers(sources));
  EXPECT_EQ(sources.refusal(path), "more than 100 scans");
  // The same picture with its ten scans is drawn.
  const std::string plain = write_bytes("plain.jpg", [] {
    const std::vector<std::uint8_t> b = jpeg_of(256, 256, true);
    return std::string(b.begin(), b.end());
  }());
  EXPECT_EQ(sources.load(plain), nullptr);
  ASSERT_TRUE(testing::take_all_answers(sources));
  ASSERT_TRUE(sources.load(plain));
  EXPECT_EQ(sources.load(plain)->size(), std::pair(256u, 256u));
}

// Each bound on a JPEG's decoding stops it while it is read: its scans, their work as
// pixels × scans, libjpeg's whole-image buffers, and the owner's cancel flag.
TEST(DecodeLimits, AJpegsScansTheirWorkItsBuffersAndACancelStopIt) {
  const std::vector<std::uint8_t> progressive = jpeg_of(64, 64, true);
  const auto why = [&](const DecodeLimits& limits, const std::vector<std::uint8_t>& bytes) {
    const auto decoded = pixels::decode(bytes, limits);
    return decoded ? std::string("decoded") : decoded.error();
  };
  EXPECT_EQ(why(picture_limits(), progressive), "decoded");
  EXPECT_EQ(why({.max_scans = 10}, progressive), "decoded");
  EXPECT_EQ(why({.max_scans = 9}, progressive), "more than 9 scans");
  EXPECT_EQ(why({.max_scan_pixels = 64 * 64 * 10}, progressive), "decoded");
  EXPECT_EQ(why({.max_scan_pixels = 64 * 64 * 5}, progressive), "4096 px in 6 scans is over the 20480 pixel-scan limit");
  // The coefficients of 64 × 64 with its colour halved both ways are 12 KiB; a baseline
  // JPEG keeps none.
  EXPECT_EQ(why({.max_decoder_memory = 12 << 10}, progressive), "decoded");
  EXPECT_EQ(why({.max_decoder_memory = (12 << 10) - 1}, progressive),
            "the scans need 12288 bytes of coefficients, over the 12287 byte limit");
  EXPECT_EQ(why({.max_decoder_memory = 1}, jpeg_of(64, 64, false)), "decoded");
  const std::atomic<bool> cancelled{true};
  EXPECT_EQ(why({.cancel = &cancelled}, progressive), "the decode was cancelled");
  // From the header: the sides, then the pixels.
  EXPECT_EQ(why({.max_side = 63}, progressive), "64\u00d764 px is over the 63 px limit");
  EXPECT_EQ(why({.max_pixels = 4095}, progressive), "64\u00d764 px is over the 4095 pixel limit");
  EXPECT_EQ(why({.max_pixels = 4096}, progressive), "decoded");
}

TEST(DecodePicture, OversizePicturesAreRefusedFromTheirHeader) {
  pixels::RgbaImage wide{.width = largest_image + 1, .height = 1, .pixels = {}};
  wide.pixels.assign(std::size_t{wide.width} * 4, 0);
  const fs::path path = fs::temp_directory_path() / ("kelp-wide-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(pixels::testing::write_png(path, wide));
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  fs::remove(path);
  const auto decoded = decode_picture(bytes);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error(), "8193\u00d71 px is over the 8192 px limit");
}

}  // namespace
}  // namespace kelp::pixels
