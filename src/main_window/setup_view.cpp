/*
 * Builds the element tree of the setup flow: a progress strip on top, the current step's body in
 * the middle and a footer with the buttons. `setup_view` reads the window's state, works out the
 * done flags once and hands them to both the strip and the footer, so the check marks and the
 * count agree. The account step's body is built here, while the other three come from their own
 * builders. Nothing here changes the state while building. Changes come from the button handlers,
 * which get the window when pressed and call its setup operations or ask the controller.
 */
#include <array>

#include "main_window/blocks.h"
#include "main_window/look.h"
#include "main_window/setup_views.h"

namespace talvo::main_window {
namespace {

using kelp::el::item_align::center;
using kelp_kit::ButtonKind;

// `stepper` is the short name in the progress strip; `title` and `description` fill the page
// header of the step being shown.
struct StepText {
  const char* stepper;
  const char* title;
  const char* description;
};

// Indexed by the number of a `SetupStep`, so the rows must stand in the order of that enum. The
// `flags` array in `stepper` follows the same order. A step that is added or moved has to change
// in all three places, and the counts of 4 in the loop and in the texts go with it.
constexpr std::array<StepText, 4> kSteps{{
    {"Account", "Sign in", "Talvo opens your browser. You sign in there. You do not type a password in Talvo."},
    {"Microphone", "Check your microphone", "Choose a microphone. Then start a short level check."},
    {"Shortcut", "Learn your shortcut", "You use one shortcut to dictate in any app."},
    {"Try it", "Try one dictation", "Test the full path here in Talvo. The text does not go into other apps."},
}};

// The enum's own value is the index, so the first step has to be 0 for `kSteps` and the "Step n of
// 4" text to come out right.
int setup_step_index(SetupStep s) { return static_cast<int>(s); }

// `i` counts from 0 and the circle shows `i + 1`, so the item at index 2 reads "3". The colours
// start out as those of a step not yet reached, and the two branches below replace them.
El stepper_item(int i, bool current, bool done, const kelp_kit::KitTheme& t) {
  kelp_kit::Color fill = t.colors.raised_fill, border = t.colors.control_border, number = t.colors.text_faint,
                  label = t.colors.text_faint;
  std::string mark = std::to_string(i + 1);
  // Tested before `done`, so a finished step the user has gone back to shows its number in the
  // filled circle, not the check mark.
  if (current) {
    fill = border = mark_fill(t);
    number = t.colors.white;
    label = t.colors.label;
  } else if (done) {
    fill = border = t.translucent(t.colors.accent, 0.12f);
    number = t.colors.accent;
    label = t.colors.text_muted;
    mark = "\u2713";
  }
  El circle = El()
                  .size(20, 20)
                  .radius(10)
                  .border(1, border)
                  .background(fill)
                  .align_items(center)
                  .justify_content(kelp::el::content_align::center)
                  .child(styled_text(mark, text_style(11, 700, 0), number));
  return El()
      .key("setup-step-" + std::to_string(i))
      .gap(6)
      .align_items(center)
      .child(std::move(circle))
      .child(styled_text(kSteps[i].stepper, t.text_styles.small_strong, label));
}

// The brand on the left and the empty box on the right are both 84 wide, which keeps the steps
// centred in the strip. Changing one width without the other shifts them sideways.
El stepper(const MainWindow& w, const SetupDone& done, const kelp_kit::KitTheme& t) {
  // Same order as `kSteps`, because the loop uses one index for both.
  const std::array<bool, 4> flags{done.account, done.microphone, done.shortcut, done.try_it};
  El steps = El().flex(1).gap(8).align_items(center).justify_content(kelp::el::content_align::center);
  for (int i = 0; i < 4; ++i) {
    // The rule goes in front of each item except the first, so four steps get three rules. The
    // builder calls run on a moved element, and the result has to be assigned back to `steps` to
    // be kept.
    if (i > 0) steps = std::move(steps).child(El().key("setup-rule-" + std::to_string(i)).size(24, 1).background(t.colors.hairline));
    steps = std::move(steps).child(stepper_item(i, setup_step_index(w.setup.step) == i, flags[i], t));
  }
  El brand = El().width(84).gap(8).align_items(center).child(app_mark(t)).child(
      styled_text("Talvo", text_style(14, 600, 20), t.colors.label));
  return El()
      .key("setup-steps")
      .height(56)
      .gap(16)
      .align_items(center)
      .padding_x(20)
      .border_sides(0, 0, 1, 0, t.colors.hairline)
      .child(std::move(brand))
      .child(std::move(steps))
      .child(El().width(84));
}

// How the footer's right-hand button looks for the current state. What a press does is not part of
// it: `footer` gives the button the same handler for each label.
struct Primary {
  const char* label;
  ButtonKind kind;
  bool enabled;
};

// The account step has no skip label: its button stays disabled until the user is signed in. The
// microphone and try-it steps can be skipped, and they turn to a primary "Continue" or "Finish"
// once their check has succeeded.
Primary primary_button(const MainWindow& w) {
  // May be empty. The microphone and try-it cases test it before reading it, and without a
  // snapshot they fall through to their plain skip button.
  const std::optional<SetupFacts>& snap = w.setup.snapshot;
  switch (w.setup.step) {
    case SetupStep::account:
      return {"Continue", ButtonKind::Primary, w.status.account == AccountStage::SignedIn};
    case SetupStep::microphone:
      // The check is still running here, so the label says that going on also stops it.
      if (snap && snap->mic.state == MicState::Listening) return {"Stop and skip", ButtonKind::Neutral, true};
      if (snap && snap->mic.state == MicState::SoundFound) return {"Continue", ButtonKind::Primary, true};
      return {"Skip this step", ButtonKind::Neutral, true};
    // Disabled while a shortcut is being captured, so the step cannot be left through this button
    // in the middle of a capture.
    case SetupStep::shortcut: return {"Continue", ButtonKind::Primary, !w.capture.running()};
    case SetupStep::try_it:
      if (snap && (snap->practice.stage == PracticeStage::Listening || snap->practice.stage == PracticeStage::Writing)) {
        // Same label as the idle case below, but disabled: a practice dictation that is listening
        // or writing has to end before setup can be finished here.
        return {"Skip and finish", ButtonKind::Neutral, false};
      }
      if (snap && snap->practice.stage == PracticeStage::Done) return {"Finish", ButtonKind::Primary, true};
      return {"Skip and finish", ButtonKind::Neutral, true};
  }
  // Reached only if the step holds a value outside the cases above; the button is then shown but
  // cannot be pressed.
  return {"Continue", ButtonKind::Primary, false};
}

El footer(const MainWindow& w, const SetupDone& done, const kelp_kit::KitTheme& t) {
  El row = El()
               .key("setup-footer")
               .height(60)
               .gap(8)
               .align_items(center)
               .padding_x(20)
               .border_sides(1, 0, 0, 0, t.colors.hairline);
  // The account step is the first one, so it has nothing to go back to.
  if (w.setup.step != SetupStep::account) {
    // `setup_button` takes a plain function pointer, so the handlers cannot capture anything.
    // Whatever they need must be read from the `MainWindow` they are given.
    row = std::move(row).child(setup_button("setup-back", "Back", ButtonKind::Neutral, 3, true, [](MainWindow& s) { s.setup_back(); }, t));
  }
  const Primary next = primary_button(w);
  return std::move(row)
      .child(setup_button("setup-later", "Set up later", ButtonKind::Subtle, 3, true, [](MainWindow& s) { s.close_setup(false); }, t))
      .child(El().key("setup-space").flex(1))
      .child(styled_text(std::to_string(done.count()) + " of 4 done", t.text_styles.small, t.colors.text_faint)
                 .key("setup-done")
                 .margin_right(6))
      .child(setup_button("setup-next", next.label, next.kind, 3, next.enabled, [](MainWindow& s) { s.setup_continue(); }, t));
}

El sign_in_row(const kelp_kit::KitTheme& t) {
  return El()
      .gap(16)
      .align_items(center)
      .child(El::column()
                 .flex(1)
                 .min_width(0)
                 .gap(2)
                 .child(styled_text("Sign in with your browser", t.text_styles.body_strong, t.colors.label))
                 .child(El::text("No account? You can make one on the same page.")
                            .text_style(t.text_styles.body)
                            .color(t.colors.text_muted)
                            .wrap()))
      .child(setup_button("setup-sign-in", "Sign in with browser", ButtonKind::Primary, 3, true,
                          [](MainWindow& s) {
                            // The state is read again at the press, because the row was built from
                            // an earlier one. If a sign-in has begun since then, or a sign-out is
                            // under way, the press does nothing.
                            const ControllerFacts& c = s.link->controller();
                            if (c.auth == Auth::SignedOut && !c.signing_out) s.link->ask(Ask::BeginSignIn);
                          },
                          t, &app_icon("talvo-person")));
}

El signed_in_block(const kelp_kit::KitTheme& t) {
  El badge = El()
                 .size(32, 32)
                 .radius(16)
                 .align_items(center)
                 .justify_content(kelp::el::content_align::center)
                 .background(t.translucent(t.colors.accent, 0.12f))
                 .child(tinted_icon(app_icon("talvo-person"), 14, t.colors.accent));
  El row = El()
               .gap(12)
               .align_items(center)
               .padding_y(14)
               .padding_x(16)
               .child(std::move(badge))
               .child(El::column()
                          .flex(1)
                          .min_width(0)
                          .gap(2)
                          .child(styled_text("Signed in", t.text_styles.body_strong, t.colors.label))
                          .child(El::text("Talvo can dictate for this account.")
                                     .text_style(t.text_styles.body)
                                     .color(t.colors.text_muted)
                                     .wrap()))
               .child(setup_status_line("Ready", done_color(t), done_color(t), t));
  // `settings_card` takes its rows as a vector. The row is moved in, which a braced list could not
  // do, since it copies its elements.
  std::vector<El> rows;
  rows.push_back(std::move(row));
  return El::column()
      .gap(10)
      .child(settings_card("setup-account", std::move(rows), t))
      .child(El::text("To sign out later, use the account area at the bottom of the left bar.")
                 .text_style(t.text_styles.body)
                 .color(t.colors.text_muted)
                 .wrap());
}

// Puts an optional error callout above the content for the account's stage. `StartFailed` and
// `SignedIn` return their own content directly; the other stages fill `content`, which the end of
// the function wraps in a card.
El account_body(const MainWindow& w, const kelp_kit::KitTheme& t) {
  El body = El::column().gap(12);
  const AccountStage stage = w.status.account;
  // `StartFailed` is left out because it shows its own callout, and a "Sign-in did not work" text
  // above that one would name the wrong problem.
  if (w.status.message && stage != AccountStage::StartFailed) {
    // `NotPasted` gets the warning tone; other message kinds are shown as errors.
    const Tone tone = w.status.message->kind == StatusMessage::Kind::NotPasted ? warning_tone(t) : error_tone(t);
    body = std::move(body).child(callout("Sign-in did not work. " + w.status.message->text, tone, t.text_styles.body));
  }
  // Each case must either set this or return. A new stage that does neither would leave it empty
  // when it is dereferenced below.
  std::optional<El> content;
  switch (stage) {
    case AccountStage::Starting: content = setup_progress_row("Talvo is starting", "This takes a few seconds.", t); break;
    case AccountStage::StartFailed:
      return std::move(body).child(
          callout("Talvo could not start. Quit Talvo from the tray. Then open it again.", error_tone(t), t.text_styles.body));
    case AccountStage::Checking:
      content = setup_progress_row("Checking your account", "Talvo looks for a saved sign-in on this computer.", t);
      break;
    case AccountStage::SignedOut: content = sign_in_row(t); break;
    case AccountStage::SigningIn:
      content = setup_progress_row("Waiting for your browser", "Finish sign-in in the browser. Talvo updates by itself.", t)
                    .child(setup_button("setup-cancel-sign-in", "Cancel sign-in", ButtonKind::Subtle, 2, true,
                                        [](MainWindow& s) {
                                          // Checked again at the press, as the sign-in may have
                                          // ended since the button was built.
                                          const ControllerFacts& c = s.link->controller();
                                          if (c.auth == Auth::SigningIn && !c.signing_out) s.link->ask(Ask::CancelSignIn);
                                        },
                                        t));
      break;
    case AccountStage::SignedIn: return std::move(body).child(signed_in_block(t));
    case AccountStage::SigningOut: content = setup_progress_row("Signing out", "History stays on this device.", t); break;
  }
  std::vector<El> rows;
  // The same padding as the row in `signed_in_block`, so the card keeps its insets when the stage
  // changes to signed in.
  rows.push_back(std::move(*content).padding_y(14).padding_x(16));
  return std::move(body).child(settings_card("setup-account", std::move(rows), t));
}

}  // namespace

// With setup closed, the result is an empty element that fills the space. Of the step bodies, only
// the microphone step is given `layers`, for its floating menu.
El setup_view(const MainWindow& w, const kelp_kit::KitTheme& t, std::vector<El>& layers) {
  if (!w.setup_open) return El::column().width_percent(1).height_percent(1);
  const SetupDone done = w.setup_done_flags();
  const int i = setup_step_index(w.setup.step);
  El step_body;
  switch (w.setup.step) {
    case SetupStep::account: step_body = account_body(w, t); break;
    case SetupStep::microphone: step_body = setup_microphone_step(w, t, layers); break;
    case SetupStep::shortcut: step_body = setup_shortcut_step(w, t); break;
    case SetupStep::try_it: step_body = setup_try_it_step(w, t); break;
  }
  El header = El::column()
                  .gap(6)
                  .child(styled_text("Step " + std::to_string(i + 1) + " of 4", t.text_styles.small_strong, t.colors.accent))
                  .child(page_header(kSteps[i].title, kSteps[i].description, t));
  // Takes the height left between the strip and the footer. The minimum height of 0 lets it become
  // smaller than its content, so a long step scrolls here and the footer stays in view.
  El body = El::column()
                .key("setup-body")
                .flex(1)
                .min_height(0)
                .overflow(kelp::el::Overflow::Hidden, kelp::el::Overflow::Scroll)
                .padding_x(24)
                .padding_top(36)
                .padding_bottom(32)
                .child(El::column().width(560).gap(20).child(std::move(header)).child(std::move(step_body)));
  return El::column()
      .key("setup")
      .width_percent(1)
      .height_percent(1)
      .child(stepper(w, done, t))
      .child(std::move(body))
      .child(footer(w, done, t));
}

}  // namespace talvo::main_window
