// The Transcripts page in the main window's own runtime over the hub the
// application joins the controller and the window with, on an X server of
// the test's own: a dictation's entry, published as the controller publishes
// it after the result, is the top row of the next frame; a press on a row's
// Copy button puts its text on the clipboard, read back with xclip; a problem
// of the local records shows over the feed; the report dialog covers the page,
// not the rail.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/input/queue.h"
#include "kelp/pointer/pointer.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/phase_timer.h"
#include "main/app/app_windows.h"
#include "main_window/look.h"
#include "main_window/views.h"
#include "platform/testing/x_server_test.h"

namespace talvo::main {
namespace {

using main_window::MainWindow;

history::HistoryEntry dictated(std::string id, std::string text, std::int64_t at) {
  history::HistoryEntry e;
  e.id = std::move(id);
  e.text = std::move(text);
  e.scope = "acct";
  e.timestamp_ms = at;
  return e;
}

main_window::StoreFacts records_with(std::vector<history::HistoryEntry> entries, std::uint64_t revision) {
  main_window::StoreFacts records;
  records.revision = revision;
  records.loading = false;
  records.scope = "acct";
  records.setup_status = "complete";
  records.saved.entries = std::move(entries);
  return records;
}

main_window::ControllerFacts signed_in() {
  main_window::ControllerFacts facts;
  facts.auth = main_window::Auth::SignedIn;
  facts.client_ready = true;
  return facts;
}

// The key of the first transcript row the frame holds, in document order.
std::string first_row(const kelp::runtime::Runtime& rt) {
  for (const auto& node : rt.nodes) {
    if (node.key && node.key->starts_with("row-") && !node.key->starts_with("row-menu-")) return std::string(*node.key);
  }
  return "";
}

const kelp::commit::FlatNode* node_keyed(const kelp::runtime::Runtime& rt, const std::string& key) {
  for (const auto& node : rt.nodes) {
    if (node.key == key) return &node;
  }
  return nullptr;
}

// Whether the frame's paint gave the node keyed `key` a place that takes the pointer:
// members of a row's actions get none while the actions rest unseen.
bool takes_input(const kelp::runtime::Runtime& rt, const std::string& key) {
  const kelp::commit::FlatNode* node = node_keyed(rt, key);
  if (node == nullptr) return false;
  for (const auto& region : rt.input.painted.hit_regions) {
    if (region.id == node->id) return true;
  }
  return false;
}

class TranscriptsWindow : public fixtures::XServerTest {
 protected:
  std::unique_ptr<kelp::runtime::Runtime> window_over(const std::shared_ptr<controller::WindowHub>& hub) {
    auto rt = main_window_runtime(MainWindow(std::make_shared<controller::HubLink>(hub)), false, main_window::kMainWidth,
                                  main_window::kMainHeight, 1);
    rt->frame(0.0, 0.0);
    rt->frame(0.5, 0.5);
    return rt;
  }
  const std::int64_t noon_ = 1'798'372'800'000;
};

TEST_F(TranscriptsWindow, AProblemOfTheLocalRecordsShowsOverTheFeed) {
  auto hub = std::make_shared<controller::WindowHub>(kelp::windows::AppHandle());
  main_window::StoreFacts records = records_with({dictated("t1", "Earlier note", noon_)}, 1);
  records.notice = "Local storage stopped. New changes are in memory only.";
  hub->publish(signed_in(), records);
  auto rt = window_over(hub);
  const kelp::commit::FlatNode* header = node_keyed(*rt, "feed-top");
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(std::ranges::any_of(rt->nodes, [&](const kelp::commit::FlatNode& n) {
    return n.text && n.text->text == *records.notice && n.key_path.starts_with(header->key_path + "/");
  })) << "the header shows the store's problem";
}

TEST_F(TranscriptsWindow, TheReportDialogCoversThePageNotTheRail) {
  const std::string id = "5d1c8a0e-3b7f-4e2a-9c64-8f0b2d7e1a93";
  auto hub = std::make_shared<controller::WindowHub>(kelp::windows::AppHandle());
  hub->publish(signed_in(), records_with({dictated(id, "Earlier note", noon_)}, 1));
  auto rt = window_over(hub);
  const kelp::commit::FlatNode* report = node_keyed(*rt, main_window::user_key("report-", id));
  ASSERT_NE(report, nullptr);
  rt->events.push(kelp::runtime::InputEvent(kelp::runtime::EventKind::press, report->key_path));
  rt->frame(0.016, 0.016);
  rt->frame(0.5, 0.5);
  const kelp::commit::FlatNode* scrim = node_keyed(*rt, "report-scrim");
  const kelp::commit::FlatNode* dialog = node_keyed(*rt, "report-dialog");
  const kelp::commit::FlatNode* page = node_keyed(*rt, "dictation");
  ASSERT_NE(scrim, nullptr) << "the dialog shows";
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(scrim->rect, page->rect) << "the dialog's scrim covers the page, not the rail";
  EXPECT_NEAR((dialog->rect.x0 + dialog->rect.x1) / 2, (page->rect.x0 + page->rect.x1) / 2, 0.5) << "centred over the page";
}

TEST_F(TranscriptsWindow, ADictationsEntryIsTheTopRowOfTheFrameAfterItsResult) {
  auto hub = std::make_shared<controller::WindowHub>(kelp::windows::AppHandle());
  std::vector<history::HistoryEntry> entries{dictated("t1", "Earlier note", noon_ - 60'000),
                                             dictated("t2", "Older note", noon_ - 120'000)};
  hub->publish(signed_in(), records_with(entries, 1));
  auto rt = window_over(hub);
  ASSERT_EQ(first_row(*rt), main_window::user_key("row-", "t1"));

  // The controller adds the new entry first, as the store keeps its history,
  // and publishes the records with the moved change counter.
  entries.insert(entries.begin(), dictated("t3", "Send the layout to Mira", noon_));
  hub->publish(signed_in(), records_with(entries, 2));
  rt->frame(0.016, 0.016);
  EXPECT_EQ(first_row(*rt), main_window::user_key("row-", "t3"));
  EXPECT_EQ(rt->state_ref().as<MainWindow>().transcripts.visible.front(), "t3");
}

TEST_F(TranscriptsWindow, TheCopyButtonPutsTheRowsTextOnTheClipboard) {
  auto hub = std::make_shared<controller::WindowHub>(kelp::windows::AppHandle());
  const std::string text = "Send the rail layout to Mira \xe2\x80\x94 before the review";
  hub->publish(signed_in(), records_with({dictated("t1", text, noon_)}, 1));
  auto rt = window_over(hub);
  const kelp::commit::FlatNode* copy = node_keyed(*rt, main_window::user_key("copy-", "t1"));
  ASSERT_NE(copy, nullptr) << "the row has no Copy button";
  rt->events.push(kelp::runtime::InputEvent(kelp::runtime::EventKind::press, copy->key_path));
  rt->frame(0.016, 0.016);
  const auto read = fixtures::xclip_read("UTF8_STRING");
  EXPECT_EQ(read.out, text);
  const auto& feedback = rt->state_ref().as<MainWindow>().transcripts.copy_feedback;
  ASSERT_TRUE(feedback);
  EXPECT_EQ(feedback->id, "t1");
  EXPECT_FALSE(feedback->error) << *feedback->error;
  // The row says so in place of its Copy button.
  rt->frame(0.016, 0.016);
  bool copied_shown = false;
  for (const auto& node : rt->nodes) {
    copied_shown |= node.text && node.text->text == "Copied" && node.key_path.find("/" + main_window::user_key("row-", "t1") + "/") != std::string::npos;
  }
  EXPECT_TRUE(copied_shown);
}

// Whether the last commit carried the nodes of the row of transcript `id` over
// as they were, without building the row again.
bool row_kept(const kelp::runtime::Runtime& rt, const std::string& id) {
  const kelp::commit::FlatNode* row = node_keyed(rt, main_window::user_key("row-", id));
  if (row == nullptr) return false;
  const auto index = static_cast<std::uint64_t>(row - rt.nodes.data());
  return std::ranges::any_of(rt.reused_ranges, [&](const auto& r) { return r.first == index; });
}

bool row_shows(const kelp::runtime::Runtime& rt, const std::string& id, const std::string& text) {
  const std::string within = "/" + main_window::user_key("row-", id) + "/";
  return std::ranges::any_of(rt.nodes, [&](const kelp::commit::FlatNode& n) {
    return n.text && n.text->text == text && n.key_path.find(within) != std::string::npos;
  });
}

// Rows are handed back as built while what they show holds: a press that changes
// one row, or a published change of one entry, builds that row alone.
// With frame timing on, the apply records the node ranges a commit carried over.
struct TimingOn {
  bool saved = std::exchange(kelp::runtime::timing::thread_timing().frame_timing_on, true);
  ~TimingOn() { kelp::runtime::timing::thread_timing().frame_timing_on = saved; }
};

TEST_F(TranscriptsWindow, ARowIsBuiltAgainOnlyWhenWhatItShowsChanges) {
  const TimingOn timing_on;
  auto hub = std::make_shared<controller::WindowHub>(kelp::windows::AppHandle());
  std::vector<history::HistoryEntry> entries{dictated("t1", "Earlier note", noon_ - 60'000),
                                             dictated("t2", "Older note", noon_ - 120'000)};
  hub->publish(signed_in(), records_with(entries, 1));
  auto rt = window_over(hub);

  const kelp::commit::FlatNode* copy = node_keyed(*rt, main_window::user_key("copy-", "t1"));
  ASSERT_NE(copy, nullptr);
  rt->events.push(kelp::runtime::InputEvent(kelp::runtime::EventKind::press, copy->key_path));
  rt->frame(0.016, 0.016);
  rt->frame(0.016, 0.016);
  EXPECT_TRUE(row_shows(*rt, "t1", "Copied"));
  EXPECT_FALSE(row_kept(*rt, "t1"));
  EXPECT_TRUE(row_kept(*rt, "t2"));

  entries[1].text = "Older note, corrected";
  hub->publish(signed_in(), records_with(entries, 2));
  rt->frame(0.016, 0.016);
  EXPECT_TRUE(row_shows(*rt, "t2", "Older note, corrected"));
  EXPECT_FALSE(row_kept(*rt, "t2"));
  EXPECT_TRUE(row_kept(*rt, "t1"));
  EXPECT_TRUE(row_shows(*rt, "t1", "Copied"));
}

// Each state of the page that one row shows builds that row again, and only it.
TEST_F(TranscriptsWindow, EachStateARowShowsBuildsThatRowAlone) {
  const TimingOn timing_on;
  struct Case {
    const char* what;
    void (*change)(MainWindow&);
  };
  const Case cases[] = {
      {"selected", [](MainWindow& w) { w.transcripts.selected = "t1"; }},
      {"armed for deletion", [](MainWindow& w) { w.transcripts.delete_armed = "t1"; }},
      {"its menu open", [](MainWindow& w) { w.transcripts.menu_open = "t1"; }},
      {"copy failed",
       [](MainWindow& w) {
         w.transcripts.copy_feedback =
             main_window::CopyFeedback{.id = "t1", .error = "no clipboard", .until = main_window::Instant::max()};
       }},
  };
  for (const Case& c : cases) {
    auto hub = std::make_shared<controller::WindowHub>(kelp::windows::AppHandle());
    hub->publish(signed_in(), records_with({dictated("t1", "Earlier note", noon_ - 60'000),
                                               dictated("t2", "Older note", noon_ - 120'000)}, 1));
    auto rt = window_over(hub);
    c.change(rt->state_ref().as<MainWindow>());
    rt->needs_commit = true;
    rt->frame(0.016, 0.016);
    EXPECT_FALSE(row_kept(*rt, "t1")) << c.what;
    EXPECT_TRUE(row_kept(*rt, "t2")) << c.what;
  }
}

// A row the commits hand back as built takes the pointer as a built one does:
// with the view built again every frame, the pointer over the row shows its
// actions and a press on its Copy button copies.
TEST_F(TranscriptsWindow, AHandedBackRowsCopyButtonTakesAPointerPress) {
  auto hub = std::make_shared<controller::WindowHub>(kelp::windows::AppHandle());
  hub->publish(signed_in(), records_with({dictated("t1", "Earlier note", noon_), dictated("t2", "Older", noon_ - 1000)}, 1));
  auto rt = window_over(hub);
  const std::string copy = main_window::user_key("copy-", "t1");
  const kelp::commit::FlatNode* button = node_keyed(*rt, copy);
  ASSERT_NE(button, nullptr);
  const float x = (button->rect.x0 + button->rect.x1) / 2;
  const float y = (button->rect.y0 + button->rect.y1) / 2;
  const auto frame = [&](double s) {
    rt->needs_commit = true;
    rt->frame(s, s);
  };
  kelp::pointer::motion(*rt, true, x - 200, y);
  for (int k = 0; k < 8; ++k) frame(0.1);
  kelp::pointer::motion(*rt, true, x, y);
  for (int k = 0; k < 8; ++k) frame(0.1);
  EXPECT_TRUE(takes_input(*rt, copy));
  kelp::pointer::button(*rt, x, y);
  frame(0.016);
  kelp::pointer::button_release(*rt, x, y);
  frame(0.016);
  const auto& feedback = rt->state_ref().as<MainWindow>().transcripts.copy_feedback;
  ASSERT_TRUE(feedback);
  EXPECT_EQ(feedback->id, "t1");
}

// A keyboard user who tabs onto a quiet row's Copy button sees it: focus inside the
// row shows the row's actions as the pointer over it does.
TEST_F(TranscriptsWindow, TheKeyboardFocusOnAQuietRowsCopyButtonShowsTheRowsActions) {
  auto hub = std::make_shared<controller::WindowHub>(kelp::windows::AppHandle());
  hub->publish(signed_in(), records_with({dictated("t1", "Earlier note", noon_)}, 1));
  auto rt = window_over(hub);
  const std::string copy = main_window::user_key("copy-", "t1");
  ASSERT_FALSE(takes_input(*rt, copy)) << "a quiet row's actions rest unseen";
  for (int k = 0; k < 40 && !(node_keyed(*rt, copy) && rt->focused_key == node_keyed(*rt, copy)->key_path); ++k) {
    kelp::input::push_window_event(*rt, kelp::el::KeyEvent{.key = kelp::el::NamedKey::Tab});
    rt->frame(0.016, 0.016);
  }
  ASSERT_EQ(rt->focused_key, node_keyed(*rt, copy)->key_path) << "Tab reaches the Copy button";
  for (int k = 0; k < 8; ++k) rt->frame(0.1, 0.1);
  EXPECT_TRUE(takes_input(*rt, copy)) << "the focused Copy button is shown";
}

}  // namespace
}  // namespace talvo::main
