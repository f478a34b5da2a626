/*
 * Runs spring tracks through a fragment shader and compares what it yields with the motion
 * engine's CPU segments, then checks segment conversion, settle times and id validation on the CPU
 * alone. For a GPU run, tracks and times go into two storage buffers, a triangle is drawn into a
 * target one pixel high and one pixel wide per track, and pixel i is read back as sample i. Both
 * input vectors must therefore have the same length and order.
 */
#include "kelp/gpu/springs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kelp/gpu/testing/float_target.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/gpu/vk/pipeline.h"
#include "kelp_motion/spring.h"

namespace kelp::gpu {
namespace {

const std::uint32_t vertex_words[] = {
#include <fullscreen_vs.spv.inc>
};
const std::uint32_t probe_words[] = {
#include <spring_probe_fs.spv.inc>
};

// One read-back pixel: the first channel is the value, the second the velocity, and the other two
// are ignored.
struct Sample {
  float value = 0;
  float velocity = 0;
};

// Evaluates track i at time i on the GPU.
std::vector<Sample> gpu_samples(const std::vector<SpringTrack>& tracks, const std::vector<std::array<float, 2>>& times) {
  const GpuContext& ctx = testing::context();
  // The slot numbers must agree with the bind group below: 0 holds the tracks, 1 the times.
  auto layout = std::make_shared<vk::BindGroupLayout>(
      ctx.device, "spring probe",
      std::vector<vk::LayoutEntry>{{0, vk::shader_stage::FRAGMENT, vk::BindingType::ReadOnlyStorageBuffer},
                                   {1, vk::shader_stage::FRAGMENT, vk::BindingType::ReadOnlyStorageBuffer}});
  auto pipeline_layout = std::make_shared<vk::PipelineLayout>(ctx.device, "spring probe", std::vector{layout});
  // Full 32-bit channels are needed for the tolerances used here: near 117 a half float moves in
  // steps of 0.0625, while the test allows an error of about 0.011.
  auto pipeline = std::make_shared<vk::RenderPipeline>(
      ctx.device, vk::RenderPipelineDesc{
                      .label = "spring probe",
                      .layout = pipeline_layout,
                      .vertex = {std::make_shared<vk::ShaderModule>(ctx.device, "fullscreen", vertex_words), "main"},
                      .fragment = {std::make_shared<vk::ShaderModule>(ctx.device, "spring probe", probe_words), "main"},
                      .topology = vk::Topology::TriangleList,
                      .format = vk::TextureFormat::Rgba32Float,
                  });
  auto track_buffer = testing::filled_buffer(ctx, "spring nodes", vk::buffer_usage::STORAGE, tracks.data(),
                                             tracks.size() * sizeof(SpringTrack));
  auto time_buffer = testing::filled_buffer(ctx, "spring times", vk::buffer_usage::STORAGE, times.data(),
                                            times.size() * sizeof(times[0]));
  auto group = std::make_shared<vk::BindGroup>(
      layout, "spring probe",
      std::vector<vk::BindEntry>{{0, vk::BufferBinding{track_buffer}}, {1, vk::BufferBinding{time_buffer}}});
  const auto target = testing::float_target(ctx, static_cast<std::uint32_t>(tracks.size()), 1);
  vk::CommandEncoder encoder(ctx.device, "spring probe");
  {
    // The block ends the pass object's life before the encoder moves into read, which records a
    // texture copy; Vulkan does not allow such a copy inside a render pass.
    vk::RenderPass pass = encoder.begin_render_pass({.label = "spring probe", .view = target.view});
    pass.set_pipeline(pipeline);
    pass.set_bind_group(0, group);
    // No vertex buffer is bound, so the vertex stage has to produce the three corners by itself.
    pass.draw(3, 1);
  }
  const auto pixels = target.read(ctx, std::move(encoder));
  std::vector<Sample> out;
  for (const auto& p : pixels.values) out.push_back({p[0], p[1]});
  return out;
}

// The GPU evaluates the same motion as the motion engine's CPU segments, for every damping
// regime, before, during and after the motion, at a start days into the clock.
TEST(GpuSprings, SamplesMatchTheMotionEnginesSegments) {
  struct Case {
    const char* name;
    float duration, bounce, offset, velocity;
  };
  const Case cases[] = {
      {"underdamped", 0.5f, 0.3f, -40.0f, 0.0f},
      {"underdamped with velocity", 0.35f, 0.6f, 12.0f, -300.0f},
      {"critical", 0.4f, 0.0f, 100.0f, 50.0f},
      {"overdamped", 0.6f, -0.5f, -80.0f, 20.0f},
      {"overdamped near critical", 0.3f, -0.01f, 30.0f, 0.0f},
  };
  // At 259200.25 seconds neighbouring floats lie 1/64 s apart, about the size of the 0.016 offset
  // below, so the time is kept as a double and handed over as a pair of floats.
  const double start = 3.0 * 86400.0 + 0.25;  // three days of uptime
  const float goal = 17.0f;
  const double offsets[] = {-0.1, 0.0, 0.016, 0.05, 0.1, 0.2, 0.35, 0.7, 1.5};
  std::vector<SpringTrack> tracks;
  std::vector<std::array<float, 2>> times;
  std::vector<kelp_motion::SegmentSample> expected;
  // Each case appends its nine times before the next case starts, so result i belongs to case i /
  // 9 and offset i % 9: result 20 is "critical" at 0.016.
  for (const Case& c : cases) {
    const auto segment = kelp_motion::spring::segment(c.duration, c.bounce, start, c.offset, c.velocity,
                                                      1.0f / 1024.0f, 10.0f / 1024.0f);
    const auto track = spring_track(segment, goal);
    ASSERT_TRUE(track.has_value()) << c.name;
    for (const double dt : offsets) {
      tracks.push_back(*track);
      // Both sides get the same rounded double sum, so adding the offset causes no difference
      // between them.
      times.push_back(split_time(start + dt));
      expected.push_back(segment.sample(start + dt));
    }
  }
  const auto got = gpu_samples(tracks, times);
  for (std::size_t i = 0; i < got.size(); ++i) {
    const auto& want = expected[i];
    // A fixed floor plus a share that grows with the size: an offset of -40 allows 0.005, a
    // velocity of -300 allows 0.05.
    const float value_tol = 1e-3f + 1e-4f * std::fabs(want.offset);
    const float speed_tol = 2e-2f + 1e-4f * std::fabs(want.velocity);
    // The CPU sample is a distance from the goal, while the track already includes the goal.
    EXPECT_NEAR(got[i].value, goal + want.offset, value_tol) << cases[i / std::size(offsets)].name << " at "
                                                             << offsets[i % std::size(offsets)];
    EXPECT_NEAR(got[i].velocity, want.velocity, speed_tol) << cases[i / std::size(offsets)].name << " at "
                                                           << offsets[i % std::size(offsets)];
  }
}

// At rest, or at exactly start + duration, a track gives its goal and no velocity.
TEST(GpuSprings, EndOfATrackIsExactlyItsGoal) {
  const auto segment = kelp_motion::spring::segment(0.5f, 0.2f, 10.0, 5.0f, 0.0f, 1.0f / 1024.0f, 10.0f / 1024.0f);
  const SpringTrack moving = *spring_track(segment, 3.0f);
  const SpringTrack resting = *spring_track(kelp_motion::Segment::rest(), 3.0f);
  // The first pair is written by hand so that its second part is the track's own float duration,
  // bit for bit, which the exact comparisons below rely on.
  const std::vector<std::array<float, 2>> times{{10.0f, moving.duration}, {10.0f, 0.1f}};
  const auto got = gpu_samples({moving, resting}, times);
  EXPECT_EQ(got[0].value, 3.0f);
  EXPECT_EQ(got[0].velocity, 0.0f);
  EXPECT_EQ(got[1].value, 3.0f);
  EXPECT_EQ(got[1].velocity, 0.0f);
}

TEST(GpuSprings, OnlySpringSegmentsBecomeTracks) {
  EXPECT_FALSE(spring_track(kelp_motion::spring::decay(4.0f, 0.0, 100.0f, 0.001f, 0.01f), 0.0f).has_value());
  // x ends at 5 + 0.5 + 1 = 6.5. y starts later, at 7, but its NaN duration must keep it from
  // counting towards the latest time.
  const SpringNode node{.x = {.start = {5, 0.5f}, .duration = 1.0f}, .y = {.start = {7, 0}, .duration = NAN}};
  const SettleTimes settle = settle_times(std::span(&node, 1));
  EXPECT_DOUBLE_EQ(settle.nodes[0], 6.5);
  EXPECT_DOUBLE_EQ(settle.latest, 6.5);
}

TEST(GpuSpringsDeathTest, IdsMustNameNodes) {
  // With no nodes even id 0 is out of range; with one node, id 1 is the first that is.
  EXPECT_DEATH(check_springs({.nodes = {}, .ids = {0}}), "assertion failed");
  EXPECT_DEATH(check_springs({.nodes = {SpringNode{}}, .ids = {1}}), "assertion failed");
}

}  // namespace
}  // namespace kelp::gpu
