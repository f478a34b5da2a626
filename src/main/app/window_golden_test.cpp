// The main window and the pill drawn through the whole road (view, commit,
// layout, paint pass, renderer on the software Vulkan device with validation
// on), compared with their golden images at device scale 1 and 2.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "main/app/app_windows.h"
#include "main_window/views.h"
#include "pill/pill.h"
#include "talvo_build_paths.h"

namespace talvo::main {
namespace {

using main_window::HeldLink;
using main_window::MainWindow;

// The road's last steps: the runtime's display list drawn offscreen and read back.
kelp::pixels::RgbaImage draw(kelp::runtime::Runtime& rt, float width, float height, float scale) {
  // Takes a picture of a runtime in one fixed order: attach a renderer to the paint road, run two
  // frames, record the drawing and the copy, submit, read back. The caller's runtime must hold a
  // PaintRoad as its paint service; with another kind the reference cast throws std::bad_cast.
  const kelp::gpu::GpuContext& ctx = kelp::gpu::testing::context();
  auto& road = dynamic_cast<kelp::runtime::paint::PaintRoad&>(*rt.services.paint);
  // The same format is given to the offscreen target below; pipelines and target have to agree on
  // it.
  kelp::render::Renderer renderer(ctx, kelp::gpu::vk::TextureFormat::Rgba8UnormSrgb);
  // This points into the runtime's own text context, so the runtime has to outlive the drawing.
  kelp::render::FrameResources resources{.atlas = &rt.text_cx->atlas};
  // Attached before the first frame, so that both frames are prepared for this renderer.
  road.attach(renderer, resources);
  rt.frame(0.0, 0.0);
  rt.frame(2.0, 2.0);  // entering motion has settled; loops stand at this time of their period
  const kelp::runtime::paint::TargetSize size = road.prepared_size();
  // A width of 400 at scale 2 has to come out as 800 pixels. These are EXPECTs because ASSERT
  // needs a function returning void; on a mismatch the image is still made, at the size the road
  // prepared.
  EXPECT_EQ(size.width, static_cast<std::uint32_t>(width * scale));
  EXPECT_EQ(size.height, static_cast<std::uint32_t>(height * scale));
  const kelp::gpu::OffscreenTarget target =
      renderer.offscreen_target(size.width, size.height, kelp::gpu::vk::TextureFormat::Rgba8UnormSrgb);
  kelp::gpu::vk::CommandEncoder encoder(ctx.device, "frame");
  // Opaque mid grey lies under the drawing, so places left unpainted or half transparent show up
  // in the picture. The clear value is linear and the target sRGB: 0.5 is stored as about 188 of
  // 255.
  renderer.render(encoder, target.view, kelp::gpu::vk::LoadClear{{0.5, 0.5, 0.5, 1}});
  // Recorded after the drawing in the same encoder, so one submit covers both; the pixels can be
  // read only once that submit has been made.
  target.encode_copy(encoder);
  EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  return {.width = size.width, .height = size.height, .pixels = target.read_pixels(ctx)};
}

// The name picks the golden image, so it has to be unique across the tests here: two cases with
// one name would be held to the same picture.
void expect_window_golden(const kelp::pixels::RgbaImage& frame, const std::string& name) {
  kelp::pixels::testing::expect_golden(frame, std::string(TALVO_SOURCE_DIR) + "/src/main/app/goldens", name,
                                       std::string(TALVO_BINARY_DIR) + "/talvo-goldens");
}

// A signed-in account with a few transcripts and a snippet.
std::shared_ptr<HeldLink> signed_in_link() {
  // Each call builds a new link, so a case may change its facts and records without touching the
  // next case.
  auto link = std::make_shared<HeldLink>();
  link->facts.auth = main_window::Auth::SignedIn;
  link->facts.client_ready = true;
  link->records.revision = 1;
  link->records.loading = false;
  // The entries and the snippet cache below use this same key.
  link->records.scope = "acct";
  link->records.theme = 0;
  link->records.setup_status = "later";
  // Milliseconds since the Unix epoch: 20814.5 whole days, hence noon in UTC.
  const std::int64_t noon = 1'798'372'800'000;  // a fixed day, so the subtitles do not move
  const char* texts[] = {"Send the rail layout to Mira before the review", "Lunch at noon with the design team",
                         "Notes on the rail spacing and the search palette", "Call the printer about the proofs"};
  for (int i = 0; i < 4; ++i) {
    history::HistoryEntry e;
    e.id = "t" + std::to_string(i);
    e.text = texts[i];
    e.scope = "acct";
    // Newest first, an hour apart: the entry with i = 3 lies 10'800'000 ms before noon.
    e.timestamp_ms = noon - i * 3'600'000;
    link->records.saved.entries.push_back(e);
  }
  link->records.saved.snippet_cache["acct"].snippets.push_back({"s1", "rail sign-off", "Best regards,\nMira"});
  return link;
}

TEST(WindowGolden, MainWindowStatesAtDeviceScaleOneAndTwo) {
  // Filled by position, so the order of the fields matters; a row may stop early and leave the
  // rest at their defaults.
  struct Case {
    const char* name;
    std::uint8_t theme;
    float scale;
    const char* query;  // the palette open with this query; none: closed
    std::uint8_t page = 0;
    bool signed_out = false;
    bool free_plan = false;  // statistics with a free plan's quota
  };
  const Case cases[] = {
      {"main_dictation_light_1x", 0, 1, nullptr},
      {"main_dictation_light_2x", 0, 2, nullptr},
      {"main_palette_light_1x", 0, 1, "rail"},
      {"main_palette_light_2x", 0, 2, "rail"},
      {"main_palette_empty_dark_1x", 1, 1, ""},
      {"main_palette_empty_dark_2x", 1, 2, ""},
      {"main_settings_dark_1x", 1, 1, nullptr, 3},
      {"main_settings_dark_2x", 1, 2, nullptr, 3},
      {"main_signed_out_light_1x", 0, 1, nullptr, 0, true},
      {"main_signed_out_light_2x", 0, 2, nullptr, 0, true},
      {"main_free_plan_light_1x", 0, 1, nullptr, 0, false, true},
      {"main_free_plan_light_2x", 0, 2, nullptr, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto link = signed_in_link();
    // The theme is told twice, here to the records and below to the runtime as a dark flag (1 is
    // dark). Both come from the case, so they can't disagree.
    link->records.theme = c.theme;
    if (c.signed_out) link->facts.auth = main_window::Auth::SignedOut;
    if (c.free_plan) {
      history::AccountStats stats;
      // 796 of the day's 2000 words are left.
      stats.quota = history::AccountQuota{.daily_word_limit = 2000, .words_used = 1204};
      stats.purchases = true;
      link->records.stats = stats;
    }
    MainWindow state(link);
    state.page = c.page;
    // The pointer is tested, not the text: only a null query leaves the palette closed.
    if (c.query) {
      // The toggle has to come first: on a fresh state it opens the palette, and the next line
      // writes through it.
      state.toggle_palette();
      *state.palette = kelp::el::EditState::from_text(c.query);
    }
    auto rt = main_window_runtime(std::move(state), c.theme == 1, main_window::kMainWidth, main_window::kMainHeight, c.scale);
    expect_window_golden(draw(*rt, main_window::kMainWidth, main_window::kMainHeight, c.scale), c.name);
  }
}

// The setup view at each step, over a session the stand-in facts hold.
TEST(WindowGolden, SetupStepsAtDeviceScaleOneAndTwo) {
  using main_window::MicState;
  using main_window::PracticeStage;
  using main_window::SetupStep;
  struct Case {
    const char* name;
    SetupStep step;
    float scale = 1;
    bool signed_out = false;
    main_window::MicCheckFacts mic{};
    main_window::PracticeFacts practice{};
    bool shortcut_used = false;
  };
  const Case cases[] = {
      {"setup_account_signed_out_1x", SetupStep::account, 1, true},
      {"setup_account_signed_out_2x", SetupStep::account, 2, true},
      {"setup_account_signed_in_1x", SetupStep::account},
      {"setup_account_signed_in_2x", SetupStep::account, 2},
      {"setup_microphone_listening_1x", SetupStep::microphone, 1, false, {MicState::Listening, 0.1f, ""}},
      {"setup_microphone_listening_2x", SetupStep::microphone, 2, false, {MicState::Listening, 0.1f, ""}},
      {"setup_microphone_level_low_1x", SetupStep::microphone, 1, false, {MicState::LevelLow, 0, ""}},
      {"setup_microphone_level_low_2x", SetupStep::microphone, 2, false, {MicState::LevelLow, 0, ""}},
      {"setup_shortcut_1x", SetupStep::shortcut},
      {"setup_shortcut_2x", SetupStep::shortcut, 2},
      {"setup_try_it_waiting_1x", SetupStep::try_it},
      {"setup_try_it_waiting_2x", SetupStep::try_it, 2},
      {"setup_try_it_done_1x", SetupStep::try_it, 1, false, {}, {PracticeStage::Done, false, 0, "Meet me at the station at noon."}, true},
      {"setup_try_it_done_2x", SetupStep::try_it, 2, false, {}, {PracticeStage::Done, false, 0, "Meet me at the station at noon."}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto link = signed_in_link();
    // Signing out here also drops the records' scope, not just the auth fact.
    if (c.signed_out) {
      link->facts.auth = main_window::Auth::SignedOut;
      link->records.scope.reset();
    }
    // The step is set both in the saved progress and in the live setup facts, so the two agree
    // when the view opens.
    link->records.progress = {.status = main_window::SetupStatus::later, .step = c.step};
    link->facts.setup = main_window::SetupFacts{.mic = c.mic, .practice = c.practice, .shortcut_used = c.shortcut_used, .step = c.step};
    // Compares by the order of the enum's values, so reordering the steps changes which cases get
    // flags. The setup facts must already be set, as this writes through them.
    if (c.step >= SetupStep::shortcut) link->facts.setup->part_flags = {0, 0, 0};
    MainWindow state(link);
    state.open_setup();
    state.sync();
    // Checked before drawing, so that a view on the wrong step fails here by name instead of as a
    // picture that differs. An ASSERT ends the whole test: later cases are then not drawn.
    ASSERT_TRUE(state.setup_open);
    ASSERT_EQ(state.setup.step, c.step);
    auto rt = main_window_runtime(std::move(state), false, main_window::kMainWidth, main_window::kMainHeight, c.scale);
    expect_window_golden(draw(*rt, main_window::kMainWidth, main_window::kMainHeight, c.scale), c.name);
  }
}

// The pill takes its state from facts published to a hub, not from a held link. Six states at two
// scales give twelve pictures.
TEST(WindowGolden, PillStatesAtDeviceScaleOneAndTwo) {
  using main_window::Phase;
  // Instants ahead of the clock count as no time passed: nothing fades or runs down.
  const auto now = main_window::MonoClock::now() + std::chrono::hours(1);
  // The names carry no scale; the loop adds it, so pill_idle becomes pill_idle_1x and
  // pill_idle_2x.
  struct Case {
    const char* name;
    Phase phase;
    std::optional<main_window::NoticeFacts> notice;
    bool copied = false;
    bool suggestion = false;
  };
  const Case cases[] = {
      {"pill_idle", Phase::Idle, std::nullopt},
      {"pill_recording", Phase::Recording, std::nullopt},
      {"pill_writing", Phase::Writing, std::nullopt},
      {"pill_notice", Phase::Idle, main_window::NoticeFacts{"Signed in", now, main_window::NoticeKind::Success}},
      {"pill_not_pasted", Phase::NotPasted, std::nullopt, true},
      {"pill_suggestion", Phase::Idle, std::nullopt, false, true},
  };
  for (const float scale : {1.0f, 2.0f}) {
    for (const Case& c : cases) {
      const std::string name = std::string(c.name) + (scale == 1 ? "_1x" : "_2x");
      SCOPED_TRACE(name);
      auto hub = std::make_shared<controller::WindowHub>(kelp::windows::AppHandle());
      // Made anew for each case, so a notice or suggestion can't carry over into the next picture.
      main_window::ControllerFacts facts;
      facts.auth = main_window::Auth::SignedIn;
      facts.client_ready = true;
      facts.phase = c.phase;
      facts.notice = c.notice;
      facts.copied = c.copied;
      facts.stream_open = true;
      // A constant level, as a live one would change the picture from run to run.
      facts.level = 0.6f;
      facts.polls = 7;
      // Shares the instant taken once before the loops, which stays ahead of the clock as long as
      // the test takes less than an hour.
      if (c.suggestion) facts.suggestion = main_window::SuggestionFacts{"kelb", "kelp", now};
      // Published before the runtime is built on the hub; nothing more is published while the
      // frames are drawn.
      hub->publish(facts, std::nullopt);
      auto rt = pill_runtime(hub, pill::kPillWidth, pill::kPillHeight, scale);
      expect_window_golden(draw(*rt, pill::kPillWidth, pill::kPillHeight, scale), name);
    }
  }
}

}  // namespace
}  // namespace talvo::main
