#include "kelp/el/cursor.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "kelp/el/cursor_cache.h"
#include "kelp/el/cursor_os.h"

namespace kelp::el {
namespace {

using cursor::CursorHandle;
using pixels::PixelSize;
using pixels::RgbaImage;

// The windowing library's side, recorded: each call as one line.
class RecordingWindow final : public cursor::CursorWindow {
 public:
  explicit RecordingWindow(float scale) : scale(scale) {}
  float scale_factor() const override { return scale; }
  void set_cursor_icon(std::string_view name) override { calls.push_back("icon " + std::string(name)); }
  // at() throws for a handle that was never named, so an unexpected cursor fails the test.
  void set_custom_cursor(const CursorHandle& c) override { calls.push_back("custom " + names.at(c.get())); }
  // Returns the calls since the last take and empties the list, so each expectation covers only
  // the steps just before it.
  std::vector<std::string> take() { return std::exchange(calls, {}); }

  float scale;
  std::vector<std::string> calls;
  // Keyed by the handle's address and filled by the loop when it makes a cursor.
  std::map<const cursor::OsCursor*, std::string> names;
};

class RecordingLoop final : public cursor::CursorLoop {
 public:
  explicit RecordingLoop(RecordingWindow* window) : window_(window) {}
  std::expected<CursorHandle, std::string> create_custom_cursor(const RgbaImage& image,
                                                                cursor::PixelPoint hot) override {
    if (refuse) return std::unexpected(std::string("the cursor was refused"));
    made.push_back(image);
    auto handle = std::make_shared<const cursor::OsCursor>();
    const std::string name = std::to_string(image.width) + "x" + std::to_string(image.height) + "@" +
                             std::to_string(hot.x) + "," + std::to_string(hot.y);
    // The window may be null for tests that use only the cache or expect creation to fail.
    if (window_ != nullptr) window_->names[handle.get()] = name;
    return handle;
  }
  bool refuse = false;
  std::vector<RgbaImage> made;

 private:
  RecordingWindow* window_;
};

std::vector<std::uint8_t> png(std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t> rgba = {}) {
  // Without pixels the image is filled with the byte 200, enough for tests that look only at
  // sizes.
  if (rgba.empty()) rgba.assign(static_cast<std::size_t>(w) * h * 4, 200);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed; the second call writes the file.
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::vector<std::uint8_t> out(size);
  EXPECT_NE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr), 0);
  out.resize(size);
  return out;
}

// The cache and the pending list are per thread: each scenario gets its own.
template <class F>
void on_fresh_thread(F f) {
  // Joined at once, so the scenario may capture locals by reference, and the thread's cache and
  // queue are gone before the next one starts.
  std::thread(f).join();
}

Cursor named(CursorKind kind) { return Cursor{.kind = kind, .bytes = {}, .hotspot = {}}; }
// The cursor only views the bytes, so the vector passed in must outlive it and any cache entry
// made from it.
Cursor image(const std::vector<std::uint8_t>& bytes, Point hotspot = {}) {
  return Cursor{.kind = CursorKind::Image, .bytes = bytes, .hotspot = hotspot};
}

TEST(Cursor, NamedCursorsAreSentOnlyWhenTheyChange) {
  on_fresh_thread([] {
    auto window = std::make_shared<RecordingWindow>(1.0f);
    RecordingLoop loop(window.get());
    CursorState state = CursorState::create(loop);
    // Replaces the name "1x1@0,0" that the loop recorded when the state was created.
    window->names[state.transparent.get()] = "transparent";
    // Three frames ask for the same kind; the second and third find it already applied and send
    // nothing.
    for (int frame = 0; frame < 3; ++frame) Cursor::apply_os(state, window, named(CursorKind::Pointer), true);
    EXPECT_EQ(window->take(), (std::vector<std::string>{"icon pointer"}));
    Cursor::apply_os(state, window, named(CursorKind::ColResize), true);
    Cursor::apply_os(state, window, named(CursorKind::Hidden), true);
    Cursor::apply_os(state, window, std::nullopt, true);  // nothing asked: the OS cursor stays
    EXPECT_EQ(window->take(), (std::vector<std::string>{"icon col-resize", "custom transparent"}));
    // The request for no cursor left nothing applied, so leaving the window does not send the
    // default icon.
    Cursor::apply_os(state, window, named(CursorKind::Pointer), false);
    Cursor::apply_os(state, window, named(CursorKind::Pointer), false);
    EXPECT_EQ(window->take(), (std::vector<std::string>{}));  // nothing was applied when it left
    // Now a cursor is applied: the first leave resets the icon, the second finds nothing to reset,
    // and the return sends the pointer again.
    Cursor::apply_os(state, window, named(CursorKind::Pointer), true);
    Cursor::apply_os(state, window, named(CursorKind::Pointer), false);
    Cursor::apply_os(state, window, named(CursorKind::Pointer), false);
    Cursor::apply_os(state, window, named(CursorKind::Pointer), true);
    EXPECT_EQ(window->take(), (std::vector<std::string>{"icon pointer", "icon default", "icon pointer"}));
    EXPECT_EQ(cursor_name(CursorKind::NotAllowed), "not-allowed");
  });
}

TEST(Cursor, ImageCursorsConvertOncePerKeyAtTheIdleStep) {
  on_fresh_thread([] {
    const std::vector<std::uint8_t> bytes = png(64, 64);
    const std::vector<std::uint8_t> copy = bytes;  // equal content, another slice
    auto window = std::make_shared<RecordingWindow>(2.0f);
    RecordingLoop loop(window.get());
    CursorState state = CursorState::create(loop);
    Cursor::apply_os(state, window, image(bytes, {31.6f, 40}), true);
    // A miss only queues the request, so the window hears nothing before the idle step.
    EXPECT_EQ(window->take(), (std::vector<std::string>{}));
    ASSERT_EQ(cursor::pending().size(), 1u);
    cursor::apply_pending(loop);
    // At scale 2 the 64 px image keeps its size. The hotspot is 31.6 * 2 = 63.2, floored to 63,
    // and 40 * 2 = 80, held to the last pixel, 63.
    EXPECT_EQ(window->take(), (std::vector<std::string>{"custom 64x64@63,63"}));
    // Equal content at another address counts as the same cursor, so nothing is sent or queued.
    Cursor::apply_os(state, window, image(copy, {31.6f, 40}), true);
    EXPECT_TRUE(window->take().empty());
    EXPECT_TRUE(cursor::pending().empty());

    window->scale = 1.0f;  // a new key
    Cursor::apply_os(state, window, image(bytes, {31.6f, 40}), true);
    cursor::apply_pending(loop);
    // At scale 1 the side is 64 * 1 * 0.5 = 32; the hotspot floors to 31 on x and is held to 31 on
    // y.
    EXPECT_EQ(window->take(), (std::vector<std::string>{"custom 32x32@31,31"}));
    window->scale = 2.0f;  // back to a cached key: applied at once
    Cursor::apply_os(state, window, image(bytes, {31.6f, 40}), true);
    EXPECT_EQ(window->take(), (std::vector<std::string>{"custom 64x64@63,63"}));
    // Two conversions for three applied images: the return to scale 2 was served from the cache.
    cursor::with_cache([](CursorCache& c) { EXPECT_EQ(c.conversions(), 2u); });

    // A change of cursor drops the window's pending request; a gone window's is skipped.
    Cursor::apply_os(state, window, image(bytes, {1, 1}), true);
    Cursor::apply_os(state, window, named(CursorKind::Move), true);
    EXPECT_TRUE(cursor::pending().empty());
    auto other = std::make_shared<RecordingWindow>(1.0f);
    // A default state, with no transparent cursor, is enough because this window never asks for
    // Hidden.
    CursorState other_state;
    Cursor::apply_os(other_state, other, image(bytes, {2, 2}), true);
    // The queue holds only a weak pointer, so this destroys the window while its request is still
    // waiting.
    other.reset();
    cursor::apply_pending(loop);
    // Still 2: neither the cancelled request nor the one for the destroyed window reached the
    // converter.
    cursor::with_cache([](CursorCache& c) { EXPECT_EQ(c.conversions(), 2u); });
  });
}

TEST(Cursor, FailedConversionsShowTheArrowOnce) {
  on_fresh_thread([] {
    const std::vector<std::uint8_t> big = png(512, 512), not_an_image = {1, 2, 3};
    const std::vector<std::uint8_t> small = png(4, 4);
    auto window = std::make_shared<RecordingWindow>(1.0f);
    RecordingLoop loop(window.get());
    CursorState state = CursorState::create(loop);
    struct Case {
      const std::vector<std::uint8_t>* bytes;
      float scale;
      bool refuse;
      std::string message;
    };
    // Each case fails at a different point or value. The 4 px image at 1e30 saturates to the u32
    // maximum, while at 40000 it gives 4 * 40000 * 0.5 = 80000; both are stopped before resizing.
    // The last case passes every size check and is refused by the loop.
    const Case cases[] = {
        {&big, 1, false, "512\u00d7512 px is over the 256 px limit"},
        {&not_an_image, 1, false, "the image format could not be determined"},
        {&small, 1e30f, false, "4294967295 px is too big"},
        {&small, 40000, false, "80000 px is too big"},
        {&small, 1, true, "the cursor was refused"},
    };
    for (const Case& c : cases) {
      window->scale = c.scale;
      loop.refuse = c.refuse;
      Cursor::apply_os(state, window, image(*c.bytes), true);
      ::testing::internal::CaptureStderr();
      cursor::apply_pending(loop);
      EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                "kelp: cursor image (" + std::to_string(c.bytes->size()) +
                    " bytes) shows the arrow instead: " + c.message + "\n");
      EXPECT_EQ(window->take(), (std::vector<std::string>{"icon default"})) << c.message;
      // Asked again: the cached failure shows the arrow at once, silently.
      Cursor::apply_os(state, window, named(CursorKind::Text), true);
      // Discards the "icon text" call. The change to a named cursor is needed because asking for
      // the same image at the same scale again would return early and never reach the cache.
      window->take();
      ::testing::internal::CaptureStderr();
      Cursor::apply_os(state, window, image(*c.bytes), true);
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
      EXPECT_EQ(window->take(), (std::vector<std::string>{"icon default"})) << c.message;
    }
    cursor::with_cache([&](CursorCache& c) {
      // One attempt per case: the repeated requests found the cached failures, which add no bytes
      // to the total.
      EXPECT_EQ(c.conversions(), std::size(cases));
      EXPECT_EQ(c.bytes_total(), 0u);
    });
  });
}

TEST(CursorCache, EvictsTheLeastRecentlyUsed) {
  on_fresh_thread([] {
    const std::vector<std::uint8_t> bytes = png(2, 2);
    RecordingLoop loop(nullptr);
    CursorCache cache;
    // Different x values give different keys over the same bytes, so a single small image can fill
    // the cache.
    const auto key = [&](float x, float scale = 2) { return CursorKey{.bytes = bytes, .hotspot = {x, 0}, .scale = scale}; };
    for (int i = 0; i < 32; ++i) cache.get_or_convert(key(static_cast<float>(i)), loop);
    // Without this lookup key 0 would be the oldest and the next insertion would evict it; now key
    // 1 goes instead.
    ASSERT_TRUE(cache.lookup(key(0)));  // now the most recently used
    cache.get_or_convert(key(32), loop);
    EXPECT_EQ(cache.entries().size(), 32u);
    EXPECT_FALSE(cache.lookup(key(1)));
    EXPECT_TRUE(cache.lookup(key(0)));
    // Each entry is 2 x 2 pixels of 4 bytes, 16 bytes, so the entry count is the limit reached
    // here, not the byte limit.
    EXPECT_EQ(cache.bytes_total(), 32u * 2 * 2 * 4);

    // One entry of more than 8 MiB stays alone; the next one pushes it out.
    const std::vector<std::uint8_t> dot = png(1, 1);
    // One pixel at scale 3000 becomes 1500 x 1500, or 9000000 bytes against the limit of 8388608.
    // Eviction drops all the small entries and stops at the last one left.
    cache.get_or_convert(CursorKey{.bytes = dot, .hotspot = {}, .scale = 3000}, loop);
    EXPECT_EQ(cache.entries().size(), 1u);
    EXPECT_EQ(cache.bytes_total(), 1500u * 1500 * 4);
    // Key 0 was evicted with the others, so it is converted again; the total is still over the
    // limit and the large entry, now the oldest, goes.
    cache.get_or_convert(key(0), loop);
    EXPECT_EQ(cache.entries().size(), 1u);
    EXPECT_EQ(cache.bytes_total(), 16u);
  });
}

TEST(CursorImage, SizesHotspotsAndPixels) {
  struct SizeCase {
    std::uint32_t w, h;
    float scale;
    PixelSize want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Sides of 3 and 5 at scale 1 are 1.5 and 2.5 and round up to 2 and 3. Scales of 0, -1 and NaN
  // are replaced by 2, which leaves 64 as it is.
  for (const SizeCase& c : {SizeCase{64, 64, 2, {64, 64}}, SizeCase{64, 64, 1, {32, 32}}, SizeCase{1, 1, 1, {1, 1}},
                            SizeCase{3, 5, 1, {2, 3}}, SizeCase{64, 64, cursor::effective_scale(0), {64, 64}},
                            SizeCase{64, 64, cursor::effective_scale(-1), {64, 64}},
                            SizeCase{64, 64, cursor::effective_scale(nan), {64, 64}}})
    EXPECT_EQ(cursor::target_size(c.w, c.h, c.scale), c.want) << c.w << "x" << c.h << " at " << c.scale;
  EXPECT_EQ(cursor::hotspot_pixels({31.6f, 40}, 1, {32, 32}), (cursor::PixelPoint{31, 31}));
  // -3 * 2 is negative and becomes 0; 2.5 * 2 = 5 lies on the image and stays.
  EXPECT_EQ(cursor::hotspot_pixels({-3, 2.5f}, 2, {32, 32}), (cursor::PixelPoint{0, 5}));

  // Resizing averages premultiplied pixels: opaque white beside transparent
  // black gives half-transparent white, not grey.
  const RgbaImage two{.width = 2, .height = 1, .pixels = {255, 255, 255, 255, 0, 0, 0, 0}};
  const RgbaImage one = pixels::resize(two, {1, 1});
  EXPECT_EQ(one.pixels, (std::vector<std::uint8_t>{255, 255, 255, 128}));
  // With zero alpha everywhere there is no colour to recover, and enlarging must still give plain
  // zeros.
  const RgbaImage clear{.width = 2, .height = 2, .pixels = std::vector<std::uint8_t>(16, 0)};
  EXPECT_EQ(pixels::resize(clear, {3, 3}).pixels, std::vector<std::uint8_t>(36, 0));

  const auto decoded = pixels::decode(png(2, 1, {1, 2, 3, 4, 5, 6, 7, 8}), 256);
  ASSERT_TRUE(decoded);
  // The low alpha values 4 and 8 show that colours come back straight, not multiplied by alpha.
  EXPECT_EQ(decoded->pixels, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  // One side over the limit is enough; the height of 20 is within it.
  EXPECT_EQ(pixels::decode(png(300, 20), 256).error(), "300\u00d720 px is over the 256 px limit");
  const std::vector<std::uint8_t> truncated_jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16};
  EXPECT_FALSE(pixels::decode(truncated_jpeg, 256));
}

TEST(CursorDeathTest, NestedCacheUseAndARefusedTransparentCursorStop) {
  // The statement runs in a child process, so the borrow flag it sets does not stay set in this
  // one.
  EXPECT_DEATH(cursor::with_cache([](CursorCache&) { cursor::with_cache([](CursorCache&) {}); }), "already borrowed");
  RecordingLoop loop(nullptr);
  loop.refuse = true;
  EXPECT_DEATH(CursorState::create(loop), "a 1x1 cursor image is valid");
}

}  // namespace
}  // namespace kelp::el
