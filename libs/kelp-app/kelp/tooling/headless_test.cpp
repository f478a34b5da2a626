// The headless run of a window: its scenes listed, and its frame drawn on the
// GPU without a display and written as a PNG snapshot that reads back as the
// window's pixels.
#include "kelp/tooling/headless.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelp/pixels/testing/golden_image.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "base/run_program.h"
#include "base/testing/temp_dir.h"
#include "json/reader.h"
#include "json/value.h"
#include "kelp/app/app.h"
#include "kelp/el/el.h"
#include "kelp/pixels/image_decode.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "kelp_kit/scroll_bar/scroll_bar.h"
#include "kelp_kit/theme/kit_theme.h"

namespace kelp::tooling::headless {
namespace {

struct Tiles {
  bool swapped = false;
};

// Two halves: left and right, whose colours the scene swaps.
el::El tiles_view(el::StateRef state) {
  const bool swapped = state.as<Tiles>().swapped;
  const el::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
  return el::El::group()
      .direction(el::FlexDirection::Row)
      .key("tiles")
      .size(40, 30)
      .child(el::El().key("left").size(20, 30).background(swapped ? blue : red))
      .child(el::El().key("right").size(20, 30).background(swapped ? red : blue));
}

app::AppSpec tiles_spec() {
  return {.title = "Tiles",
          .view = tiles_view,
          .initial_state = [] { return runtime::app_state(Tiles{}); },
          .scenes = {{.name = "plain", .set = [](el::StateRef) {}},
                     {.name = "swapped", .set = [](el::StateRef s) { s.as<Tiles>().swapped = true; }}},
          .geometry = {.width = 40, .height = 30}};
}

// The raster switches of the glyphs a run's window drew, read by its tick.
struct GlyphsDrawn {
  std::set<std::uint8_t> raster_flags;
  std::optional<bool> adaptive_contrast;
};

app::AppSpec caption_spec(std::optional<std::uint8_t> mode, std::shared_ptr<GlyphsDrawn> drawn) {
  app::AppSpec spec{.title = "Caption",
                    .view = [](el::StateRef) { return el::El::column().key("page").padding(4).child(el::El::text("Hinted")); },
                    .initial_state = [] { return runtime::app_state(Tiles{}); },
                    .geometry = {.width = 120, .height = 40}};
  spec.text_render_mode = mode;
  spec.on_runtime = [drawn](runtime::Runtime& rt) {
    rt.tick = [&rt, drawn](el::StateRef, runtime::Tx&, double) {
      drawn->adaptive_contrast = rt.text_cx->adaptive_contrast;
      for (const auto& [key, slot] : rt.text_cx->atlas.glyph_slots) drawn->raster_flags.insert(key.raster_flags);
      return false;
    };
  };
  return spec;
}

// Headless and desktop runs open no platform window, yet draw the window's
// text as its window would: hinted, with single-precision curves, and with
// darkened stems in mode 0 or a coverage adapted to the colour otherwise.
TEST(HeadlessRun, TextIsRasterisedInTheWindowsDeclaredModeHeadlessAndOnTheDesktop) {
  constexpr std::uint8_t kDarken = 1, kReemitCurves = 2, kHint = 4;
  const base::testing::TempDir dir("kelp-headless-text-mode");
  pixels::RgbaImage backdrop{.width = 32, .height = 32};
  backdrop.pixels.assign(std::size_t{32} * 32 * 4, 90);
  ASSERT_TRUE(pixels::testing::write_png(dir.path() / "backdrop.png", backdrop));
  const struct {
    const char* name;
    std::optional<std::uint8_t> declared;
    std::uint8_t flags;
    bool adaptive_contrast;
  } cases[] = {
      {"no mode declared: mode 1", std::nullopt, kReemitCurves | kHint, true},
      {"mode 0", 0, kDarken | kReemitCurves | kHint, false},
  };
  for (const auto& c : cases) {
    for (const bool desktop : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (desktop ? ", desktop run" : ", headless run"));
      auto drawn = std::make_shared<GlyphsDrawn>();
      ToolingArgs options;
      options.snap = (dir.path() / "caption.png").string();
      options.at = TimeRef{.seconds = 2};
      options.scale = 1;
      if (desktop) {
        options.desktop = (dir.path() / "backdrop.png").string();
        ASSERT_TRUE(app::App::run(caption_spec(c.declared, drawn), options));
      } else {
        run(caption_spec(c.declared, drawn), options, false);
      }
      EXPECT_EQ(drawn->adaptive_contrast, c.adaptive_contrast);
      EXPECT_EQ(drawn->raster_flags, std::set<std::uint8_t>{c.flags});
    }
  }
}

TEST(HeadlessRun, ListingScenesPrintsTheirNamesAndDrawsNothing) {
  const base::testing::TempDir dir("kelp-headless-scenes");
  ToolingArgs options;
  options.list_scenes = true;
  options.snap = (dir.path() / "never.png").string();
  ::testing::internal::CaptureStdout();
  run(tiles_spec(), options, false);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "plain\nswapped\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "never.png"));
}

// Each frame's interval is the paint's: the clock has moved by it when the frame's
// tick, input and commits run, and the animation time follows in its paint, so the
// motion a frame's commit starts has moved by one interval when that frame is drawn.
TEST(HeadlessRun, EachFramesIntervalIsItsPaintsStep) {
  struct Seen {
    double clock, motion;
  };
  auto seen = std::make_shared<std::vector<Seen>>();
  app::AppSpec spec = tiles_spec();
  spec.on_runtime = [seen](runtime::Runtime& rt) {
    rt.tick = [&rt, seen](el::StateRef, runtime::Tx&, double clock) {
      seen->push_back({clock, rt.motion_time.time});
      return false;
    };
  };
  ToolingArgs options;
  options.fps = 10;
  options.frames = 4;
  options.scale = 1;
  run(spec, options, false);
  ASSERT_EQ(seen->size(), 4u);
  for (std::size_t i = 0; i < seen->size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR((*seen)[i].clock, 0.1 * static_cast<double>(i), 1e-9);
    EXPECT_NEAR((*seen)[i].motion, 0.1 * static_cast<double>(i == 0 ? 0 : i - 1), 1e-9);
  }
}

TEST(HeadlessRun, ASnapshotHoldsTheWindowsPixelsAtTheRunsScaleAndScene) {
  const base::testing::TempDir dir("kelp-headless-snap");
  const struct {
    const char* scene;
    float scale;
    std::array<std::uint8_t, 4> left, right;
  } cases[] = {
      {"plain", 2, {255, 0, 0, 255}, {0, 0, 255, 255}},
      {"swapped", 1, {0, 0, 255, 255}, {255, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    ToolingArgs options;
    options.snap = (dir.path() / (std::string(c.scene) + ".png")).string();
    options.scene = c.scene;
    options.scale = c.scale;
    ::testing::internal::CaptureStderr();
    run(tiles_spec(), options, false);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // One frame stepped and snapped, with no frame range to time on the wall.
    EXPECT_THAT(said, ::testing::HasSubstr("kelp: 1 frames at 60 fps, gpu init "));
    EXPECT_THAT(said, ::testing::HasSubstr("kelp: animating frames 0 "));
    EXPECT_THAT(said, ::testing::Not(::testing::HasSubstr("s wall")));
    const pixels::RgbaImage image = pixels::testing::read_png_or_fail(*options.snap);
    ASSERT_EQ(image.width, static_cast<std::uint32_t>(40 * c.scale));
    ASSERT_EQ(image.height, static_cast<std::uint32_t>(30 * c.scale));
    EXPECT_EQ(pixels::testing::pixel_at(image, 2, 2), c.left);
    EXPECT_EQ(pixels::testing::pixel_at(image, image.width - 3, image.height - 3), c.right);
  }
}

// The kit's bar over a list of 60 x 80 points holding 400 points of light rows;
// its track lies over the list's right edge (x 46..60), the thumb at its top.
el::El bar_view(el::StateRef) {
  static const kelp_kit::KitTheme theme = kelp_kit::KitTheme::base(false);
  el::El list = el::El::column().size(60, 80).scroll(el::ScrollKind::Plain).child(
      el::El().key("rows").size(60, 400).background({0.85f, 0.9f, 1, 1}));
  return el::El::column().key("app").child(kelp_kit::ScrollBar::view(theme, "area", "list", std::move(list)));
}

// Some pixel of the track's top differs from the row beside the track.
bool thumb_shown(const pixels::RgbaImage& image) {
  for (std::uint32_t y = 4; y < 20; ++y) {
    const std::array<std::uint8_t, 4> row = pixels::testing::pixel_at(image, 20, y);
    for (std::uint32_t x = 46; x < 60; ++x) {
      const std::array<std::uint8_t, 4> p = pixels::testing::pixel_at(image, x, y);
      for (int ch = 0; ch < 3; ++ch) {
        if (std::abs(p[ch] - row[ch]) > 8) return true;
      }
    }
  }
  return false;
}

TEST(HeadlessRun, TheScrollBarsShowWhileNothingScrollsOnlyWhenTheRunAsksForThem) {
  const base::testing::TempDir dir("kelp-headless-bars");
  const struct {
    const char* name;
    std::optional<ScrollBars> bars;
    bool shown;
  } cases[] = {
      {"unasked", std::nullopt, false},
      {"when-scrolling", ScrollBars::when_scrolling, false},
      {"automatic", ScrollBars::automatic, false},
      {"always", ScrollBars::always, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ToolingArgs options;
    options.snap = (dir.path() / (std::string(c.name) + ".png")).string();
    options.scale = 1;
    options.frames = 30;
    options.scroll_bars = c.bars;
    ::testing::internal::CaptureStderr();
    run({.title = "Bars",
         .view = bar_view,
         .initial_state = [] { return runtime::app_state(Tiles{}); },
         .geometry = {.width = 60, .height = 80}},
        options, false);
    ::testing::internal::GetCapturedStderr();
    const pixels::RgbaImage image = pixels::testing::read_png_or_fail(*options.snap);
    ASSERT_EQ(image.width, 60u);
    EXPECT_EQ(thumb_shown(image), c.shown);
  }
}

// The snapshot is written into the file at its path, created or truncated:
// a longer earlier file keeps nothing of its own, a link is written through
// and stays a link, and a FIFO is fed the PNG and stays a FIFO.
TEST(HeadlessRun, ASnapshotIsWrittenIntoWhatStandsAtItsPath) {
  const base::testing::TempDir dir("kelp-headless-in-place");
  const std::filesystem::path earlier = dir.path() / "earlier.png";
  std::ofstream(earlier) << std::string(100'000, 'x');
  const std::filesystem::path target = dir.path() / "target.png", link = dir.path() / "link.png";
  std::filesystem::create_symlink(target, link);
  const std::filesystem::path fifo = dir.path() / "fifo.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string fed;
  std::thread reader([&] {
    std::ifstream in(fifo, std::ios::binary);
    fed.assign(std::istreambuf_iterator<char>(in), {});
  });
  const struct {
    std::filesystem::path snap, written;
  } cases[] = {{earlier, earlier}, {link, target}, {fifo, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.snap);
    ToolingArgs options;
    options.snap = c.snap.string();
    run(tiles_spec(), options, false);
    if (!c.written.empty()) {
      EXPECT_EQ(pixels::testing::read_png_or_fail(c.written).width, 80u);
    }
  }
  reader.join();
  EXPECT_LT(std::filesystem::file_size(earlier), 100'000u);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  const std::vector<std::uint8_t> bytes(fed.begin(), fed.end());
  const auto decoded = pixels::decode(bytes, 1u << 20);
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->width, 80u);
  EXPECT_EQ(pixels::testing::pixel_at(*decoded, 2, 2), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

std::vector<std::string> files_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(HeadlessRun, TheFirstPixelsReportTellsWhenFrameZeroCouldBeRead) {
  ToolingArgs options;
  options.first_pixels = true;
  ::testing::internal::CaptureStdout();
  run(tiles_spec(), options, false);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string prefix = "kelp-first-pixels ";
  ASSERT_TRUE(out.starts_with(prefix) && out.ends_with("\n")) << out;
  const auto report = json::read_document(out.substr(prefix.size(), out.size() - prefix.size() - 1),
                                          [](json::Reader& r) { return json::Value::from_json(r); });
  ASSERT_TRUE(report && report->as_object()) << out;
  std::vector<std::string> keys;
  for (const auto& [key, value] : *report->as_object()) {
    keys.push_back(key);
    if (key == "pixel_bytes") {
      EXPECT_EQ(value.as_f64(), 80.0 * 60 * 4) << "the frame at scale 2, four bytes a pixel";
    } else {
      ASSERT_TRUE(value.as_f64()) << key;
      EXPECT_GE(*value.as_f64(), 0) << key;
    }
  }
  // Written in sorted order, as a supervising tool reads them.
  EXPECT_EQ(keys, (std::vector<std::string>{"frame_cpu_ms", "gpu_init_ms", "headless_ms", "pixel_bytes", "readback_ms",
                                            "runtime_ms", "state_ms"}));
  EXPECT_LT(out.find("\"frame_cpu_ms\""), out.find("\"state_ms\""));
}

TEST(HeadlessRun, DumpedFramesAreNamedByTheirOffsetFromTheFirstCapturedFrame) {
  const base::testing::TempDir dir("kelp-headless-out");
  const struct {
    const char* name;
    std::uint64_t frames, every;
    std::vector<std::string> files;
  } cases[] = {
      {"three frames from one second", 3, 1, {"frame_0000.png", "frame_0001.png", "frame_0002.png"}},
      {"every second one of five", 5, 2, {"frame_0000.png", "frame_0002.png", "frame_0004.png"}},
  };
  for (const auto& c : cases) {
    const std::filesystem::path out = dir.path() / c.name;
    ToolingArgs options;
    options.out = out.string();
    options.start = TimeRef{.seconds = 1};
    options.fps = 10;
    options.frames = c.frames;
    options.every = c.every;
    options.scale = 1;
    run(tiles_spec(), options, false);
    EXPECT_EQ(files_in(out), c.files) << c.name;
    const pixels::RgbaImage first = pixels::testing::read_png_or_fail(out / "frame_0000.png");
    EXPECT_EQ(first.width, 40u) << c.name;
    EXPECT_EQ(pixels::testing::pixel_at(first, 1, 1), (std::array<std::uint8_t, 4>{255, 0, 0, 255})) << c.name;
  }
}

// ffprobe's count of the decoded frames, their pixel format and size.
std::string probe(const std::filesystem::path& video) {
  const auto probed = base::run_program(
      {.argv = {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                "stream=codec_name,profile,width,height,pix_fmt,nb_read_frames", "-of", "default=noprint_wrappers=1", video.string()},
       .environment = std::nullopt,
       .input = std::nullopt,
       .capture_output = true,
       .deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1)});
  return probed ? probed->out : probed.error().message();
}

TEST(HeadlessRun, AVideoHoldsEveryCapturedFrameInItsContainersFormat) {
  const base::testing::TempDir dir("kelp-headless-video");
  const struct {
    const char* file;
    float width;
    std::string probed;
  } cases[] = {
      // H.264 wants even sides: the odd frame is padded.
      {"tiles.MP4", 41, "codec_name=h264\nprofile=High\nwidth=42\nheight=30\npix_fmt=yuv420p\nnb_read_frames=12\n"},
      // ProRes 4444 keeps the alpha channel at full resolution (its decoder
      // hands out 12 bits of the 10 written).
      {"tiles.mov", 41,
       "codec_name=prores\nprofile=4444\nwidth=41\nheight=30\npix_fmt=yuva444p12le\nnb_read_frames=12\n"},
  };
  for (const auto& c : cases) {
    ToolingArgs options;
    options.video = (dir.path() / "videos" / c.file).string();
    options.fps = 24;
    options.duration = {DurationKind::seconds, 0.5};
    options.scale = 1;
    options.size = Size{.width = c.width, .height = 30};
    ::testing::internal::CaptureStderr();
    run(tiles_spec(), options, false);
    // The system's Vulkan layers may say something of their own before it.
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(said, ::testing::HasSubstr("kelp: wrote " + *options.video + " (12 frames at 24 fps)\n"));
    // The run's own report follows: its wall time, then its statistics.
    EXPECT_THAT(said, ::testing::HasSubstr("kelp: 12 frames in "));
    EXPECT_THAT(said, ::testing::HasSubstr("kelp: 12 frames at 24 fps, gpu init "));
    EXPECT_EQ(probe(*options.video), c.probed) << c.file;
  }
}

TEST(HeadlessRun, AStripTilesTheCroppedRegionOfEveryDumpedFrame) {
  const base::testing::TempDir dir("kelp-headless-strip");
  ToolingArgs options;
  options.strip = (dir.path() / "strip.png").string();
  options.crop_rects = {{.x = 15, .y = 0, .width = 10, .height = 30}};
  options.frames = 3;
  options.scale = 1;
  run(tiles_spec(), options, false);
  const pixels::RgbaImage strip = pixels::testing::read_png_or_fail(dir.path() / "strip.png");
  // Three tiles of 10 x 30 with 4-pixel gaps; each the red-blue seam.
  ASSERT_EQ(strip.width, 3u * 10 + 2 * 4);
  ASSERT_EQ(strip.height, 30u);
  EXPECT_EQ(pixels::testing::pixel_at(strip, 0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixels::testing::pixel_at(strip, 9, 29), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(pixels::testing::pixel_at(strip, 11, 10), (std::array<std::uint8_t, 4>{128, 128, 128, 255}));
  EXPECT_EQ(pixels::testing::pixel_at(strip, 14, 10), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

TEST(HeadlessRunDeathTest, OutputsThatCannotBeMadeEndTheRunWithTheirReason) {
  ToolingArgs outside;
  outside.strip = "never.png";
  outside.crop_rects = {{.x = 30, .y = 0, .width = 20, .height = 30}};
  outside.frames = 1;
  outside.scale = 1;
  EXPECT_EXIT(run(tiles_spec(), outside, false), ::testing::ExitedWithCode(2),
              ::testing::EndsWith("--crop outside the frame\n"));

  const base::testing::TempDir dir("kelp-headless-fail");
  std::ofstream(dir.path() / "taken") << "a file, not a folder";
  ToolingArgs dump;
  dump.out = (dir.path() / "taken" / "frames").string();
  dump.frames = 2;
  EXPECT_EXIT(run(tiles_spec(), dump, false), ::testing::ExitedWithCode(2),
              // Whichever writer met the fault first names its frame.
              // (the run that dies makes its own temporary folder)
              ::testing::AllOf(::testing::HasSubstr("/taken/frames/frame_000"),
                               ::testing::EndsWith("/taken/frames: Not a directory\n")));

  // A device is written as a device: one that takes nothing fails the run.
  ToolingArgs full;
  full.snap = "/dev/full";
  EXPECT_EXIT(run(tiles_spec(), full, false), ::testing::ExitedWithCode(2),
              ::testing::EndsWith("/dev/full: No space left on device\n"));
  ToolingArgs full_strip;
  full_strip.strip = "/dev/full";
  full_strip.frames = 2;
  EXPECT_EXIT(run(tiles_spec(), full_strip, false), ::testing::ExitedWithCode(2),
              ::testing::EndsWith("/dev/full: No space left on device\n"));

  ToolingArgs mkv;
  mkv.video = "out.mkv";
  EXPECT_EXIT(run(tiles_spec(), mkv, false), ::testing::ExitedWithCode(2),
              ::testing::EndsWith("--video out.mkv: use a .mp4, .mov or .webm file\n"));

  ToolingArgs video;
  video.video = (dir.path() / "v.mp4").string();
  EXPECT_EXIT(
      {
        setenv("PATH", dir.path().c_str(), 1);
        run(tiles_spec(), video, false);
      },
      ::testing::ExitedWithCode(2),
      ::testing::EndsWith("--video needs ffmpeg on PATH (macOS: brew install ffmpeg; Debian/Ubuntu: apt install ffmpeg)\n"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "v.mp4"));
}

}  // namespace
}  // namespace kelp::tooling::headless
