/*
 * Builds the report dialog and the card that follows a send from the window's report state, and
 * appends them to the overlays. Building only reads that state; changes happen later, in handlers
 * that are given the live window when they run and capture no reference to what was drawn. The
 * card and the dialog depend on separate optionals, so either can show without the other. Within
 * the dialog, the trimmed text is compared with the pasted one, and the result decides the diff,
 * the hint and whether Send can be pressed.
 */
#include "main_window/report_dialog_view.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "base/white_space.h"
#include "kelp/fields/edit_ops.h"
#include "kelp_kit/controls/button.h"
#include "kelp_kit/controls/checkbox.h"
#include "kelp_kit/controls/progress.h"
#include "kelp_kit/status/dialog.h"
#include "kelp_kit/status/status_card.h"
#include "kelp_kit/text_box/text_box.h"
#include "main_window/look.h"

namespace talvo::main_window {
namespace {

using kelp_kit::ButtonConfig;
using kelp_kit::ButtonKind;
using kelp_kit::ControlState;

// Wraps an action that needs only the window into a kit button, so callers need not deal with the
// second argument of a press handler.
El pressable_button(std::string key, std::string label, ButtonKind kind, ControlState state,
                    std::function<void(MainWindow&)> act, const KitTheme& t) {
  // The key goes on the button itself: a disabled button drops its modifiers,
  // and it is still the same button to a screen reader and to the next frame.
  kelp_kit::Modifiers mods;
  // The press handler takes a copy of `act`, so the modifier keeps its own and still has an action
  // to give if it is applied again.
  mods.push_back([act = std::move(act)](El e) mutable {
    return std::move(e).on_press([act](MainWindow& s, Tx&) { act(s); });
  });
  return kelp_kit::Button::view(
             ButtonConfig{.label = std::move(label), .modifiers = std::move(mods), .size = 2, .state = state, .kind = kind}, t)
      .key(std::move(key));
}

// An error in `c` means that a take-back failed, and switches icon, title, key and description
// together. `until` is not read here: the card shows for as long as the state holds a
// confirmation.
void confirmation_card(const ReportConfirmation& c, const KitTheme& t, std::vector<El>& overlays) {
  const bool failed = c.error.has_value();
  std::vector<El> actions;
  // Both captions run the same call, since trying again is simply another take-back.
  actions.push_back(pressable_button(failed ? "report-try-again" : "report-undo", failed ? "Try again" : "Undo",
                                     ButtonKind::Ghost, ControlState::Normal,
                                     [](MainWindow& s) { s.take_back_report(); }, t));
  kelp_kit::Modifiers close;
  // Closing the card drops the confirmation alone; it does not ask for the report back.
  close.push_back([](El e) { return std::move(e).on_press([](MainWindow& s, Tx&) { s.reports.confirmation.reset(); }); });
  kelp_kit::StatusCardConfig card{
      .icon = failed ? std::nullopt : std::optional<El>(tinted_icon(*t.icons.icon_check, 16, t.colors.success)),
      .title = failed ? "The report was not taken back" : "Report sent",
      .actions = std::move(actions),
      .key = failed ? "report-undo-failed" : "report-sent",
      .description = failed ? c.error : std::optional<std::string>("Thanks. It helps Talvo get better."),
      .close = std::move(close),
  };
  std::vector<El> cards;
  cards.push_back(kelp_kit::StatusCard::view(std::move(card), t));
  overlays.push_back(kelp_kit::StatusCard::region(std::move(cards)));
}

El heading(std::string_view text, const KitTheme& t) { return styled_text(text, text_style(13, 600, 18), t.colors.label); }

// Joins the words with single spaces and colours the changed ones through spans of byte offsets
// into the joined text. For "send the draft to" followed by a removed "mira" and an added "Myra",
// the spans are [18, 22) and [23, 27).
El diff_text(const std::vector<DiffWord>& words, const KitTheme& t) {
  std::string text;
  std::vector<kelp::el::TextSpan> spans;
  for (const DiffWord& w : words) {
    if (!text.empty()) text.push_back(' ');
    // Taken after the space is appended, so that the background does not cover the gap before the
    // word.
    const auto start = static_cast<std::uint32_t>(text.size());
    text += w.word;
    if (w.kind == DiffWord::Kind::Same) continue;
    const kelp_kit::Color c = w.kind == DiffWord::Kind::Removed ? t.colors.danger_text : t.colors.success_text;
    spans.push_back({.color = c, .background = t.translucent(c, 0.12f), .start = start,
                     .end = static_cast<std::uint32_t>(text.size())});
  }
  return El::rich_text(std::move(text), std::move(spans)).text_style(t.text_styles.body).color(t.colors.label);
}

// Whole seconds, cut and not rounded, as minutes and two-digit seconds: 75.9 gives "1:15". Minutes
// do not roll over into hours, so 3600 gives "60:00". The value must not be negative, because it
// is converted to an unsigned integer.
std::string clock_text(double seconds) {
  const auto whole = static_cast<std::uint64_t>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(whole / 60),
                static_cast<unsigned long long>(whole % 60));
  return text;
}

// The position of a playback of this transcript, capped at its length; 0 otherwise.
double played_seconds(const ReportState& rs, const ReportDialog& r) {
  if (!rs.playback || rs.playback->id != r.id) return 0;
  // The position is the time since the start, not something asked of the player, so it moves on
  // screen only when the view is built again.
  const double since = std::chrono::duration<double>(MonoClock::now() - rs.playback->started).count();
  // A 12-second playback started 15 seconds ago reads 12. The duration must not be negative, as
  // clamp needs its lower bound to be no greater than the upper.
  return std::clamp(since, 0.0, rs.playback->duration.count());
}

// A playback of another transcript counts as none here: the button then offers to play, and the
// position is 0.
El recording_section(const ReportState& rs, const ReportDialog& r, const KitTheme& t) {
  const bool playing = rs.playback && rs.playback->id == r.id;
  const double position = played_seconds(rs, r);
  kelp_kit::Modifiers play;
  // One key and one handler serve both starting and stopping, so the button keeps its identity
  // while its label and icon change.
  play.push_back([](El e) {
    return std::move(e).key("report-play").on_press([](MainWindow& s, Tx&) { s.toggle_playback(); });
  });
  // The bar shows position over length, at most 1: 3 of 12 seconds gives 0.25. The floor of 0.001
  // keeps a recording of no length from dividing by zero.
  El player = El()
                  .key("report-player")
                  .align_items(kelp::el::item_align::center)
                  .gap(12)
                  .child(kelp_kit::Button::view(ButtonConfig{.label = playing ? "Stop" : "Play the recording",
                                                             .modifiers = std::move(play),
                                                             .icon = &app_icon(playing ? "talvo-stop" : "talvo-play"),
                                                             .size = 2},
                                                t))
                  .child(El().flex(1).min_width(0).child(kelp_kit::ProgressBar::view(
                      kelp_kit::ProgressBar{.value = static_cast<float>(std::min(1.0, position / std::max(r.duration_s, 0.001)))}, t)))
                  .child(styled_text(clock_text(position) + " / " + clock_text(r.duration_s), t.text_styles.small, t.colors.text_muted));
  kelp_kit::Modifiers tick;
  tick.push_back([](El e) {
    return std::move(e).key("report-send-audio").on_press([](MainWindow& s, Tx&) {
      // The dialog is looked up again at the press, since the optional may have been emptied after
      // the checkbox was drawn.
      if (s.reports.report) s.reports.report->send_audio = !s.reports.report->send_audio;
    });
  });
  El checkbox = kelp_kit::Checkbox::view(
      kelp_kit::Checkbox{.modifiers = std::move(tick),
                         .label = "Send this recording too",
                         .description = "Only this one. Talvo uses it to improve dictation and deletes it within 30 days.",
                         .checked = r.send_audio},
      t);
  return El::column().key("report-recording").gap(10).child(heading("Recording", t)).child(std::move(player)).child(std::move(checkbox));
}

}  // namespace

// `index` must be below the size of kReportReasons, as the lookup is unchecked. `chosen` may be
// kNoReason, which equals no valid index and so leaves every button outlined. Pressing the chosen
// reason again clears it in choose_reason.
El report_reason_button(std::uint8_t index, std::uint8_t chosen, const KitTheme& t) {
  const ReportReason& r = kReportReasons[index];
  return pressable_button(std::string("reason-") + r.wire, r.label, index == chosen ? ButtonKind::Strong : ButtonKind::Outline,
                          ControlState::Normal, [index](MainWindow& s) { s.choose_reason(index); }, t);
}

void report_dialog(const MainWindow& w, const KitTheme& t, std::vector<El>& overlays) {
  const ReportState& rs = w.reports;
  // Comes before the early return, because the card has to show once the dialog is closed.
  if (rs.confirmation) confirmation_card(*rs.confirmation, t, overlays);
  if (!rs.report) return;
  const ReportDialog& r = *rs.report;
  const std::string meant(base::trim_white_space(rs.report_text.text));
  // An emptied text does not count as a change, so it cannot be sent as a correction.
  const bool changed = !meant.empty() && meant != r.pasted;
  // Both sets are keyed by transcript id and live outside the dialog, so closing and reopening it
  // still shows a send or take-back that is under way.
  const bool taking_back = rs.taking_back.contains(r.id);
  const bool sending = rs.sending.contains(r.id);

  kelp_kit::TextArea area{
      .rows = kelp_kit::TextAreaRows{3, 11},
      .edit = rs.report_text,
      .placeholder = "The text you wanted",
      .label = "What you meant",
  };
  // Typing goes into the same EditState that is trimmed above and that send_report sends from.
  area.modifiers.push_back([](El e) {
    return std::move(e).bind_edit([](MainWindow& s) -> EditState& { return s.reports.report_text; });
  });
  // Submitting from the text box puts a line break in place of the selection; the report goes out
  // through the Send button alone.
  area.modifiers.push_back([](El e) {
    return std::move(e).on_submit([](MainWindow& s, Tx&) {
      EditState& edit = s.reports.report_text;
      static_cast<void>(kelp::edit::replace_selection(edit, "\n"));
    });
  });
  // Only this column scrolls, within its 440 limit. The error and the buttons are added to the
  // dialog as separate items, so a long text does not push them out of reach.
  El body = El::column()
                .key("report-body")
                .gap(18)
                .padding_x(16)
                .padding_bottom(2)
                .max_height(440)
                .overflow(kelp::el::Overflow::Hidden, kelp::el::Overflow::Scroll)
                .child(El::column().gap(8).child(heading("What you meant", t)).child(
                    kelp_kit::TextBox::view_plain(std::move(area), t).key("report-text").width_percent(1).min_height(80)));
  if (changed) {
    // At 401 words or more on either side there is no diff, and the section is left out while Send
    // stays available. A change of spacing alone gives a diff with nothing coloured.
    if (const auto diff = word_diff(r.pasted, meant)) {
      body = std::move(body).child(El::column().key("report-diff").gap(4)
                                       .child(styled_text("Change from what Talvo pasted", t.text_styles.small, t.colors.text_muted))
                                       .child(diff_text(*diff, t)));
    }
  }
  El reasons = El().flex_wrap(kelp::el::FlexWrap::Wrap).gap(6);
  for (std::uint8_t i = 0; i < kReportReasons.size(); ++i) reasons = std::move(reasons).child(report_reason_button(i, r.reason, t));
  body = std::move(body).child(El::column().key("report-reasons").gap(8).child(heading("What went wrong?", t)).child(std::move(reasons)));
  if (r.recording) body = std::move(body).child(recording_section(rs, r, t));

  // A take-back is named first because it disables Send even when the text has changed.
  const char* hint = taking_back ? "Taking back your last report for this dictation."
                     : changed   ? "Talvo sends what it heard, what it pasted, and your text."
                                 : "Edit the text to what you meant.";
  // Send needs a changed text and neither a send nor a take-back running for this transcript.
  // Cancel stays enabled throughout; closing the dialog does not stop a send already made.
  El actions = El()
                   .key("report-actions")
                   .align_items(kelp::el::item_align::center)
                   .gap(8)
                   .padding(16)
                   .child(El::text(hint).text_style(t.text_styles.small).color(t.colors.text_muted).wrap().flex(1).min_width(0))
                   .child(pressable_button("report-cancel", "Cancel", ButtonKind::Ghost, ControlState::Normal,
                                           [](MainWindow& s) { s.close_report(); }, t))
                   .child(pressable_button("report-send", sending ? "Sending\u2026" : "Send", ButtonKind::Primary,
                                           changed && !sending && !taking_back ? ControlState::Normal : ControlState::Disabled,
                                           [](MainWindow& s) { s.send_report(); }, t));
  std::vector<El> content;
  content.push_back(std::move(body));
  // A refused or failed send is explained just above the buttons, with the dialog still open and
  // the text kept for another try.
  if (r.error) content.push_back(El::column().padding_top(16).padding_x(16).child(callout(*r.error, error_tone(t), t.text_styles.body)));
  content.push_back(std::move(actions));
  // `open` is fixed at true because this point is reached only while a report is held. Cancel, the
  // close button and dismissal all go through close_report, so the state alone decides whether the
  // dialog shows.
  kelp_kit::DialogConfig dialog{
      .key = "report",
      .title = "Report a problem",
      .body = std::move(content),
      .description = r.label,
      .dismiss = [](El panel) {
        return std::move(panel).on_dismiss(kelp::el::DismissFlag::OutsidePress, [](MainWindow& s, Tx&) { s.close_report(); });
      },
      .close = [](El button) { return std::move(button).on_press([](MainWindow& s, Tx&) { s.close_report(); }); },
      .max_width = 560,
      .open = true,
      .content_height = true,
  };
  kelp_kit::Dialog::view(std::move(dialog), t, overlays);
}

}  // namespace talvo::main_window
