// The Words page drawn through the whole road (view, commit, layout, paint
// pass, renderer on the software Vulkan device with validation on) in its
// states: signed out, an empty dictionary, the list with a selected row, the
// inline editor with unsaved text and the refused 201st word, a conflict
// being checked, the remove confirmation, the guard over unsaved text and the
// Spoken tab; at device scale 1 and 2, compared with their golden images.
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

// Draws the runtime's page into an offscreen target and returns the pixels read back. The renderer
// and the text atlas are attached to the paint road before the first frame runs, because the
// frames prepare the content that render then draws.
kelp::pixels::RgbaImage draw_words_frame(kelp::runtime::Runtime& rt, float scale) {
  const kelp::gpu::GpuContext& ctx = kelp::gpu::testing::context();
  // A cast to a reference throws std::bad_cast when the paint service is another type, so the test
  // fails here instead of going on with a null pointer.
  auto& road = dynamic_cast<kelp::runtime::paint::PaintRoad&>(*rt.services.paint);
  kelp::render::Renderer renderer(ctx, kelp::gpu::vk::TextureFormat::Rgba8UnormSrgb);
  kelp::render::FrameResources resources{.atlas = &rt.text_cx->atlas};
  road.attach(renderer, resources);
  rt.frame(0.0, 0.0);
  rt.frame(2.0, 2.0);  // entering motion has settled
  const kelp::runtime::paint::TargetSize size = road.prepared_size();
  // The prepared size is in device pixels: at scale 2 the width has to be twice kMainWidth.
  EXPECT_EQ(size.width, static_cast<std::uint32_t>(main_window::kMainWidth * scale));
  const kelp::gpu::OffscreenTarget target =
      renderer.offscreen_target(size.width, size.height, kelp::gpu::vk::TextureFormat::Rgba8UnormSrgb);
  kelp::gpu::vk::CommandEncoder encoder(ctx.device, "frame");
  // Pixels the page leaves unpainted keep this opaque grey, so a gap in the drawing shows in the
  // compared image.
  renderer.render(encoder, target.view, kelp::gpu::vk::LoadClear{{0.5, 0.5, 0.5, 1}});
  // The copy is encoded before the submit, which takes the encoder away; read_pixels below depends
  // on that copy having been submitted.
  target.encode_copy(encoder);
  EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  return {.width = size.width, .height = size.height, .pixels = target.read_pixels(ctx)};
}

// A signed-in account with its account-service link, or signed out.
std::shared_ptr<HeldLink> words_link(bool signed_in) {
  auto link = std::make_shared<HeldLink>();
  link->facts.auth = signed_in ? main_window::Auth::SignedIn : main_window::Auth::SignedOut;
  link->facts.client_ready = true;
  link->records.revision = 1;
  link->records.loading = false;
  link->records.theme = 0;
  link->records.setup_status = "complete";
  link->records.progress.status = history::SetupStatus::complete;
  // Scope and service identity stay at their defaults when signed out, so no account is named in
  // the records.
  if (signed_in) {
    link->records.scope = "acct";
    link->records.service_identity = "client/acct";
  }
  return link;
}

// Puts a list in the page as if it had been loaded. The states call this first, since their
// selection, edit or removal refers to words in it.
void load(MainWindow& w, std::vector<std::string> words) {
  w.words.words = std::move(words);
  w.words.revision = 3;
}

const std::vector<std::string> kWords{"Talvo", "Leith", "Mira Okafor", "kelp", "Quay Road"};

struct WordsCase {
  const char* name;
  float scale;
  bool signed_in;
  std::function<void(MainWindow&)> state;
};

TEST(WordsGolden, ThePagesStates) {
  const auto listed = [](MainWindow& w) {
    load(w, kWords);
    w.words.selected = "Mira Okafor";
    w.words.list_active = true;
  };
  const auto editing = [](MainWindow& w) {
    load(w, kWords);
    w.words.begin_edit("Leith");
    // Set after begin_edit, so the editor holds "Leith Walk" while the word being edited is still
    // "Leith": that difference is the unsaved text.
    w.words.edit_edit = kelp::el::EditState::from_text("Leith Walk");
    w.words.add_edit = kelp::el::EditState::from_text("one more");
    // The error is placed directly; the list has only five words, so the limit itself plays no
    // part in this drawing.
    w.words.change_error = main_window::FieldError{.place = main_window::ErrorPlace::AddInput,
                                                  .text = "Your dictionary can have at most 200 words or phrases."};
  };
  const auto conflict = [](MainWindow& w) {
    load(w, kWords);
    w.words.add_edit = kelp::el::EditState::from_text("Portobello");
    w.words.change_error = main_window::FieldError{.place = main_window::ErrorPlace::AddInput,
                                                  .text = main_window::kDictionaryConflict};
    w.words.list_stale = true;
    // A default-constructed request is enough to make the page count as waiting for an answer;
    // with list_stale it gives the checking state.
    w.words.in_flight = main_window::DictionaryRequest{};
  };
  const auto removing = [](MainWindow& w) {
    load(w, kWords);
    w.words.ask_remove("kelp");
  };
  const auto guarded = [](MainWindow& w) {
    load(w, kWords);
    // The unsaved text comes before leave_guard, as it is what the guard is there to hold.
    w.words.add_edit = kelp::el::EditState::from_text("Portobello");
    w.words.leave_guard(main_window::nav::Page{main_window::kPageSettings});
  };
  const auto spoken = [](MainWindow& w) {
    load(w, kWords);
    w.words.tab = main_window::WordsTab::Spoken;
  };
  const auto empty = [](MainWindow& w) { load(w, {}); };
  const WordsCase cases[] = {
      {"words_signed_out_light_1x", 1, false, nullptr},
      {"words_signed_out_light_2x", 2, false, nullptr},
      {"words_empty_light_1x", 1, true, empty},
      {"words_empty_light_2x", 2, true, empty},
      {"words_list_light_1x", 1, true, listed},
      {"words_list_light_2x", 2, true, listed},
      {"words_editor_light_1x", 1, true, editing},
      {"words_editor_light_2x", 2, true, editing},
      {"words_conflict_light_1x", 1, true, conflict},
      {"words_conflict_light_2x", 2, true, conflict},
      {"words_remove_light_1x", 1, true, removing},
      {"words_remove_light_2x", 2, true, removing},
      {"words_guard_light_1x", 1, true, guarded},
      {"words_guard_light_2x", 2, true, guarded},
      {"words_spoken_light_1x", 1, true, spoken},
      {"words_spoken_light_2x", 2, true, spoken},
  };
  for (const WordsCase& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow state(words_link(c.signed_in));
    state.page = main_window::kPageWords;
    // The signed-out cases carry nullptr, which makes an empty std::function; calling it would
    // throw. The state is applied before the window is moved into the runtime.
    if (c.state) c.state(state);
    auto rt = main_window_runtime(std::move(state), false, main_window::kMainWidth, main_window::kMainHeight, c.scale);
    // The case name also names the golden image, so it has to be unique and carry the scale.
    kelp::pixels::testing::expect_golden(draw_words_frame(*rt, c.scale),
                                         std::string(TALVO_SOURCE_DIR) + "/src/main/app/goldens", c.name,
                                         std::string(TALVO_BINARY_DIR) + "/talvo-goldens");
  }
}

}  // namespace
}  // namespace talvo::main
