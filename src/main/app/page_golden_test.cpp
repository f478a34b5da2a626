// The Transcripts and Settings pages and the report dialog drawn through the
// whole road (view, commit, layout, paint pass, renderer on the software
// Vulkan device with validation on), in the states their rows, menus and
// controls take, compared with their golden images at device scale 1 and 2; and
// read as a user sees them: an off switch stands out from its card, a search
// match cut short by its row's ellipsis keeps its look on the ellipsis, and the
// pointer resting on a row's time, its reported flag or a day's bar shows the
// bubble that tells what it stands for.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelp/gpu/testing/gpu_test.h"
#include "kelp/input/view.h"
#include "kelp/pixels/testing/contrast.h"
#include "kelp/pixels/testing/golden_image.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/selection/rects.h"
#include "kelp/text/text_cx.h"
#include "main/app/app_windows.h"
#include "main_window/look.h"
#include "main_window/views.h"
#include "talvo_build_paths.h"

namespace talvo::main {
namespace {

using main_window::HeldLink;
using main_window::MainWindow;

kelp::pixels::RgbaImage draw_page_frame(kelp::runtime::Runtime& rt, float scale) {
  const kelp::gpu::GpuContext& ctx = kelp::gpu::testing::context();
  auto& road = dynamic_cast<kelp::runtime::paint::PaintRoad&>(*rt.services.paint);
  kelp::render::Renderer renderer(ctx, kelp::gpu::vk::TextureFormat::Rgba8UnormSrgb);
  kelp::render::FrameResources resources{.atlas = &rt.text_cx->atlas};
  road.attach(renderer, resources);
  rt.frame(0.0, 0.0);
  rt.frame(2.0, 2.0);  // entering motion has settled
  const kelp::runtime::paint::TargetSize size = road.prepared_size();
  EXPECT_EQ(size.width, static_cast<std::uint32_t>(main_window::kMainWidth * scale));
  const kelp::gpu::OffscreenTarget target =
      renderer.offscreen_target(size.width, size.height, kelp::gpu::vk::TextureFormat::Rgba8UnormSrgb);
  kelp::gpu::vk::CommandEncoder encoder(ctx.device, "frame");
  renderer.render(encoder, target.view, kelp::gpu::vk::LoadClear{{0.5, 0.5, 0.5, 1}});
  target.encode_copy(encoder);
  EXPECT_TRUE(renderer.submit(*ctx.queue, std::move(encoder)));
  return {.width = size.width, .height = size.height, .pixels = target.read_pixels(ctx)};
}

constexpr const char* kFirst = "0b5f3c1e-9d2a-4c7b-8e11-2f6a9d0c4b73";

// A signed-in account with transcripts over three days, one of them reported,
// and a week of statistics.
std::shared_ptr<HeldLink> page_link() {
  auto link = std::make_shared<HeldLink>();
  link->facts.auth = main_window::Auth::SignedIn;
  link->facts.client_ready = true;
  link->records.revision = 1;
  link->records.loading = false;
  link->records.scope = "acct";
  link->records.theme = 0;
  link->records.setup_status = "complete";
  link->records.progress.status = history::SetupStatus::complete;
  const std::int64_t noon = 1'798'372'800'000;  // a fixed day, so the headings do not move
  const struct {
    const char* id;
    const char* text;
    std::int64_t at;
  } rows[] = {
      {kFirst, "Send the rail layout to Mira before the review", noon},
      {"t1", "Lunch at noon with the design team, and the rail spacing after", noon - 3'600'000},
      {"t2", "Notes on the search palette", noon - 26 * 3'600'000},
      {"t3", "Call the printer about the proofs", noon - 50 * 3'600'000},
  };
  for (const auto& r : rows) {
    history::HistoryEntry e;
    e.id = r.id;
    e.text = r.text;
    e.scope = "acct";
    e.timestamp_ms = r.at;
    e.duration_ms = 5300;
    link->records.saved.entries.push_back(e);
  }
  link->records.saved.entries[3].reported = true;
  history::AccountStats stats;
  stats.words = 1204;
  stats.dictations = 87;
  stats.duration_ms = 754'000;
  for (const auto& [day, words] : std::vector<std::pair<const char*, std::uint64_t>>{
           {"Mon", 0}, {"Tue", 10}, {"Wed", 20}, {"Thu", 40}, {"Fri", 0}, {"Sat", 5}, {"Today", 80}}) {
    stats.chart.push_back({day, words});
  }
  link->records.stats = stats;
  return link;
}

struct PageCase {
  const char* name;
  float scale;
  bool dark = false;
  std::function<void(HeldLink&)> records;
  std::function<void(MainWindow&)> state;
};

TEST(PageGolden, TranscriptsSettingsAndReportStates) {
  // Instants ahead of the clock count as no time passed: feedback stays.
  const auto later = main_window::MonoClock::now() + std::chrono::hours(1);
  const auto rows_marked = [later](MainWindow& w) {
    w.transcripts.search = kelp::el::EditState::from_text("rail");
    w.search_changed();
    w.focused = true;
    w.select(kFirst);
    w.transcripts.delete_armed = "t1";
    w.transcripts.copy_feedback = main_window::CopyFeedback{.id = std::string(kFirst), .until = later};
  };
  const auto menu_open = [](MainWindow& w) { w.toggle_row_menu("t2"); };
  const auto report_open = [](MainWindow& w) {
    w.open_report(kFirst);
    w.reports.report_text = kelp::el::EditState::from_text("Send the rail layout to Myra before the meeting");
    w.choose_reason(1);
    w.reports.report->error = "Could not reach Talvo. Try again.";
  };
  const auto report_sent = [later](MainWindow& w) {
    w.reports.confirmation = main_window::ReportConfirmation{.id = kFirst, .until = later};
  };
  const auto no_match = [](MainWindow& w) {
    w.transcripts.search = kelp::el::EditState::from_text("zebra");
    w.search_changed();
  };
  const auto history_off = [](HeldLink& l) { l.records.saved.save_history = false; };
  const auto nothing = [](HeldLink& l) {
    l.records.saved.entries.clear();
    l.records.stats.reset();
  };
  const auto settings_capture = [](MainWindow& w) {
    w.page = main_window::kPageSettings;
    w.begin_key_capture();
    w.capture.shortcut_error = "Include Ctrl, Alt, or the system modifier with a key.";
    w.settings.mic_loading = false;
    w.settings.microphones = main_window::MicList{.state = main_window::MicList::State::Loaded,
                                                  .devices = {{"hda-0", "Built-in Audio"}}};
  };
  const auto missing_mic = [](HeldLink& l) { l.records.saved.microphone = audio::InputDevice{"usb-1", "Desk Mic"}; };
  const auto mic_menu = [settings_capture](MainWindow& w) {
    settings_capture(w);
    w.cancel_key_capture();
    w.mic_menu_open = true;
  };
  const auto settings_loading = [](HeldLink& l) { l.records.loading = true; };
  const auto signed_out = [](HeldLink& l) {
    l.facts.auth = main_window::Auth::SignedOut;
    l.records.scope.reset();
  };
  const auto settings_page = [](MainWindow& w) { w.page = main_window::kPageSettings; };
  const PageCase cases[] = {
      {"transcripts_rows_light_1x", 1, false, nullptr, rows_marked},
      {"transcripts_rows_light_2x", 2, false, nullptr, rows_marked},
      {"transcripts_menu_dark_1x", 1, true, nullptr, menu_open},
      {"transcripts_menu_dark_2x", 2, true, nullptr, menu_open},
      {"transcripts_no_match_light_1x", 1, false, nullptr, no_match},
      {"transcripts_no_match_light_2x", 2, false, nullptr, no_match},
      {"transcripts_history_off_light_1x", 1, false, history_off, nullptr},
      {"transcripts_history_off_light_2x", 2, false, history_off, nullptr},
      {"transcripts_nothing_yet_light_1x", 1, false, nothing, nullptr},
      {"transcripts_nothing_yet_light_2x", 2, false, nothing, nullptr},
      {"transcripts_signed_out_light_1x", 1, false, signed_out, nullptr},
      {"transcripts_signed_out_light_2x", 2, false, signed_out, nullptr},
      {"report_dialog_light_1x", 1, false, nullptr, report_open},
      {"report_dialog_light_2x", 2, false, nullptr, report_open},
      {"report_sent_light_1x", 1, false, nullptr, report_sent},
      {"report_sent_light_2x", 2, false, nullptr, report_sent},
      {"settings_capture_light_1x", 1, false, missing_mic, settings_capture},
      {"settings_capture_light_2x", 2, false, missing_mic, settings_capture},
      {"settings_microphones_dark_1x", 1, true, missing_mic, mic_menu},
      {"settings_microphones_dark_2x", 2, true, missing_mic, mic_menu},
      {"settings_loading_light_1x", 1, false, settings_loading, settings_page},
      {"settings_loading_light_2x", 2, false, settings_loading, settings_page},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto link = page_link();
    link->records.theme = c.dark ? 1 : 0;
    if (c.records) c.records(*link);
    MainWindow state(link);
    if (c.state) c.state(state);
    auto rt = main_window_runtime(std::move(state), c.dark, main_window::kMainWidth, main_window::kMainHeight, c.scale);
    kelp::pixels::testing::expect_golden(draw_page_frame(*rt, c.scale),
                                         std::string(TALVO_SOURCE_DIR) + "/src/main/app/goldens", c.name,
                                         std::string(TALVO_BINARY_DIR) + "/talvo-goldens");
  }
}

// The Settings page's "Done" sound is off: its switch's track keeps at least 3:1
// against the card along its edge, in the pixels drawn in both themes.
TEST(PageLooks, AnOffSwitchStandsOutFromItsCard) {
  for (const bool dark : {false, true}) {
    for (const float scale : {1.0f, 2.0f}) {
      SCOPED_TRACE(std::string(dark ? "dark" : "light") + " at scale " + std::to_string(scale));
      auto link = page_link();
      link->records.theme = dark ? 1 : 0;
      ASSERT_FALSE(link->records.saved.sounds.done);
      MainWindow state(link);
      state.page = main_window::kPageSettings;
      auto rt = main_window_runtime(std::move(state), dark, main_window::kMainWidth, main_window::kMainHeight, scale);
      const kelp::pixels::RgbaImage frame = draw_page_frame(*rt, scale);
      const auto track = std::ranges::find_if(rt->nodes, [](const kelp::commit::FlatNode& n) {
        return n.key_path.ends_with("sound-done/control");
      });
      ASSERT_NE(track, rt->nodes.end());
      const kelp::commit::Rect& r = track->rect;
      const kelp::pixels::testing::PixelBox box = kelp::pixels::testing::whole_pixels(r.x0, r.y0, r.x1, r.y1, scale);
      const int ends = static_cast<int>(std::ceil((r.y1 - r.y0) / 2 * scale));  // the round ends
      EXPECT_GE(kelp::pixels::testing::edge_contrast(frame, box, ends), 3.0);
    }
  }
}

// A transcript too long for its row, searched for a long word that the row's
// ellipsis cuts: the dots are drawn in the match's accent on its tint, as the rest of
// the match is, not in the text's own colour on the plain row.
TEST(PageLooks, AMatchCutByTheRowsEllipsisKeepsItsLookOnTheDots) {
  const std::string word(80, 'm');
  const std::string text = "Notes from the planning call about the rail layout and the search palette " + word;
  for (const float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    auto link = page_link();
    link->records.saved.entries[0].text = text;
    MainWindow state(link);
    state.transcripts.search = kelp::el::EditState::from_text(word);
    state.search_changed();
    auto rt = main_window_runtime(std::move(state), false, main_window::kMainWidth, main_window::kMainHeight, scale);
    const kelp::pixels::RgbaImage frame = draw_page_frame(*rt, scale);
    const auto row = std::ranges::find_if(rt->nodes, [&](const kelp::commit::FlatNode& n) {
      return n.text && n.text->text == text;
    });
    ASSERT_NE(row, rt->nodes.end());
    const std::optional<kelp::commit::TextCut> cut = row->text_fit();
    ASSERT_TRUE(cut) << "the row is shortened";
    ASSERT_GT(cut->start, text.size() - word.size()) << "the cut falls inside the match";
    std::vector<kelp::el::Rect> dots;
    kelp::selection::range_rects(kelp::input::hit_view(*rt), static_cast<std::uint32_t>(&*row - rt->nodes.data()),
                                 cut->start, cut->end, dots);
    ASSERT_EQ(dots.size(), 1u);
    const kelp::pixels::testing::PixelBox cell = kelp::pixels::testing::whole_pixels(
        dots[0].x + 1, dots[0].y + dots[0].height * 0.25f, dots[0].x + dots[0].width - 1,
        dots[0].y + dots[0].height * 0.9f, scale);
    int accent_ink = 0, plain_ink = 0, bare = 0;
    for (int y = cell.y0; y < cell.y1; ++y) {
      for (int x = cell.x0; x < cell.x1; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
        const int r = frame.pixels[i], g = frame.pixels[i + 1], b = frame.pixels[i + 2];
        accent_ink += b > r + 35 && b > g + 35;  // the theme's violet accent
        plain_ink += std::abs(r - b) < 20 && r < 180;  // the label's near-black, smoothed
        bare += r > 250 && g > 247 && b > 242;   // the row's own cream
      }
    }
    EXPECT_GT(accent_ink, 0) << "the dots are drawn in the match's accent";
    EXPECT_EQ(plain_ink, 0) << "no dot is drawn in the text's own colour";
    EXPECT_EQ(bare, 0) << "the match's tint runs under the ellipsis";
  }
}

// The pointer rests on a row's time, on the flag of a reported transcript and on
// today's bar of the statistics: after the delay each shows its bubble.
TEST(PageLooks, ThePointerRestingOnATimeAFlagOrADaysBarShowsItsTooltip) {
  // The time group of a row: the parent of the row's short time ("12:00pm" in the local zone).
  const auto time_of = [](const kelp::runtime::Runtime& rt, const std::string& id) -> const kelp::commit::FlatNode* {
    const std::string within = "/" + main_window::user_key("row-", id) + "/";
    for (const auto& n : rt.nodes) {
      const bool clock = n.text && n.text->text.find(':') != std::string::npos &&
                         (n.text->text.ends_with("am") || n.text->text.ends_with("pm"));
      if (clock && n.key_path.find(within) != std::string::npos && n.parent) return &rt.nodes[*n.parent];
    }
    return nullptr;
  };
  struct Case {
    const char* what;
    std::function<const kelp::commit::FlatNode*(const kelp::runtime::Runtime&)> find;
    std::function<void(const std::string&)> check;
  };
  const Case cases[] = {
      {"a row's time", [&](const kelp::runtime::Runtime& rt) { return time_of(rt, kFirst); },
       [](const std::string& tip) {
         // The long time, then the words and the speaking time.
         EXPECT_NE(tip.find(", 2026, "), std::string::npos) << tip;
         EXPECT_TRUE(tip.ends_with(" \u00b7 9 words \u00b7 5 s")) << tip;
       }},
      {"a reported transcript's flag",
       [&](const kelp::runtime::Runtime& rt) -> const kelp::commit::FlatNode* {
         const kelp::commit::FlatNode* time = time_of(rt, "t3");
         if (time == nullptr) return nullptr;
         const auto at = static_cast<std::uint32_t>(time - rt.nodes.data());
         for (const auto& n : rt.nodes) {
           if (n.parent == at && !n.text) return &n;
         }
         return nullptr;
       },
       [](const std::string& tip) { EXPECT_EQ(tip, "Reported"); }},
      {"today's bar",
       [](const kelp::runtime::Runtime& rt) -> const kelp::commit::FlatNode* {
         const auto bar = std::ranges::find_if(rt.nodes, [](const kelp::commit::FlatNode& n) { return n.key == "day-words-6"; });
         return bar == rt.nodes.end() ? nullptr : &*bar;
       },
       [](const std::string& tip) { EXPECT_EQ(tip, "Today: 80 words"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto rt = main_window_runtime(MainWindow(page_link()), false, main_window::kMainWidth, main_window::kMainHeight, 1);
    rt->start_instant.reset();  // on the frames' own clock, so the bubble's delay passes in the test's time
    rt->frame(0.0, 0.0);
    const kelp::commit::FlatNode* target = c.find(*rt);
    ASSERT_NE(target, nullptr);
    kelp::pointer::motion(*rt, true, (target->rect.x0 + target->rect.x1) / 2, (target->rect.y0 + target->rect.y1) / 2);
    static_cast<void>(draw_page_frame(*rt, 1));  // two seconds on: past the bubble's delay
    ASSERT_TRUE(rt->input.help.tooltip) << "no bubble shows";
    c.check(rt->input.help.tooltip->text);
  }
}

}  // namespace
}  // namespace talvo::main
