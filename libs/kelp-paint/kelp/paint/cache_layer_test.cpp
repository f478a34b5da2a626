#include "kelp/paint/cache_layer.h"

#include <gtest/gtest.h>

#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/draw/effect_records.h"
#include "kelp/draw/native_surface.h"
#include "kelp/render/renderer.h"

namespace kelp::paint {
namespace {

using draw::Instance;
using draw::Vec4;
namespace vk = gpu::vk;

constexpr std::uint64_t key = 0x1234'5678'9ABC'DEF0ULL;

Instance opening(Vec4 box, float sigma = 0) {
  return Instance{.rect = box, .fill = {0, 0, 0, 1}, .params = {0, 8, sigma, 0}, .clip = draw::CLIP_UNBOUNDED};
}

Instance box(float x, float y, float w, float h, Vec4 fill = {1, 0, 0, 1}) {
  return Instance{.rect = {x, y, w, h}, .fill = fill, .params = {0, 0, 0, 1}, .clip = draw::CLIP_UNBOUNDED};
}

struct Fixture {
  draw::DisplayList list;
  CachedLayerTable table;
  std::unordered_map<std::uint64_t, std::uint64_t> retained;
  CacheLayerState state{list, table, retained};
  std::uint64_t work = 0;

  CachedLayerRequest request(Vec4 layer_box) const {
    return {.cache_key = key, .origin = {layer_box.x, layer_box.y}, .size = {layer_box.z, layer_box.w}};
  }
  // A layer at `layer_box` holding `contents`, closed.
  void paint(Vec4 layer_box, const std::vector<Instance>& contents, float sigma = 0) {
    list.instances = {opening(layer_box, sigma)};
    list.instances.insert(list.instances.end(), contents.begin(), contents.end());
    cache_layer(state, request(layer_box), 0, 0, work);
  }
  std::uint64_t content_key() const { return draw::key_of_quarters(list.instances[0].uv); }
};

// Frame 1 draws the contents into the layer's texture; frame 2, with the same contents,
// leaves two records and the renderer composites the texture it kept: same pixels, no
// layer pass. Changed contents are drawn again.
TEST(CachedLayer, UnchangedContentsAreReplayedFromTheTexture) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  render::Renderer renderer(ctx, vk::TextureFormat::Rgba8Unorm);
  render::FrameResources resources;
  Fixture f;
  auto frame = [&](std::vector<std::string>& passes) {
    renderer.prepare(resources, f.list.instances, 32, 16);
    const gpu::OffscreenTarget target = renderer.offscreen_target(32, 16, vk::TextureFormat::Rgba8Unorm);
    vk::CommandEncoder encoder(ctx.device, "frame");
    renderer.render(encoder, target.view, vk::LoadClear{});
    passes = encoder.pass_labels();
    target.encode_copy(encoder);
    EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
    f.retained = resources.retained_layers;
    return target.read_pixels(ctx);
  };
  const Vec4 layer_box{4, 4, 12, 8};
  const std::vector<Instance> contents{box(4, 4, 6, 8), box(10, 4, 6, 8, {0, 0, 1, 1})};
  std::vector<std::string> passes;

  f.paint(layer_box, contents);
  ASSERT_EQ(f.list.instances.size(), 4u);
  const auto first = frame(passes);
  EXPECT_EQ(passes, (std::vector<std::string>{"isolated group", "frame"}));
  EXPECT_EQ(f.retained.at(key), f.content_key());

  f.paint(layer_box, contents);
  ASSERT_EQ(f.list.instances.size(), 2u);
  EXPECT_EQ(draw::kind_of(f.list.instances[1]), 9);
  const auto second = frame(passes);
  EXPECT_EQ(passes, std::vector<std::string>{"frame"});
  EXPECT_EQ(second, first);
  EXPECT_EQ(second[(6 * 32 + 5) * 4], 255);  // red stays red

  f.paint(layer_box, {box(4, 4, 12, 8, {0, 1, 0, 1})});
  EXPECT_EQ(f.list.instances.size(), 3u);
  const auto third = frame(passes);
  EXPECT_EQ(passes, (std::vector<std::string>{"isolated group", "frame"}));
  EXPECT_EQ(third[(6 * 32 + 5) * 4 + 1], 255);
}

// Bounds: the contents grown per kind, padded by the blur, over 4096 px closed as an
// ordinary scope with its entries gone.
TEST(CachedLayer, BoundsPadsAndTheSizeLimit) {
  struct Case {
    const char* name;
    float width;
    float sigma;
    bool cached;
    Vec4 rect;
  };
  const Case cases[] = {
      {"fits", 4094, 0, true, {-1, -1, 4096, 12}},
      {"one pixel over", 4095, 0, false, {}},
      {"blur 100 pads by 192", 10, 100, true, {-193, -193, 396, 396}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.retained[key] = 99;
    f.paint({0, 0, 10, 10}, {box(0, 0, c.width, 10), box(0, 0, 2, 2)}, c.sigma);
    EXPECT_EQ(f.table.contains(key), c.cached) << c.name;
    if (c.cached) {
      EXPECT_EQ(f.list.instances[0].rect, c.rect) << c.name;
      EXPECT_EQ(f.list.instances[0].params.w, 1.0f) << c.name;
    } else {
      EXPECT_FALSE(f.retained.contains(key)) << c.name;
      EXPECT_EQ(f.list.instances[0].params.w, 0.0f) << c.name;
      EXPECT_EQ(f.list.instances.size(), 4u) << c.name;
    }
  }
}

// Contents positioned only by rect and clip keep their key when moved with the origin;
// stroke end points are absolute, so a moved stroke changes it.
TEST(CachedLayer, ContentKeyFollowsTheOriginForBoxesButNotStrokes) {
  auto stroke = [](float x) {
    Instance s = box(x, 0, 10, 2);
    s.params.y = 5;
    s.radii = {x, 1, x + 10, 1};
    return s;
  };
  struct Case {
    const char* name;
    Instance at_zero, moved;
    bool same;
  };
  const Case cases[] = {{"box", box(1, 1, 5, 5), box(31, 1, 5, 5), true},
                        {"stroke", stroke(1), stroke(31), false}};
  for (const Case& c : cases) {
    Fixture f;
    f.paint({0, 0, 20, 20}, {c.at_zero});
    const auto before = f.content_key();
    f.paint({30, 0, 20, 20}, {c.moved});
    EXPECT_EQ(f.content_key() == before, c.same) << c.name;
  }
}

TEST(CachedLayer, EmptyLayersVanishAndSurfacesKeepTheirContents) {
  Fixture f;
  f.table[key] = {};
  f.retained[key] = 5;
  f.paint({0, 0, 10, 10}, {});
  EXPECT_TRUE(f.list.instances.empty());
  EXPECT_FALSE(f.table.contains(key));
  EXPECT_FALSE(f.retained.contains(key));

  f.paint({0, 0, 10, 10}, {box(0, 0, 5, 5)});
  f.retained[key] = f.content_key();
  f.list.instances = {opening({0, 0, 10, 10}), box(0, 0, 5, 5)};
  f.list.surfaces.push_back({.surface = std::make_shared<draw::NativeSurface>()});
  cache_layer(f.state, f.request({0, 0, 10, 10}), 0, 0, f.work);
  EXPECT_EQ(f.list.instances.size(), 3u);  // unchanged, but a surface lies inside
}

// An elided layer painted at scale 2 and shown at 3: the stored rect scaled by 1.5 about
// the new origin, rounded outward; the elided work is counted.
TEST(CachedLayer, ElidedLayerReusesTheStoredRectScaled) {
  Fixture f;
  f.table[key] = CachedLayerEntry{.content_key = 77, .rect = {-1, -1, 11, 7}, .paint_scale = 2};
  f.list.instances = {opening({100, 50, 15, 9})};
  auto request = f.request({100, 50, 15, 9});
  request.elided = true;
  request.current_scale = 3;
  request.elided_work = 12;
  cache_layer(f.state, request, 0, 0, f.work);
  ASSERT_EQ(f.list.instances.size(), 2u);
  EXPECT_EQ(f.list.instances[0].rect, (Vec4{98, 48, 19, 13}));  // 98.5, 48.5 down; 116.5, 60.5 up
  EXPECT_EQ(f.content_key(), 77u);
  EXPECT_EQ(f.work, 12u);
}

TEST(CachedLayerDeathTest, ElidedWithoutAnEntryStops) {
  Fixture f;
  f.list.instances = {opening({0, 0, 4, 4})};
  auto request = f.request({0, 0, 4, 4});
  request.elided = true;
  EXPECT_DEATH(cache_layer(f.state, request, 0, 0, f.work), "elided cache entry");
}

// While tags are kept, the table is exactly as long as the stream, extended with the
// opening record's word.
TEST(CachedLayer, TagsFollowTheStream) {
  Fixture f;
  f.state.keep_tags = true;
  f.list.instances = {opening({0, 0, 4, 4}), box(0, 0, 2, 2)};
  f.list.instance_tags = {42, 43};
  cache_layer(f.state, f.request({0, 0, 4, 4}), 0, 0, f.work);
  EXPECT_EQ(f.list.instance_tags, (std::vector<std::uint32_t>{42, 43, 42}));
}

}  // namespace
}  // namespace kelp::paint
