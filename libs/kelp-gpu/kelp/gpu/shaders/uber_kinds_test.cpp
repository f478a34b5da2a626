// Every instance kind drawn by the uber pipeline on lavapipe (validation on) and read
// back: premultiplied output, coverage and the clip.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kelp/gpu/shaders/testing/uber_draw.h"
#include "kelp/draw/instance.h"

namespace kelp::gpu::shaders {
namespace {

using draw::Instance;
using draw::Vec4;
using testing::draw;
using testing::Pixels;
using testing::UberScene;

// One step of an 8-bit channel, the rounding an 8-bit target can add to an exact value.
constexpr float kByte = 1.0f / 255.0f;

// The kind travels as a float in params.y, so a test that replaces params as a whole has to repeat
// it there. The rect is x, y, width, height, the fill is premultiplied, and the clip cuts nothing
// until a test sets one.
Instance make(float kind, Vec4 rect, Vec4 fill) {
  Instance in;
  in.rect = rect;
  in.fill = fill;
  in.params = {0, kind, 0, 1};
  in.clip = draw::CLIP_UNBOUNDED;
  return in;
}

// A tolerance of zero asks for the exact value, used where nothing may have been drawn.
void expect_pixel(const Pixels& px, std::uint32_t x, std::uint32_t y, std::array<float, 4> want, float tolerance,
                  const char* what) {
  const auto& got = px.at(x, y);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[i], want[i], tolerance) << what << " at (" << x << ", " << y << ") channel " << i;
  }
}

TEST(UberKinds, RectFillEdgeAndBorder) {
  UberScene scene{.width = 40, .height = 30};
  // The right edge lies at 10 + 10.5 = 20.5, so column 20 is half covered and its alpha is 0.5 *
  // 0.5 = 0.25.
  scene.instances.push_back(make(0, {10, 10, 10.5f, 10}, {0.5f, 0, 0, 0.5f}));
  // The fill is clear and the border two pixels wide, so x from 24 to 26 is blue on the left side
  // and the middle stays empty.
  Instance ring = make(0, {24, 4, 12, 12}, {0, 0, 0, 0});
  ring.border = {0, 0, 1, 1};
  ring.params.x = 2;
  scene.instances.push_back(ring);
  const Pixels px = draw(scene);
  expect_pixel(px, 12, 15, {0.5f, 0, 0, 0.5f}, kByte, "interior, premultiplied");
  expect_pixel(px, 9, 15, {0, 0, 0, 0}, 0, "left of the rect");
  expect_pixel(px, 20, 15, {0.25f, 0, 0, 0.25f}, kByte, "half-covered column");
  expect_pixel(px, 25, 10, {0, 0, 1, 1}, kByte, "ring");
  expect_pixel(px, 30, 10, {0, 0, 0, 0}, kByte, "inside the ring");
}

TEST(UberKinds, ShadowInteriorIsTheFourRowConstant) {
  // A float target, because 8 bits would round the interior's 0.99863125 up to 255 and hide it.
  UberScene scene{.width = 100, .height = 100, .format = vk::TextureFormat::Rgba32Float};
  // Starting at 20.5 puts the pixel centres of row 20 exactly on the top side. The middle is some
  // 30 pixels, or 15 sigma, from the sides, far out of the blur's reach.
  Instance shadow = make(1, {20, 20.5f, 60, 60}, {0, 0, 0, 1});
  shadow.params.z = 2;  // sigma
  scene.instances.push_back(shadow);
  const Pixels px = draw(scene);
  EXPECT_FLOAT_EQ(px.at(50, 50)[3], 0.99863125f);
  // On a straight side (pixel centre 20.5) the blur covers half.
  EXPECT_NEAR(px.at(50, 20)[3], 0.5f, 0.01f);
  // Rows 17 and 19 have centres 3 and 1 pixels outside the side, so the shadow must grow towards
  // it. Row 12 is 8 pixels out, four sigma.
  EXPECT_LT(px.at(50, 17)[3], px.at(50, 19)[3]);
  EXPECT_NEAR(px.at(50, 12)[3], 0.0f, 1e-3f);  // beyond three sigma
}

TEST(UberKinds, GlyphCoverageFromTheAtlasTexels) {
  UberScene scene{.width = 16, .height = 16};
  scene.atlas.assign(2048 * 2048, 0);
  const std::array<std::uint8_t, 4> row = {0, 64, 128, 255};
  for (int y = 0; y < 2; ++y) {
    // The four coverage bytes repeat on atlas rows 200 and 201 from column 100, so the first one
    // is at 200 * 2048 + 100 = 409700.
    for (int x = 0; x < 4; ++x) scene.atlas[(200 + y) * 2048 + 100 + x] = row[x];
  }
  // Whole-pixel origin and the same size as the texel block, so each pixel centre falls on one
  // texel centre and nothing is blended between neighbours.
  Instance glyph = make(2, {5, 5, 4, 2}, {1, 1, 1, 1});
  glyph.uv = {100, 200, 0, 0};
  scene.instances.push_back(glyph);
  Instance squared = glyph;
  squared.rect.y = 10;
  // Coverage is raised to this power: 128 / 255 = 0.502 becomes 0.252. The default of 1 leaves it
  // as it is.
  squared.params.w = 2;  // contrast exponent
  squared.fill = {0, 1, 0, 1};
  scene.instances.push_back(squared);
  const Pixels px = draw(scene);
  for (std::uint32_t x = 0; x < 4; ++x) {
    const float c = row[x] / 255.0f;
    expect_pixel(px, 5 + x, 5, {c, c, c, c}, kByte, "exact texel");
    expect_pixel(px, 5 + x, 10, {0, c * c, 0, c * c}, kByte, "coverage squared");
  }
}

TEST(UberKinds, VerticalGradientRunsTopToBottom) {
  UberScene scene{.width = 10, .height = 100};
  Instance g = make(4, {0, 0, 10, 100}, {1, 0, 0, 1});
  g.uv = {0, 0, 1, 1};  // bottom colour
  scene.instances.push_back(g);
  const Pixels px = draw(scene);
  // The colour is taken at pixel centres, so the ends are not quite pure: row 0 has t = 0.005 and
  // row 99 has 0.995. Row 49 has t = 0.495, which gives red 0.505 and blue 0.495.
  for (std::uint32_t y : {0u, 49u, 99u}) {
    const float t = (y + 0.5f) / 100.0f;
    expect_pixel(px, 5, y, {1 - t, 0, t, 1}, 1.5f * kByte, "gradient");
  }
}

TEST(UberKinds, GradientStopsPartitionWithoutOverlap) {
  UberScene scene{.width = 100, .height = 4};
  // Two linear segments along x sharing t = 0.5: the first's upper boundary is open.
  Instance a = make(11, {0, 0, 100, 4}, {0, 0, 0.5f, 0.5f});
  // The end colour equals the start colour, so the segment is one flat blue at half alpha and any
  // overlap with the red one shows in the alpha.
  a.border = {0, 0, 0.5f, 0.5f};
  // The segment runs from params.x to params.w, and adding 2 to a boundary marks it open: 2.5 is
  // an open boundary at 0.5.
  a.params = {0, 11, 0, 0.5f + 2.0f};
  // The rise of t per pixel along x and y, so 100 pixels take t from 0 to 1 and the segments meet
  // at x = 50.
  a.uv = {0.01f, 0, 0, 0};
  Instance b = a;
  b.fill = {0.5f, 0, 0, 0.5f};
  b.border = {0.5f, 0, 0, 0.5f};
  b.params = {0.5f + 2.0f, 11, 0, 1};  // its lower boundary is open too
  scene.instances = {a, b};
  const Pixels px = draw(scene);
  // Two half-transparent layers on one pixel would give 0.5 + 0.5 * 0.5 = 0.75, and a gap between
  // them would fall below 0.5.
  for (std::uint32_t x = 0; x < 100; ++x) EXPECT_NEAR(px.at(x, 2)[3], 0.5f, kByte) << x;  // never 0.75
  EXPECT_NEAR(px.at(10, 2)[2], 0.5f, kByte);
  EXPECT_NEAR(px.at(90, 2)[0], 0.5f, kByte);
}

TEST(UberKinds, ImageTexelsArePremultipliedAndReencoded) {
  for (const auto format : {vk::TextureFormat::Rgba8Unorm, vk::TextureFormat::Rgba8UnormSrgb}) {
    UberScene scene{.width = 8, .height = 8, .format = format};
    scene.image_width = 2;
    scene.image_height = 1;
    scene.image = {200, 100, 50, 255, 200, 100, 50, 128};
    // Two texels on two pixels at the same scale, so pixel (2, 2) shows the opaque one and (3, 2)
    // the translucent one.
    Instance image = make(7, {2, 2, 2, 1}, {0, 0, 0, 1});
    image.uv = {0, 0, 2, 1};
    scene.instances.push_back(image);
    const Pixels px = draw(scene);
    // Either way the stored bytes are the encoded texel (the sRGB target encodes on write).
    expect_pixel(px, 2, 2, {200 * kByte, 100 * kByte, 50 * kByte, 1}, 1.5f * kByte, "opaque texel");
    // The encoded colour times alpha is what this target stores. An sRGB target encodes after the
    // multiplication, and encoding a product is not the product of the encoded colour and alpha.
    if (format == vk::TextureFormat::Rgba8Unorm) {
      const float a = 128 * kByte;
      expect_pixel(px, 3, 2, {200 * kByte * a, 100 * kByte * a, 50 * kByte * a, a}, 1.5f * kByte, "translucent");
    }
  }
}

TEST(UberKinds, StrokeCoverage) {
  UberScene scene{.width = 32, .height = 20};
  // The rect only bounds the area shaded; the line's two end points are in radii.
  Instance s = make(5, {0, 0, 32, 20}, {1, 1, 1, 1});
  s.radii = {4, 10.5f, 28, 10.5f};  // a horizontal segment along y = 10.5
  // Covers y from 9.5 to 11.5, so row 10 is full, row 9 has its centre on the edge and gets half,
  // and row 8 is a whole pixel outside.
  s.params.x = 1;             // half width
  Instance thin = s;
  thin.radii = {4, 16.5f, 28, 16.5f};
  // A width of 2 * 0.2 = 0.4 is less than a pixel. Such a line is drawn one pixel wide with its
  // coverage scaled to 0.4, so it fades instead of breaking up.
  thin.params.x = 0.2f;
  scene.instances = {s, thin};
  const Pixels px = draw(scene);
  EXPECT_NEAR(px.at(15, 10)[3], 1.0f, kByte);  // centre on the line
  EXPECT_NEAR(px.at(15, 9)[3], 0.5f, kByte);   // centre 9.5: on the edge
  EXPECT_NEAR(px.at(15, 8)[3], 0.0f, kByte);
  EXPECT_NEAR(px.at(15, 16)[3], 0.4f, kByte);  // half width 0.2: a pixel wide at 0.4
  EXPECT_NEAR(px.at(2, 9)[3], 0.0f, kByte);    // butt cap
}

TEST(UberKinds, TrianglesSharingAnEdgeCoverItOnce) {
  UberScene scene{.width = 24, .height = 24};
  const Vec4 colour{0, 0.5f, 0, 0.5f};
  Instance t1 = make(6, {2, 2, 20, 20}, colour);
  // The corners a and b are in radii and c is in uv.xy: (2, 2), (22, 2) and (22, 22).
  t1.radii = {2, 2, 22, 2};
  t1.uv = {22, 22, 0, 0};
  t1.params.x = 3;  // a-b and b-c are outline edges, c-a the shared diagonal
  Instance t2 = make(6, {2, 2, 20, 20}, colour);
  t2.radii = {22, 22, 2, 22};
  t2.uv = {2, 2, 0, 0};
  t2.params.x = 3;
  scene.instances = {t1, t2};
  const Pixels px = draw(scene);
  // Diagonal pixels have their centres exactly on the shared edge. Full cover by both triangles
  // would give alpha 0.75, and half cover by each would give 0.25 + 0.25 * 0.75 = 0.4375, a
  // visible seam.
  for (std::uint32_t i = 3; i < 21; ++i) {
    EXPECT_NEAR(px.at(i, i)[3], 0.5f, kByte) << "diagonal pixel " << i;
    EXPECT_NEAR(px.at(i, 23 - i)[3], 0.5f, kByte) << "anti-diagonal pixel " << i;
  }
}

TEST(UberKinds, ClipRadiiRoundTheClip) {
  UberScene scene{.width = 40, .height = 40};
  Instance r = make(0, {0, 0, 40, 40}, {1, 1, 1, 1});
  // The clip is left, top, right, bottom and equals the rect, so only the rounding can take pixels
  // away.
  r.clip = {0, 0, 40, 40};
  r.fade.w = draw::pack_clip_radii(r.clip, {10, 10, 10, 10});  // one f32 radius for all corners
  scene.instances = {r};
  Pixels px = draw(scene);
  EXPECT_EQ(px.at(0, 0)[3], 0.0f);
  EXPECT_EQ(px.at(2, 2)[3], 0.0f);    // 10.6 from the corner's centre
  // The corner's circle is centred on (10, 10). Both tested pixels are over half a pixel from its
  // edge, on either side, so the values can be compared exactly.
  EXPECT_EQ(px.at(3, 3)[3], 1.0f);    // 9.2 from it
  EXPECT_EQ(px.at(39, 39)[3], 0.0f);
  EXPECT_EQ(px.at(20, 0)[3], 1.0f);
  // Packed corners: 10 px top-left only (count 20 of 0.5 px).
  r.fade.w = draw::pack_clip_radii(r.clip, {10, 0, 0, 0});
  EXPECT_EQ(r.fade.w, 0x60000000u | 20u);
  scene.instances = {r};
  px = draw(scene);
  EXPECT_EQ(px.at(2, 2)[3], 0.0f);
  // The mirror image of (2, 2), which stays whole because just the top-left corner is rounded now.
  EXPECT_EQ(px.at(37, 37)[3], 1.0f);
  EXPECT_EQ(px.at(39, 0)[3], 1.0f);
}

TEST(UberKinds, SoftClipEdges) {
  UberScene scene{.width = 40, .height = 4};
  Instance r = make(0, {0, 0, 40, 4}, {1, 1, 1, 1});
  // Top and bottom lie well outside the four rows, so only the left and right edges can fade what
  // is drawn.
  const Vec4 clip{0, -10, 40, 10};
  r.clip = clip;
  r.fade = draw::pack_clip_fade({-8, 0, 8, 0}, clip, clip);  // linear on the left, smooth on the right
  scene.instances = {r};
  const Pixels px = draw(scene);
  // The centre of pixel 3 is 3.5 into a fade 8 wide: 0.4375.
  EXPECT_NEAR(px.at(3, 1)[3], 3.5f / 8.0f, kByte);
  const float x = 3.5f / 8.0f;
  // Pixel 36 is as far from the right edge, but the positive width selects the smooth curve, which
  // turns 0.4375 into about 0.407.
  EXPECT_NEAR(px.at(36, 1)[3], x * x * (3 - 2 * x), kByte);
  EXPECT_NEAR(px.at(20, 1)[3], 1.0f, kByte);
}

TEST(UberKinds, InsetShadowDarkensWhatTheOffsetUncovers) {
  UberScene scene{.width = 40, .height = 40};
  Instance s = make(3, {0, 0, 40, 40}, {0, 0, 0, 1});
  // The unshadowed opening moves by (5, 5), so the strip left of x = 5 turns dark while the middle
  // stays clear.
  s.uv = {5, 5, 0, 0};  // offset; hard edge (blur below 0.3)
  scene.instances = {s};
  const Pixels px = draw(scene);
  EXPECT_NEAR(px.at(2, 20)[3], 1.0f, kByte);
  EXPECT_NEAR(px.at(20, 20)[3], 0.0f, kByte);
}

TEST(UberKinds, DashedRingAlternates) {
  UberScene scene{.width = 64, .height = 64};
  Instance d = make(10, {0, 0, 64, 64}, {1, 1, 1, 1});
  d.border = {1, 1, 1, 1};
  d.params.x = 2;
  d.uv = {8, 8, 0, 0};  // dash, gap, phase
  scene.instances = {d};
  const Pixels px = draw(scene);
  // Pixels 4 to 59 of the top side span three and a half periods of 16, about 28 on and 28 off.
  // Partly covered ones count as neither, and the limit of 15 leaves room for them and for where
  // the dashes fall.
  int on = 0, off = 0;
  for (std::uint32_t x = 4; x < 60; ++x) {
    const float a = px.at(x, 0)[3];
    on += a > 0.9f;
    off += a < 0.1f;
  }
  EXPECT_GT(on, 15);
  EXPECT_GT(off, 15);
  EXPECT_NEAR(px.at(32, 32)[3], 0.0f, kByte);  // the ring only
}

TEST(UberKinds, SrgbTargetEncodesOnWrite) {
  UberScene scene{.width = 4, .height = 4, .format = vk::TextureFormat::Rgba8UnormSrgb};
  // Linear 0.5 encodes to about 0.735, stored as 188. Alpha is not encoded, and the read-back
  // leaves the encoded bytes as they are.
  scene.instances = {make(0, {0, 0, 4, 4}, {0.5f, 0.5f, 0.5f, 1})};
  const Pixels px = draw(scene);
  expect_pixel(px, 1, 1, {188 * kByte, 188 * kByte, 188 * kByte, 1}, kByte, "linear 0.5 stored encoded");
}

TEST(UberKinds, LayerCompositeTakesOpacityAndDiscardsOutside) {
  UberScene scene{.width = 8, .height = 8};
  scene.image_width = 2;
  scene.image_height = 1;
  scene.image = {255, 255, 255, 255, 0, 0, 0, 0};  // bound where a layer's texture goes
  // The fill's alpha is the opacity: a white texel at 0.5 comes out as 0.5 in all four channels,
  // since the output is premultiplied.
  Instance layer = make(8, {4, 4, 2, 1}, {0, 0, 0, 0.5f});
  scene.instances = {layer};
  Pixels px = draw(scene);
  expect_pixel(px, 4, 4, {0.5f, 0.5f, 0.5f, 0.5f}, kByte, "texel times the scope's opacity");
  expect_pixel(px, 5, 4, {0, 0, 0, 0}, kByte, "clear texel");
  expect_pixel(px, 3, 4, {0, 0, 0, 0}, 0, "outside the layer");
  // The hole's centre is exactly the centre of pixel (4, 4), where the distance is 0 and the layer
  // is cut away completely.
  layer.radii = {4.5f, 4.5f, 0, 1};  // a hole: clear at the centre, whole a pixel out
  scene.instances = {layer};
  px = draw(scene);
  EXPECT_NEAR(px.at(4, 4)[3], 0.0f, kByte);
}

TEST(UberKinds, EffectSlotsAndBackdropRecordsDrawNothing) {
  UberScene scene{.width = 16, .height = 16};
  // The fill is opaque white over the full target, so anything drawn would show. The last kind,
  // 7.75, lies between image and layer and must be taken for neither.
  scene.instances = {make(12, {0, 0, 16, 16}, {1, 1, 1, 1}), make(13, {0, 0, 16, 16}, {1, 1, 1, 1}),
                     make(7.75f, {0, 0, 16, 16}, {1, 1, 1, 1})};
  const Pixels px = draw(scene);
  for (const auto& v : px.values) EXPECT_EQ(v[3], 0.0f);
}

// A pipeline made for one kind leaves the other kinds' code out and nothing else: every
// kind, in each of its shading paths, draws through its own pipeline exactly the pixels
// the every-kind pipeline draws, values that are not a whole kind included.
TEST(UberKinds, EachKindsOwnPipelineDrawsTheEveryKindPipelinesPixels) {
  std::vector<Instance> all;
  // Starts from the defaults of make and lets the callback change them. The fill is translucent,
  // so where shapes overlap the result depends on their order as well.
  const auto add = [&](float kind, Vec4 rect, auto&& set) {
    Instance in = make(kind, rect, {0.6f, 0.3f, 0.2f, 0.8f});
    set(in);
    all.push_back(in);
  };
  const auto as_is = [](Instance&) {};
  add(0, {3.25f, 2.5f, 20, 11}, as_is);
  add(0, {26, 2, 20, 12}, [](Instance& in) {  // rounded, bordered, soft, clipped with fades and radii
    in.radii = {4, 0, 6, -5};
    in.border = {0, 0.4f, 0.4f, 0.5f};
    in.params = {2, 0, 1.5f, 0.7f};
    // Lies inside the rect, which spans (26, 2) to (46, 14), so each of the four clip edges cuts
    // something off.
    in.clip = {27, 3, 44, 13};
    // Assigns the whole fade, so the radii have to be packed into fade.w after it or they would be
    // lost.
    in.fade = draw::pack_clip_fade({-2, 3, 0, 1}, in.clip, in.clip);
    in.fade.w = draw::pack_clip_radii(in.clip, {3, 0, 2, 0});
  });
  add(0, {48, 2, 14, 12}, [](Instance& in) {  // per-side border widths
    in.border = {0.1f, 0.2f, 0.6f, 0.7f};
    in.params = {1, 0, 0, 1};
    in.uv = {1, 3, 2, 0.5f};
    in.radii = {5, 5, 0, 2};
  });
  add(1, {4, 20, 18, 10}, [](Instance& in) {
    in.params.z = 2.5f;
    in.radii = {4, 4, 4, 4};
  });
  add(1, {30, 20, 20, 12}, [](Instance& in) {  // a band of a big shadow
    in.params.z = 1.5f;
    in.uv = {2, 1, -15, 9};
  });
  add(1, {4, 36, 16, 10}, [](Instance& in) {  // with a cut-out
    in.params.z = 1;
    in.uv = {2, 2, 10, 6};
    in.radii = {2, 2, 2, 3};
  });
  // This inset shadow has a hard edge with blur 0; the next has blur 1.5, above the 0.3 where the
  // soft path begins.
  add(3, {24, 36, 16, 12}, [](Instance& in) {
    in.params = {1, 3, 0, 1};
    in.uv = {2, 3, 0, 0};
    in.radii = {3, 3, 3, 3};
  });
  add(3, {44, 36, 16, 12}, [](Instance& in) {
    in.params = {0.5f, 3, 1.5f, 1};
    in.uv = {-1, 2, 0, 0};
  });
  add(2, {4, 52, 4, 2}, [](Instance& in) { in.uv = {100, 200, 0, 0}; });
  // Stretches 4 by 2 texels over 6 by 3 pixels, so pixels fall between texels, unlike the glyph
  // before it.
  add(2, {12, 52, 6, 3}, [](Instance& in) { in.uv = {100, 200, 4, 2}; });
  add(2, {22, 52, 4, 2}, [](Instance& in) {  // turned
    in.params = {0.4f, 2, 0, 1.5f};
    in.uv = {100, 200, 0, 0};
  });
  add(4, {30, 52, 12, 10}, [](Instance& in) { in.uv = {0, 0, 0.5f, 0.5f}; });
  add(4, {46, 52, 14, 10}, [](Instance& in) {
    in.uv = {0, 0.5f, 0, 0.5f};
    in.border = {0.2f, 0.2f, 0.2f, 0.4f};
    in.params = {1.5f, 4, 0, 0.9f};
    in.radii = {3, 3, 3, 3};
  });
  add(11, {4, 66, 20, 8}, [](Instance& in) {
    in.border = {0, 0.5f, 0, 0.5f};
    in.params = {0.2f, 11, 0, 0.7f + 2};
    in.uv = {0.05f, 0.01f, 0, 0};
  });
  add(11, {28, 66, 16, 10}, [](Instance& in) {  // radial
    in.border = {0, 0, 0.5f, 0.5f};
    // The upper boundary is closed at 0.9 and the lower one open at 0.1, the reverse of the linear
    // segment before it.
    in.params = {2.1f, 11, 0, 0.9f};
    in.uv = {8, 5, 7, 4};
  });
  add(5, {0, 0, 64, 96}, [](Instance& in) {
    in.radii = {48, 68, 60, 74.5f};
    in.params = {1.3f, 5, 1, 1};
  });
  // The rect covers most of the target and so lies over many other shapes, which must show through
  // unchanged away from the line. A half width of 0.3 takes the path for lines thinner than a
  // pixel.
  add(5, {0, 0, 64, 96}, [](Instance& in) {
    in.radii = {46, 78, 62, 80};
    in.params = {0.3f, 5, 0, 1};
  });
  add(6, {2, 78, 20, 16}, [](Instance& in) {
    in.radii = {2.5f, 78, 21, 80.5f};
    in.uv = {9, 93.5f, 0, 0};
    // 5 is 1 + 4, so a-b and c-a are outline edges, and b-c is shared with the next triangle,
    // which has it as its a-b.
    in.params = {5, 6, 0, 1};
  });
  add(6, {2, 78, 20, 16}, [](Instance& in) {
    in.radii = {21, 80.5f, 9, 93.5f};
    in.uv = {22, 94, 0, 0};
    in.params = {2, 6, 0, 1};
  });
  add(7, {26, 80, 6, 3}, [](Instance& in) {
    in.uv = {0, 0, 2, 1};
    in.params = {0, 7, 1, 0};
  });
  // Stretched unevenly, 1.5 times across and 5 times down.
  add(7, {34, 80, 3, 5}, [](Instance& in) { in.uv = {0, 0, 2, 1}; });
  add(8, {40, 80, 2, 1}, as_is);
  add(8, {44, 80, 6, 4}, [](Instance& in) {  // scaled, dissolve-clamped, with a hole
    in.uv = {0, 0, 2, 1};
    in.params.x = 1;
    // The hole is centred on the layer's middle, (47, 82), clear up to 0.5 and whole from 1.5
    // pixels out.
    in.radii = {47, 82, 0.5f, 1.5f};
  });
  add(8, {52, 80, 4, 2}, [](Instance& in) { in.border = {0, 0.3f, 54, 81}; });  // turned
  add(10, {2, 98, 40, 20}, [](Instance& in) {
    in.border = {0.1f, 0.1f, 0.9f, 1};
    in.params = {2, 10, 0.5f, 1};
    in.uv = {5, 3, 1, 0};
    in.radii = {6, 2, 0, 8};
  });
  // Kinds 9, 12 and 13 draw nothing and share one place, so a pipeline that did draw one of them
  // would differ there.
  add(9, {44, 98, 10, 10}, as_is);
  add(12, {44, 98, 10, 10}, as_is);
  add(13, {44, 98, 10, 10}, as_is);
  add(0.25f, {46, 100, 8, 6}, as_is);  // not a whole kind: read as a rect by the every-kind pipeline
  add(7.75f, {46, 108, 8, 6}, as_is);
  // The float target shows differences that 8 bits would round away; the 8-bit one checks the
  // values as usually stored.
  for (const auto format : {vk::TextureFormat::Rgba32Float, vk::TextureFormat::Rgba8Unorm}) {
    UberScene scene{.width = 64, .height = 120, .format = format, .instances = all};
    scene.atlas.assign(2048 * 2048, 0);
    // Fills an 8 by 6 block from column 100, row 200 with varied coverage, such as 7 * 37 % 256 =
    // 3, so that reading a wrong texel changes the picture.
    for (int i = 0; i < 8 * 6; ++i) scene.atlas[(200 + i / 8) * 2048 + 100 + i % 8] = static_cast<std::uint8_t>(i * 37 % 256);
    scene.image_width = 2;
    scene.image_height = 1;
    scene.image = {200, 100, 50, 255, 30, 220, 90, 128};
    const Pixels every_kind = draw(scene);
    scene.by_kind = true;
    const Pixels by_kind = draw(scene);
    int drawn = 0;
    for (std::uint32_t y = 0; y < scene.height; ++y) {
      for (std::uint32_t x = 0; x < scene.width; ++x) {
        // Exact equality of all four floats, with no tolerance: both ways must do the same
        // arithmetic.
        EXPECT_EQ(by_kind.at(x, y), every_kind.at(x, y)) << "at (" << x << ", " << y << ")";
        drawn += every_kind.at(x, y)[3] > 0;
      }
    }
    // Two empty pictures would be equal as well, so over 2000 of the 64 * 120 = 7680 pixels must
    // have been drawn on.
    EXPECT_GT(drawn, 2000);  // the scene draws
  }
}

}  // namespace
}  // namespace kelp::gpu::shaders
