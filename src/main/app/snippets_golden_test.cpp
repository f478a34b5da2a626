// The Snippets page drawn through the whole road (view, commit, layout, paint
// pass, renderer on the software Vulkan device with validation on) in its
// empty state, with the editor open on an edited snippet, and asking to
// confirm a deletion, at device scale 1 and 2, compared with their golden
// images.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "main/app/app_windows.h"
#include "main_window/views.h"
#include "talvo_build_paths.h"

namespace talvo::main {
namespace {

using main_window::HeldLink;
using main_window::MainWindow;

// Draws one frame of the runtime's window offscreen and reads it back as RGBA bytes. The order
// matters: attach the renderer, run the frames, size the target from what the road prepared, then
// render, copy, submit and read.
kelp::pixels::RgbaImage draw_snippets_frame(kelp::runtime::Runtime& rt, float scale) {
  const kelp::gpu::GpuContext& ctx = kelp::gpu::testing::context();
  // The cast is to a reference, so a runtime with another paint service throws std::bad_cast here
  // instead of going on to compare a wrong image.
  auto& road = dynamic_cast<kelp::runtime::paint::PaintRoad&>(*rt.services.paint);
  kelp::render::Renderer renderer(ctx, kelp::gpu::vk::TextureFormat::Rgba8UnormSrgb);
  // The atlas belongs to the runtime's text context and is only pointed to, so the runtime must
  // outlive the drawing.
  kelp::render::FrameResources resources{.atlas = &rt.text_cx->atlas};
  road.attach(renderer, resources);
  rt.frame(0.0, 0.0);
  rt.frame(2.0, 2.0);  // entering motion has settled
  const kelp::runtime::paint::TargetSize size = road.prepared_size();
  // At scale 2 the target must be twice kMainWidth wide. Only the width is checked here; the
  // height is taken as the road gives it.
  EXPECT_EQ(size.width, static_cast<std::uint32_t>(main_window::kMainWidth * scale));
  const kelp::gpu::OffscreenTarget target =
      renderer.offscreen_target(size.width, size.height, kelp::gpu::vk::TextureFormat::Rgba8UnormSrgb);
  kelp::gpu::vk::CommandEncoder encoder(ctx.device, "frame");
  // Whatever the page leaves unpainted stays mid-grey in the image.
  renderer.render(encoder, target.view, kelp::gpu::vk::LoadClear{{0.5, 0.5, 0.5, 1}});
  // The copy is recorded into the same encoder after the drawing and before submit, which takes
  // the encoder away; the pixels can be read only after that.
  target.encode_copy(encoder);
  EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  return {.width = size.width, .height = size.height, .pixels = target.read_pixels(ctx)};
}

constexpr const char* kSignOff = "5b0c8a3e-2f7d-4c61-9e0a-8d3b1c2f4e5a";
constexpr const char* kPhone = "7c1d9b4f-3a8e-4d72-8f1b-9e4c2d3a5f6b";

// A signed-in account whose snippets were fetched from the service.
std::shared_ptr<HeldLink> snippets_link(bool with_snippets) {
  auto link = std::make_shared<HeldLink>();
  link->facts.auth = main_window::Auth::SignedIn;
  link->facts.client_ready = true;
  link->records.revision = 1;
  link->records.loading = false;
  link->records.scope = "acct";
  link->records.theme = 0;
  link->records.setup_status = "complete";
  link->records.progress.status = history::SetupStatus::complete;
  link->records.snippet_service = true;
  link->records.snippets_connected = true;
  link->records.snippets_fetched = true;
  // The key must equal records.scope above. Indexing creates the entry even without snippets, so
  // the empty case has a fetched but empty list.
  auto& cache = link->records.saved.snippet_cache["acct"];
  if (with_snippets) {
    cache.snippets = {{kSignOff, "sign off", "Best,\nMira"},
                      {kPhone, "my phone", "555 0100"},
                      {"9e2f0c5a-4b9f-4e83-a02c-0f5d3e4b6a7c", "office address", "4 Quay Road, Leith"}};
  }
  return link;
}

struct SnippetsCase {
  // Also names the golden image, so it must be unique.
  const char* name;
  float scale;
  bool with_snippets;
  // May be empty, which leaves the page as it first opens.
  std::function<void(MainWindow&)> state;
};

TEST(SnippetsGolden, EmptyEditingAndConfirmingADeletion) {
  const auto editing = [](MainWindow& w) {
    // Differs from the stored "Best,\nMira", so the editor holds an unsaved edit.
    w.snippets.text_edit = kelp::el::EditState::from_text("Best wishes,\nMira");
    w.snippets.list_active = true;
  };
  const auto confirming = [](MainWindow& w) {
    // Opens the second of the three snippets by its id, so this state needs with_snippets.
    w.snippets.open(kPhone);
    w.snippets.confirm_delete = true;
  };
  const SnippetsCase cases[] = {
      {"snippets_empty_light_1x", 1, false, nullptr},
      {"snippets_empty_light_2x", 2, false, nullptr},
      {"snippets_editor_light_1x", 1, true, editing},
      {"snippets_editor_light_2x", 2, true, editing},
      {"snippets_delete_light_1x", 1, true, confirming},
      {"snippets_delete_light_2x", 2, true, confirming},
  };
  for (const SnippetsCase& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow state(snippets_link(c.with_snippets));
    state.page = main_window::kPageSnippets;
    // Calling an empty std::function would throw. The state is changed before the runtime takes it
    // over by move.
    if (c.state) c.state(state);
    auto rt = main_window_runtime(std::move(state), false, main_window::kMainWidth, main_window::kMainHeight, c.scale);
    kelp::pixels::testing::expect_golden(draw_snippets_frame(*rt, c.scale),
                                         std::string(TALVO_SOURCE_DIR) + "/src/main/app/goldens", c.name,
                                         std::string(TALVO_BINARY_DIR) + "/talvo-goldens");
  }
}

}  // namespace
}  // namespace talvo::main
