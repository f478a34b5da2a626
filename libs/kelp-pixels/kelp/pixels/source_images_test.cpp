// The pictures of image elements read from their sources.
#include "kelp/pixels/source_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

#include "kelp/pixels/image_atlas.h"
#include "kelp/pixels/testing/answers.h"
#include "kelp/pixels/testing/golden_image.h"

namespace kelp::pixels {
namespace {

namespace fs = std::filesystem;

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
