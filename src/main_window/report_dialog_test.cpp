// The report dialog's state, sending and word diff, over a stand-in controller link.
#include <gtest/gtest.h>

#include "main_window/look.h"
#include "main_window/main_window.h"
#include "main_window/report_dialog_view.h"

namespace talvo::main_window {
namespace {

// Formed as a UUID, because send_report refuses an id such as "not-a-uuid" and sends nothing.
constexpr const char* kId = "0b5f3c1e-9d2a-4c7b-8e11-2f6a9d0c4b73";

// A signed-in, connected link with one loaded entry, whose scope matches that of the records. The
// pasted text ends in "mira" and the heard text in "myra", so a test can tell which of the two a
// request field carries.
std::shared_ptr<HeldLink> report_link() {
  auto link = std::make_shared<HeldLink>();
  link->facts.auth = Auth::SignedIn;
  link->facts.client_ready = true;
  link->records.revision = 1;
  link->records.loading = false;
  link->records.scope = "acct";
  history::HistoryEntry e;
  e.id = kId;
  e.text = "send the draft to mira";
  e.scope = "acct";
  e.timestamp_ms = 1'798'372'800'000;
  e.heard = "send the draft to myra";
  e.rules = {"casing"};
  link->records.saved.entries.push_back(e);
  return link;
}

// Picks the report sends out of the requests the link has held, in order and as copies; their
// count is how the tests see that a call sent nothing.
std::vector<request::SendReport> sent_reports(const HeldLink& link) {
  std::vector<request::SendReport> out;
  for (const PageRequest& r : link.requests) {
    if (const auto* x = std::get_if<request::SendReport>(&r)) out.push_back(*x);
  }
  return out;
}

TEST(ReportDialog, SendingWithNoReasonSendsOtherAndOnlyAChangedText) {
  auto link = report_link();
  MainWindow w(link);
  w.open_report(kId);
  ASSERT_TRUE(w.reports.report);
  EXPECT_EQ(w.transcripts.selected, kId);
  w.send_report();
  // The check for a change is made by send_report itself and does not rest on the view disabling
  // its button.
  EXPECT_TRUE(sent_reports(*link).empty()) << "the unchanged text was sent";
  // The ends are trimmed before the text goes out, and the capital M alone counts as a change.
  w.reports.report_text = EditState::from_text("  send the draft to Myra \n");
  w.choose_reason(1);
  w.choose_reason(1);  // pressing the chosen reason again unchooses it
  EXPECT_EQ(w.reports.report->reason, kNoReason);
  w.send_report();
  const auto sent = sent_reports(*link);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].reason, "other");
  EXPECT_EQ(sent[0].meant, "send the draft to Myra");
  EXPECT_EQ(sent[0].pasted, "send the draft to mira");
  EXPECT_EQ(sent[0].heard, "send the draft to myra");
  // The id stays in `sending` until an answer is applied, which is what holds back the second send
  // below.
  EXPECT_TRUE(w.reports.sending.contains(kId));
  w.send_report();
  EXPECT_EQ(sent_reports(*link).size(), 1u) << "a second send while one runs";
}

// Reopening the same transcript starts a new generation, so an answer carrying the old one still
// ends the send and shows the card but must not close the dialog now open.
TEST(ReportDialog, ALateAnswerConfirmsButLeavesANewerDialogOpen) {
  auto link = report_link();
  MainWindow w(link);
  w.open_report(kId);
  w.reports.report_text = EditState::from_text("send the draft to Myra");
  w.send_report();
  const std::uint64_t first = sent_reports(*link)[0].generation;
  w.close_report();
  w.open_report(kId);
  link->facts.answers.reports_sent.push_back(PageAnswer{.seq = 1, .id = kId, .generation = first});
  EXPECT_TRUE(w.sync());
  EXPECT_TRUE(w.reports.report) << "the newer dialog was closed";
  ASSERT_TRUE(w.reports.confirmation);
  EXPECT_FALSE(w.reports.sending.contains(kId));
  // A failure of the current dialog's send shows in it.
  w.reports.report_text = EditState::from_text("send it to Myra");
  // This send can go out because the first answer took the id out of `sending`.
  w.send_report();
  link->facts.answers.reports_sent.push_back(
      PageAnswer{.seq = 2, .id = kId, .generation = w.reports.report->generation, .error = "Could not reach Talvo. Try again."});
  w.sync();
  EXPECT_EQ(w.reports.report->error, "Could not reach Talvo. Try again.");
}

TEST(ReportDialog, RefusalsWithoutAServiceOrForAnIdThatIsNoUuid) {
  auto link = report_link();
  link->facts.client_ready = false;
  MainWindow w(link);
  w.open_report(kId);
  w.reports.report_text = EditState::from_text("changed");
  w.send_report();
  EXPECT_EQ(w.reports.report->error, "Talvo is not connected yet. Try again in a moment.");
  link->facts.client_ready = true;
  // The entry takes the bad id too, so that open_report has an entry to open and the refusal comes
  // from send_report.
  link->records.saved.entries[0].id = "not-a-uuid";
  w.open_report("not-a-uuid");
  w.reports.report_text = EditState::from_text("changed");
  w.send_report();
  EXPECT_EQ(w.reports.report->error, "This dictation cannot be reported.");
  EXPECT_TRUE(sent_reports(*link).empty());
}

// Searches depth first and compares an element's whole text, so a caption must be given exactly
// and in full.
bool any_text(const El& el, std::string_view text) {
  if (el.text_body() && el.text_body()->text == text) return true;
  for (const El& c : el.children()) {
    if (any_text(c, text)) return true;
  }
  return false;
}

// Builds the view straight from the window's state, so a test can set a field and look again
// without a sync.
bool dialog_shows(const MainWindow& w, std::string_view text) {
  std::vector<El> overlays;
  report_dialog(w, kit_theme(false), overlays);
  for (const El& o : overlays) {
    if (any_text(o, text)) return true;
  }
  return false;
}

TEST(ReportDialog, TheRecordingSectionOnlyWithARecordingAndItsAudioOnlyWhenTicked) {
  auto link = report_link();
  MainWindow w(link);
  w.open_report(kId);
  ASSERT_TRUE(w.reports.report);
  EXPECT_FALSE(w.reports.report->recording) << "no recording is kept in the test's data folder";
  EXPECT_FALSE(dialog_shows(w, "Send this recording too"));
  EXPECT_TRUE(dialog_shows(w, "Edit the text to what you meant."));
  w.reports.report->send_audio = true;  // ticked, but nothing to attach
  w.reports.report_text = EditState::from_text("send it to Myra");
  w.send_report();
  ASSERT_EQ(sent_reports(*link).size(), 1u);
  EXPECT_FALSE(sent_reports(*link)[0].audio);

  w.open_report(kId);
  w.reports.report->recording = "OggS";  // a recording of no length
  EXPECT_TRUE(dialog_shows(w, "Send this recording too"));
  EXPECT_TRUE(dialog_shows(w, "0:00 / 0:00"));
  EXPECT_TRUE(dialog_shows(w, "Play the recording"));
  w.reports.report->send_audio = true;
  w.reports.report_text = EditState::from_text("send it to Myra");
  // The first send was not answered, so its id would hold back this one.
  w.reports.sending.clear();
  w.send_report();
  ASSERT_EQ(sent_reports(*link).size(), 2u);
  EXPECT_EQ(sent_reports(*link)[1].audio, "OggS");
}

TEST(ReportDialog, WordDiff) {
  using K = DiffWord::Kind;
  // The double space makes no difference, the letter case does, and the removed word comes before
  // the added one.
  const auto diff = word_diff("send the draft to mira", "send the  draft to Myra");
  ASSERT_TRUE(diff);
  EXPECT_EQ(*diff, (std::vector<DiffWord>{{"send", K::Same}, {"the", K::Same}, {"draft", K::Same}, {"to", K::Same},
                                          {"mira", K::Removed}, {"Myra", K::Added}}));
  std::string long_text;
  for (int i = 0; i < 401; ++i) long_text += "word ";
  EXPECT_FALSE(word_diff(long_text, "word"));
  // Dropping the first five characters, "word ", leaves 400 words, the most that are still
  // compared.
  EXPECT_TRUE(word_diff(long_text.substr(5), "word"));
}

}  // namespace
}  // namespace talvo::main_window
