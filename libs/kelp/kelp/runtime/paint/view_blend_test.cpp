// The colour blending of the renderer a window draws with reaches the builders
// of its view: while the view is built the thread's blend flag is the window's
// (set: translucent colours are used as given; clear: the window blends in
// linear light), and the value the thread had is back afterwards, also when the
// view throws.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/color.h"
#include "kelp/el/el.h"
#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::paint {
namespace {

std::optional<bool> seen_blend;
bool view_throws = false;

el::El blend_view(el::StateRef) {
  seen_blend = el::color::srgb_blend_flag();
  if (view_throws) throw std::runtime_error("view failed");
  return el::El::column().key("app").size(320, 200).background({1, 1, 1, 1});
}

// Puts the thread's flag back as every thread starts it, whatever a case left.
struct ThreadFlag {
  ~ThreadFlag() { el::color::srgb_blend_flag() = true; }
};

TEST(ViewBlend, TheViewIsBuiltForTheBlendingOfItsWindowsRenderer) {
  const struct {
    const char* name;
    gpu::vk::TextureFormat format;
    bool srgb_blend;  // what the view sees
  } cases[] = {
      {"an sRGB target blends in linear light", gpu::vk::TextureFormat::Rgba8UnormSrgb, false},
      {"a plain target blends encoded values", gpu::vk::TextureFormat::Rgba8Unorm, true},
  };
  const gpu::GpuContext& ctx = gpu::testing::context();
  const ThreadFlag restore;
  for (const auto& c : cases) {
    for (const bool throws : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (throws ? ", the view throws" : ""));
      testing::Window w(blend_view);
      render::Renderer renderer(ctx, c.format);
      render::FrameResources resources{.atlas = &w.rt.text_cx->atlas};
      w.road.attach(renderer, resources);
      // The thread holds the other value before the commit.
      el::color::srgb_blend_flag() = !c.srgb_blend;
      seen_blend.reset();
      view_throws = throws;
      if (throws) {
        EXPECT_THROW(w.rt.frame(0.1, 0.1), std::runtime_error);
      } else {
        w.frame(0.1);
      }
      view_throws = false;
      EXPECT_EQ(seen_blend, std::optional(c.srgb_blend));
      EXPECT_EQ(el::color::srgb_blend_flag(), !c.srgb_blend) << "the thread's own value is back";
      w.road.detach();
    }
  }
}


struct Rows {
  mutable int views = 0;  // runs of the view function
  mutable std::optional<bool> row_blend;  // what the last row builder saw
};

// A following stack of 400 rows in a plain viewport: a scroll may rebuild only its rows.
el::El rows_view(const Rows& r) {
  ++r.views;
  el::El list = el::El::column()
                    .key("list")
                    .virtual_rows([](const Rows&, std::uint64_t i) { return "r" + std::to_string(i); },
                                  [](const Rows& r, std::uint64_t) {
                                    r.row_blend = el::color::srgb_blend_flag();
                                    return el::El::column().height(20);
                                  },
                                  400, 20)
                    .growth({})
                    .follow(el::FollowSpec{});
  return el::El::column().key("app").child(
      el::El::column().key("vp").scroll(el::ScrollKind::Plain).height(100).child(std::move(list)));
}

// Rows that scroll into view are built for the window's blending too; once the
// window draws with a renderer that blends otherwise, a scroll builds the whole
// view again instead of only the rows.
TEST(ViewBlend, RowsBuiltByAScrollSeeTheBlendingAndANewBlendingBuildsTheWholeView) {
  const gpu::GpuContext& ctx = gpu::testing::context();
  const ThreadFlag restore;
  runtime::Services services = window_services();
  PaintRoad& road = dynamic_cast<PaintRoad&>(*services.paint);
  auto& driver = dynamic_cast<commit_driver::Driver&>(*services.commit);
  runtime::Runtime rt({}, [](el::StateRef s) { return rows_view(s.as<Rows>()); }, runtime::app_state(Rows{}), true,
                      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"),
                      320.0f, 480.0f, 1.0f, std::move(services));
  render::Renderer linear(ctx, gpu::vk::TextureFormat::Rgba8UnormSrgb);
  render::Renderer encoded(ctx, gpu::vk::TextureFormat::Rgba8Unorm);
  render::FrameResources resources{.atlas = &rt.text_cx->atlas};
  const Rows& rows = rt.state->ref().as<Rows>();
  const auto scroll_to = [&](double y) {
    for (const commit::FlatNode& n : rt.nodes) {
      if (n.key == "vp") driver.state.scroll_states.at(n.id).y.offset = y;
    }
    driver.partial_ok = true;
    runtime::Tx tx;
    rt.services.commit->commit(rt, tx);
  };
  const struct {
    const char* name;
    render::Renderer* renderer;
    commit::Road road;
    bool blend;
  } steps[] = {
      {"rows scrolled into view", &linear, commit::Road::Remount, false},
      {"a renderer that blends encoded values", &encoded, commit::Road::Full, true},
      {"rows scrolled into view again", &encoded, commit::Road::Remount, true},
  };
  road.attach(linear, resources);
  {
    runtime::Tx tx;
    rt.services.commit->commit(rt, tx);
  }
  double offset = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    road.attach(*s.renderer, resources);
    const int views = rows.views;
    rows.row_blend.reset();
    scroll_to(offset += 2000);
    EXPECT_EQ(driver.last_road, s.road);
    EXPECT_EQ(rows.views > views, s.road == commit::Road::Full);
    EXPECT_EQ(rows.row_blend, std::optional(s.blend));
  }
  road.detach();
}

}  // namespace
}  // namespace kelp::runtime::paint
