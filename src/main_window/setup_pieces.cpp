/*
 * Builds the elements that the setup steps share, such as buttons, status lines and checklist
 * rows, and two views that lead into setup from outside it: a settings row and a progress bar. The
 * views read the window and its store through const references and keep nothing between calls.
 * Changes go the other way, through press handlers that get a mutable MainWindow and call
 * open_setup or show_page. Elements are built by moving, so a chain on a named element has to be
 * assigned back or its result is lost.
 */
#include "kelp_kit/controls/progress.h"
#include "main_window/blocks.h"
#include "main_window/look.h"
#include "main_window/setup_views.h"

namespace talvo::main_window {
namespace {

using kelp::el::item_align::center;
using kelp_kit::ButtonConfig;
using kelp_kit::ButtonKind;
using kelp_kit::ControlState;

// Changes the element in place, unlike the chained calls, and takes the column gap before the row
// gap.
void set_gaps(El& e, float column, float row) {
  e.style_mut().set_gap_xy(column, row);
}

// Setup's next step in the Transcripts card's words.
const char* next_step_name(SetupStep s) {
  // Without a default, a compiler can warn when a step is added and not named here. The return
  // after the switch covers a value outside the enum.
  switch (s) {
    case SetupStep::account: return "sign in";
    case SetupStep::microphone: return "check your microphone";
    case SetupStep::shortcut: return "learn your shortcut";
    case SetupStep::try_it: return "try one dictation";
  }
  return "sign in";
}

El setup_done_box(const kelp_kit::KitTheme& t) {
  return setup_step_box(t)
      .child(setup_status_line("Setup is done.", done_color(t), done_color(t), t))
      .child(El::text("You can change these settings at any time in Settings.")
                 .text_style(t.text_styles.body)
                 .color(t.colors.text_muted)
                 .wrap()
                 .flex(1)
                 .min_width(0))
      .child(setup_button("setup-open-settings", "Open Settings", ButtonKind::Neutral, 2, true,
                          [](MainWindow& s) { s.show_page(kPageSettings); }, t));
}

}  // namespace

kelp_kit::Color done_color(const kelp_kit::KitTheme& t) { return t.colors.success_text; }
kelp_kit::Color mark_fill(const kelp_kit::KitTheme& t) { return t.colors.accent; }

// press is a plain function pointer, so a handler can be a lambda without captures and has to
// reach its state through the MainWindow argument. The key and the label are copied into strings,
// while icon is handed on as a pointer.
El setup_button(std::string_view key, std::string_view label, ButtonKind kind, std::uint8_t size, bool enabled,
                void (*press)(MainWindow&), const kelp_kit::KitTheme& t, const kelp_kit::KitIcon* icon) {
  kelp_kit::Modifiers mods;
  if (press != nullptr) {
    // This works in two stages: the modifier receives the button's element and then attaches the
    // press handler to it. The pointer is captured by value, so the handler does not depend on
    // this call's locals.
    mods.push_back([press](El e) { return std::move(e).on_press([press](MainWindow& s, Tx&) { press(s); }); });
  }
  // The handler is attached whether or not enabled is set; a disabled button differs just in the
  // state passed to the control.
  return kelp_kit::Button::view(ButtonConfig{.label = std::string(label),
                                             .modifiers = std::move(mods),
                                             .icon = icon,
                                             .size = size,
                                             .state = enabled ? ControlState::Normal : ControlState::Disabled,
                                             .kind = kind},
                                t)
      .key(std::string(key));
}

// The order is fixed, modifiers first and the key last. Control and shift with a key give "Ctrl",
// "Shift" and the key's name; modifiers alone give no last entry, and an empty shortcut gives an
// empty list. The step views pass this list next to held flags that carry no names, so a change of
// order here can break that match.
std::vector<std::string> shortcut_labels(const shortcut::Shortcut& s) {
  std::vector<std::string> labels;
  if (s.control) labels.emplace_back("Ctrl");
  if (s.alt) labels.emplace_back("Alt");
  if (s.shift) labels.emplace_back("Shift");
  if (s.platform) labels.emplace_back("Super");
  if (s.key) labels.push_back(shortcut::key_display_name(*s.key));
  return labels;
}

// Callers append the content. In this file it ends with a button, which sits 10 from the right
// edge while the content starts 16 from the left.
El setup_step_box(const kelp_kit::KitTheme& t) {
  El box = El()
               .align_items(center)
               .gap(12)
               .padding_y(10)
               .padding_right(10)
               .padding_left(16)
               .radius(12)
               .border(1, t.colors.hairline)
               .background(t.colors.surface);
  return box;
}

// The dot has its own colour so that it can signal a state while the text stays neutral, as the
// running microphone check does with a red dot. A radius of 3 on a size of 6 makes it round.
El setup_status_line(std::string_view text, kelp_kit::Color dot, kelp_kit::Color text_color, const kelp_kit::KitTheme& t) {
  return El()
      .align_items(center)
      .gap(6)
      .child(El().size(6, 6).radius(3).background(dot))
      .child(El::text(text).text_style(t.text_styles.body_strong).color(text_color).wrap().min_width(0));
}

El setup_progress_row(std::string_view title, std::string_view text, const kelp_kit::KitTheme& t) {
  return El()
      .align_items(center)
      .gap(12)
      .child(kelp_kit::Spinner::view(kelp_kit::Loader{.size = 16}, t))
      .child(El::column()
                 .gap(2)
                 .flex(1)
                 .min_width(0)
                 .child(styled_text(title, t.text_styles.body_strong, t.colors.label))
                 .child(El::text(text).text_style(t.text_styles.body).color(t.colors.text_muted).wrap()));
}

El setup_hint_card(std::string_view label, std::string_view heading, std::string_view text, const kelp_kit::KitTheme& t) {
  El badge = El()
                 .padding_y(1)
                 .padding_x(7)
                 .radius(4)
                 .background(t.translucent(t.colors.accent, 0.12f))
                 .child(styled_text(label, text_style(11, 700, 0), t.colors.accent));
  // The badge sits in a column of fixed width, so headings start at 16 + 70 + 12 = 98 whether the
  // badge says "Hold" or "Release". Aligning to the start keeps the badge at the top when the text
  // wraps.
  return El()
      .align_items(kelp::el::item_align::start)
      .gap(12)
      .padding_y(12)
      .padding_x(16)
      .child(El().width(70).child(std::move(badge)))
      .child(El::column()
                 .gap(2)
                 .flex(1)
                 .min_width(0)
                 .child(El::text(heading).text_style(t.text_styles.body_strong).color(t.colors.label).wrap())
                 .child(El::text(text).text_style(t.text_styles.body).color(t.colors.text_muted).wrap()));
}

// A pending row shows the number n, and the other states replace it with a mark. n is also part of
// the element's key, so rows in one list need different numbers. The fixed label width makes the
// texts line up, at 16 + 18 + 12 + 80 + 12 = 138.
El setup_check_row(int n, std::string_view label, const StepState& state, std::optional<El> trailing,
                   const kelp_kit::KitTheme& t) {
  const TextStyle mark_style = text_style(11, 700, 0);
  El badge = El().size(18, 18).radius(9).align_items(center).justify_content(kelp::el::content_align::center);
  kelp_kit::Color label_color = t.colors.label, text_color = t.colors.text_muted;
  switch (state.state) {
    case CheckRowState::Pending:
      badge = std::move(badge).border(1, t.colors.control_border).child(styled_text(std::to_string(n), mark_style, t.colors.text_faint));
      label_color = text_color = t.colors.text_faint;
      break;
    case CheckRowState::Active:
      badge = std::move(badge).border(2, t.colors.accent).child(El().size(6, 6).radius(3).background(t.colors.accent));
      break;
    // Stopped means over but not confirmed: the tick is muted and the text keeps its neutral
    // colour. recording_row uses it while the text is being made and for a failure after the
    // shortcut was used.
    case CheckRowState::Stopped:
      badge = std::move(badge).background(t.translucent(t.colors.accent, 0.12f)).child(styled_text("\u2713", mark_style, t.colors.text_muted));
      break;
    case CheckRowState::Done:
      badge = std::move(badge).background(done_color(t)).child(styled_text("\u2713", mark_style, t.colors.raised_fill));
      text_color = done_color(t);
      break;
    case CheckRowState::Failed:
      badge = std::move(badge).background(t.colors.danger_text).child(styled_text("\u2715", mark_style, t.colors.raised_fill));
      text_color = t.colors.danger_text;
      break;
  }
  El row = El()
               .key("setup-check-" + std::to_string(n))
               .align_items(center)
               .gap(12)
               .min_height(44)
               .padding_y(8)
               .padding_x(16)
               .child(std::move(badge))
               .child(styled_text(label, t.text_styles.body_strong, label_color).width(80))
               .child(El::text(state.text).text_style(t.text_styles.body).color(text_color).wrap().flex(1).min_width(0));
  return std::move(row).child_opt(std::move(trailing));
}

// Callers choose just the border's colour. Its width and the field's height stay the same, so the
// row does not jump when key capture begins.
El setup_shortcut_field(const kelp_kit::KitTheme& t, kelp_kit::Color border, El content) {
  return El()
      .key("setup-shortcut-field")
      .align_items(center)
      .height(34)
      .padding_x(6)
      .radius(8)
      .background(t.colors.raised_fill)
      .border(1.5f, border)
      .child(std::move(content));
}

El setup_card(const MainWindow& w, const kelp_kit::KitTheme& t) {
  const StoreFacts& store = w.link->store();
  const bool complete = store.progress.status == SetupStatus::complete;
  // Disabled while the store loads, since the status that picks the label and the description may
  // not be the stored one yet.
  El button = setup_button("setup-run", complete ? "Run setup" : "Resume setup", ButtonKind::Neutral, 2, !store.loading,
                           [](MainWindow& s) { s.open_setup(); }, t);
  El row = setting_row("Setup", complete ? std::nullopt : std::optional<std::string>("Not done yet."), std::nullopt,
                       std::move(button), t)
               .flex_wrap(kelp::el::FlexWrap::Wrap);
  set_gaps(row, 16, 8);
  if (w.setup.error) row = std::move(row).child(note_text(*w.setup.error, t.colors.danger_text, t.text_styles.body));
  return row;
}

std::optional<El> setup_status_view(const MainWindow& w, const kelp_kit::KitTheme& t) {
  const StoreFacts& store = w.link->store();
  // Until the window has made its first setup check there is nothing to show, which keeps the bar
  // from flashing up for a user whose setup is complete.
  if (w.setup_open || store.loading || !w.setup_checked) return std::nullopt;
  // This has to come before the test for complete: finishing sets setup_done and also stores
  // complete, so in the other order the done box would not appear.
  if (w.setup_done) return setup_done_box(t);
  if (store.progress.status == SetupStatus::complete) return std::nullopt;
  const bool signed_in = w.status.account == AccountStage::SignedIn;
  // The sign-in is read from the live account status and the other three from the store, so n runs
  // from 0 to 4 and drops by one when the user signs out.
  const int n = int(store.progress.microphone_checked) + int(store.progress.shortcut_checked) +
                int(store.progress.dictation_tried) + int(signed_in);
  // The track is 64 wide and each finished part fills 16 of it, so n = 3 gives 48.
  El bar = El()
               .size(64, 6)
               .radius(3)
               .background(t.colors.control_track)
               .child(El().width(16.0f * n).height_percent(1).radius(3).background(mark_fill(t)));
  // Signed out, the next step is the sign-in whatever the store holds. Signed in, with just the
  // microphone checked and shortcut as the stored step, this reads "Setup: 2 of 4 done. Next:
  // learn your shortcut."
  El words = El()
                 .flex_wrap(kelp::el::FlexWrap::Wrap)
                 .gap(4)
                 .flex(1)
                 .min_width(0)
                 .child(styled_text("Setup: " + std::to_string(n) + " of 4 done.", t.text_styles.body_strong, t.colors.label))
                 .child(styled_text(std::string("Next: ") + next_step_name(signed_in ? store.progress.step : SetupStep::account) + ".",
                                    t.text_styles.body, t.colors.text_muted));
  El box = setup_step_box(t)
               .child(std::move(bar))
               .child(std::move(words))
               .child(setup_button("setup-resume", "Resume setup", ButtonKind::Primary, 2, true,
                                   [](MainWindow& s) { s.open_setup(); }, t));
  El bar_row = El::column().key("setup-bar").gap(8).child(std::move(box));
  // A refused start leaves its reason here until setup opens. The button above stays enabled, so
  // the user can try again.
  if (w.setup.error) {
    bar_row = std::move(bar_row).child(callout("Setup cannot start now. " + *w.setup.error, error_tone(t), t.text_styles.body));
  }
  return bar_row;
}

}  // namespace talvo::main_window
