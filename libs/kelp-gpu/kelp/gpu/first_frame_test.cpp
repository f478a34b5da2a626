/*
 * Checks the text record of what a window's first frame needs, from decoding a string up to the
 * warm-up that compiles from it. The text cases call the decoder and encoder alone. The fixture's
 * tests point the pipeline cache folder at a temporary folder, put a record there and read it back
 * or start a warm-up on it. The warm-up test then asks which pipeline kinds are ready before it
 * draws, and compares the pixels with those of a start without a record.
 */
#include "kelp/gpu/first_frame.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/gpu/vk/pipeline_cache.h"
#include "kelp/gpu/warm_up.h"
#include "kelp/render/renderer.h"

namespace kelp::gpu {
namespace {

using vk::TextureFormat;
using TargetNeeds = shaders::UberPipelines::TargetNeeds;

// The parent folder is made first because an output stream does not create one. The temporary
// stream is closed at the end of its statement, so a reader called next finds the bytes in the
// file.
void write_record(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A target line holds the format's number, the kinds as a hexadecimal bit mask and the composite
// flag. In the first case `7 17 0` gives Bgra8UnormSrgb with 0x17, which is kinds 0, 1, 2 and 4.
// The mask 3fff covers kinds 0 to 13, so 4000, bit 14 alone, is the smallest mask that must be
// refused.
TEST(FirstFrameRecordText, ReadsOnlyWholeSoundRecords) {
  const struct {
    const char* what;
    std::string text;
    std::optional<FrameNeeds> needs;
  } cases[] = {
      {"one target", "kelp-first-frame-1\ntarget 7 17 0\ndissolve 0\n",
       FrameNeeds{.targets = {{.format = TextureFormat::Bgra8UnormSrgb, .kinds = 0x17}}}},
      {"the layers' format beside, and a dissolve", "kelp-first-frame-1\ntarget 7 311 1\ntarget 10 5 0\ndissolve 1\n",
       FrameNeeds{.targets = {{.format = TextureFormat::Bgra8UnormSrgb, .kinds = 0x311, .composite = true},
                              {.format = TextureFormat::Rgba16Float, .kinds = 0x5}},
                  .dissolve = true}},
      {"no target", "kelp-first-frame-1\ndissolve 0\n", FrameNeeds{}},
      {"every kind", "kelp-first-frame-1\ntarget 4 3fff 0\ndissolve 0\n",
       FrameNeeds{.targets = {{.format = TextureFormat::Rgba8Unorm, .kinds = shaders::ALL_KINDS}}}},
      {"empty", "", std::nullopt},
      {"another first line", "kelp-first-frame-2\ntarget 7 17 0\ndissolve 0\n", std::nullopt},
      {"cut short before the last line", "kelp-first-frame-1\ntarget 7 17 0\n", std::nullopt},
      {"the last line without its end", "kelp-first-frame-1\ntarget 7 17 0\ndissolve 0", std::nullopt},
      {"bytes after the last line", "kelp-first-frame-1\ntarget 7 17 0\ndissolve 0\nx", std::nullopt},
      {"a kind beyond the shader's", "kelp-first-frame-1\ntarget 7 4000 0\ndissolve 0\n", std::nullopt},
      {"a depth format", "kelp-first-frame-1\ntarget 13 1 0\ndissolve 0\n", std::nullopt},
      {"a format unknown here", "kelp-first-frame-1\ntarget 15 1 0\ndissolve 0\n", std::nullopt},
      {"a format named twice", "kelp-first-frame-1\ntarget 7 1 0\ntarget 7 2 0\ndissolve 0\n", std::nullopt},
      {"three targets", "kelp-first-frame-1\ntarget 7 1 0\ntarget 10 1 0\ntarget 4 1 0\ndissolve 0\n", std::nullopt},
      {"a word missing", "kelp-first-frame-1\ntarget 7 17\ndissolve 0\n", std::nullopt},
      {"a word too many", "kelp-first-frame-1\ntarget 7 17 0 0\ndissolve 0\n", std::nullopt},
      {"two spaces", "kelp-first-frame-1\ntarget 7  17 0\ndissolve 0\n", std::nullopt},
      {"a negative kind", "kelp-first-frame-1\ntarget 7 -1 0\ndissolve 0\n", std::nullopt},
      {"not hexadecimal", "kelp-first-frame-1\ntarget 7 1g 0\ndissolve 0\n", std::nullopt},
      {"a composite flag of 2", "kelp-first-frame-1\ntarget 7 17 2\ndissolve 0\n", std::nullopt},
      {"a dissolve flag of yes", "kelp-first-frame-1\ntarget 7 17 0\ndissolve yes\n", std::nullopt},
      {"an unknown line", "kelp-first-frame-1\nlayer 7 17 0\ndissolve 0\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode_frame_needs(c.text), c.needs);
    // Refused text has no needs to encode. For accepted text the bytes must match exactly, which
    // fixes the order of the targets, the lower-case digits and the final newline.
    if (c.needs) {
      EXPECT_EQ(encode_frame_needs(*c.needs), c.text) << "the record is written as it is read";
    }
  }
}

// Gives each test a pipeline cache folder of its own and takes the setting back afterwards, so
// that no record passes from one test to the next.
class FirstFrameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at once apart, and the test's name keeps the
    // tests of one process apart.
    folder_ =
        std::filesystem::temp_directory_path() / ("kelp-first-frame-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that ended before its TearDown may have left a folder of
    // the same name.
    std::filesystem::remove_all(folder_);
    vk::set_pipeline_cache_folder(folder_ / "app");
  }
  void TearDown() override {
    // The setting is cleared before the files go, so nothing that runs later is pointed at the
    // removed folder.
    vk::set_pipeline_cache_folder(std::nullopt);
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path record() const { return folder_ / "app" / "first-frame"; }

  std::filesystem::path folder_;
};

// The record lies beside the compiled pipelines and is read back as it was written; a
// file that is no sound record is refused, and the next write replaces it.
TEST_F(FirstFrameFolder, WritesAndReadsTheRecordBesideThePipelines) {
  EXPECT_EQ(first_frame_path(), record());
  // A missing file counts as Empty; Refused is kept for a file that is there but does not decode.
  EXPECT_EQ(read_first_frame().start, RecordStart::Empty);
  const FrameNeeds needs{.targets = {{.format = TextureFormat::Bgra8UnormSrgb, .kinds = 0x17}}};
  ASSERT_TRUE(write_first_frame(needs));
  const FirstFrameRecord read_back = read_first_frame();
  EXPECT_EQ(read_back.start, RecordStart::Loaded);
  EXPECT_EQ(read_back.needs, needs);
  // The first text has a right first line and nothing after it; the second has no valid line at
  // all. Both must be refused without needs, and neither may hinder the write that follows.
  for (const std::string& bad : {std::string("kelp-first-frame-1\n"), std::string(5000, 'x')}) {
    write_record(record(), bad);
    EXPECT_EQ(read_first_frame().start, RecordStart::Refused);
    EXPECT_EQ(read_first_frame().needs, std::nullopt);
    ASSERT_TRUE(write_first_frame(needs));
    EXPECT_EQ(read_first_frame().needs, needs);
  }
  vk::set_pipeline_cache_folder(std::nullopt);
  EXPECT_EQ(first_frame_path(), std::nullopt);
  EXPECT_EQ(read_first_frame().start, RecordStart::Empty);
  EXPECT_TRUE(write_first_frame(needs)) << "without a folder nothing is kept, which is no failure";
}

// A frame of a rect (kind 0) inside a half-opaque layer and a vertical gradient (kind 4, which the
// rects' pipeline draws), read back.
std::vector<std::uint8_t> draw_frame(const GpuContext& context, TextureFormat format) {
  render::Renderer renderer(context, format);
  render::FrameResources resources;
  // The second number of `params` is the instance's kind: 8 opens the layer, 9 closes it, and the
  // rect of kind 0 between them is drawn into it. The order therefore matters: a rect moved behind
  // the 9 would no longer be blended at half opacity.
  const std::vector<draw::Instance> frame{
      draw::Instance{
          .rect = {0, 0, 16, 16}, .fill = {0, 0, 0, 0.5f}, .params = {0, 8, 0, 0}, .clip = draw::CLIP_UNBOUNDED},
      draw::Instance{.rect = {0, 0, 8, 8}, .fill = {1, 0, 0, 1}, .params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED},
      draw::Instance{.params = {0, 9, 0, 0}},
      draw::Instance{.rect = {20, 0, 8, 16},
                     .fill = {0, 1, 0, 1},
                     .params = {0, 4, 0, 1},
                     .uv = {0, 0, 1, 1},
                     .clip = draw::CLIP_UNBOUNDED},
  };
  renderer.prepare(resources, frame, 32, 16);
  const OffscreenTarget target = renderer.offscreen_target(32, 16, format);
  vk::CommandEncoder encoder(context.device, "frame");
  renderer.render(encoder, target.view, vk::LoadClear{});
  // Recorded after the render in the same encoder, so the copy takes the finished frame.
  target.encode_copy(encoder);
  // Submitting has to come before `read_pixels`, which waits for submitted work. EXPECT is used
  // because ASSERT returns without a value, which does not compile in a function that returns one.
  EXPECT_TRUE(renderer.submit(*context.queue, std::move(encoder)));
  return target.read_pixels(context);
}

// The warm-up compiles what the record names for the windows' format and the layers' own,
// beside the layer composite, and nothing for a record it refuses or a format the windows
// do not draw in; whatever it found, the window's first frame draws the same pixels as one
// drawn on a device whose warm-up found no record.
TEST_F(FirstFrameFolder, TheWarmUpCompilesWhatTheRecordNamesAndTheFrameDrawsTheSame) {
  (void)testing::context();  // validation messages fail the test from here on
  constexpr TextureFormat kFormat = TextureFormat::Rgba8Unorm;
  // One start of the program in small: puts down the record, or none for nullopt, runs a warm-up
  // to its end, and returns the kinds ready for the windows' format, those ready for the layers'
  // format, and the frame's pixels.
  const auto start = [&](std::optional<std::string> text) {
    // Removes the whole folder and not just the record, so no case finds files that an earlier one
    // left beside it.
    std::filesystem::remove_all(folder_);
    if (text) write_record(record(), *text);
    // The probe is made while the warm-up lives but is asked only after the block, when the
    // compiling is over.
    std::optional<shaders::UberPipelines> probe;
    SharedContext context;
    {
      const GpuWarmUp warm_up(kFormat);
      context = shared_context();
      EXPECT_NE(context, nullptr);
      if (context) probe.emplace(context->device, kFormat);
    }  // joined: everything it compiles is made
    // Bit k stands for kind k, as in the record. The masks are taken before `draw_frame`, because
    // the frame compiles the kinds it lacks and the test wants to see the warm-up's work alone.
    std::uint32_t kinds = 0;
    std::uint32_t layer_kinds = 0;
    std::uint32_t other_kinds = 0;
    for (int k = 0; k < shaders::KIND_COUNT && probe; ++k) {
      if (probe->shared_kind(kFormat, k)) kinds |= 1u << k;
      if (probe->shared_kind(TextureFormat::Rgba16Float, k)) layer_kinds |= 1u << k;
      if (probe->shared_kind(TextureFormat::Bgra8UnormSrgb, k)) other_kinds |= 1u << k;
    }
    EXPECT_EQ(other_kinds, 0u) << "nothing for a format the windows do not draw in";
    std::vector<std::uint8_t> pixels = context ? draw_frame(*context, kFormat) : std::vector<std::uint8_t>{};
    return std::tuple{kinds, layer_kinds, std::move(pixels)};
  };
  const auto [no_kinds, no_layer_kinds, reference] = start(std::nullopt);
  EXPECT_EQ(no_kinds, 0u) << "without a record the frame compiles its own kinds";
  EXPECT_EQ(no_layer_kinds, 0u);
  // 2048 bytes. The test stops here on a wrong size, since an empty reference would equal the
  // empty pixels of a start without a context.
  ASSERT_EQ(reference.size(), 32u * 16u * 4u);
  // The expected masks are what gets compiled, not what the record says. Mask 11 names kinds 0 and
  // 4, but kind 4 is drawn by the rects' pipeline, so only bit 0 is expected. In the case with
  // layers, `10 20` names kind 5 for Rgba16Float and shows up as 0x20 in `layer_kinds`.
  const struct {
    const char* what;
    std::string text;
    std::uint32_t kinds;
    std::uint32_t layer_kinds;
  } cases[] = {
      {"the frame's own kinds", "kelp-first-frame-1\ntarget 4 1 1\ndissolve 0\n", 0x1, 0},
      {"a gradient, which the rects' pipeline draws", "kelp-first-frame-1\ntarget 4 11 1\ndissolve 0\n", 0x1, 0},
      {"kinds it does not draw", "kelp-first-frame-1\ntarget 4 4 0\ndissolve 0\n", 0x4, 0},
      {"its layers' kinds too", "kelp-first-frame-1\ntarget 4 1 1\ntarget 10 20 0\ndissolve 0\n", 0x1, 0x20},
      {"another format's", "kelp-first-frame-1\ntarget 7 11 0\ndissolve 0\n", 0, 0},
      {"cut short", "kelp-first-frame-1\ntarget 4 11 1\n", 0, 0},
      {"garbage",
       "\x7f"
       "ELF not a record at all",
       0, 0},
      {"kinds beyond the shader's", "kelp-first-frame-1\ntarget 4 ffff 1\ndissolve 0\n", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [kinds, layer_kinds, pixels] = start(c.text);
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(layer_kinds, c.layer_kinds);
    EXPECT_EQ(pixels, reference);
  }
}

}  // namespace
}  // namespace kelp::gpu
