// The bodies of the Microphone, Shortcut and TryIt steps of the setup view.
#include <algorithm>
#include <array>

#include "main_window/blocks.h"
#include "main_window/look.h"
#include "main_window/custom_labels.h"
#include "main_window/settings_page_view.h"
#include "main_window/setup_views.h"

namespace talvo::main_window {
namespace {

using kelp::el::item_align::center;
using kelp_kit::ButtonKind;

// One height factor per bar. The meter scales them all by a single fill value, so the bars show
// one level in a varied outline and not separate frequencies. The largest factor is 1, which lets
// one bar reach the full height.
constexpr std::array<float, 22> kMeterBars{0.35f, 0.55f, 0.8f, 0.6f, 0.95f, 0.7f, 0.5f, 0.85f, 1.0f, 0.65f, 0.45f,
                                           0.75f, 0.9f,  0.55f, 0.4f, 0.7f,  0.5f, 0.3f, 0.6f,  0.85f, 0.5f, 0.35f};

void set_row_gaps(El& e, float column, float row) {
  e.style_mut().set_gap_xy(column, row);
}

// Without a snapshot the views draw from default facts, so callers can read the result with no
// check of their own. Both helpers return copies.
MicCheckFacts mic_of(const MainWindow& w) { return w.setup.snapshot ? w.setup.snapshot->mic : MicCheckFacts{}; }
PracticeFacts practice_of(const MainWindow& w) { return w.setup.snapshot ? w.setup.snapshot->practice : PracticeFacts{}; }

// Turns each flag byte into a bool, nonzero meaning held, in the same order. The result is as long
// as part_flags, whatever the number of labels, and is empty without a snapshot.
std::vector<bool> held_flags(const MainWindow& w) {
  std::vector<bool> held;
  if (w.setup.snapshot) {
    for (std::uint8_t f : w.setup.snapshot->part_flags) held.push_back(f != 0);
  }
  return held;
}

// fill scales the bar heights and opacity scales the alpha of the bar colour, so a state can have
// tall but faded bars.
struct MeterLook {
  float fill;
  kelp_kit::Color bar;
  float opacity;
  const char* label;
  kelp_kit::Color label_color;
};

MeterLook meter_look(const MicCheckFacts& mic, const kelp_kit::KitTheme& t) {
  switch (mic.state) {
    // The level is raised by half and capped: 0.4 gives a fill of 0.6, and anything from about
    // 0.67 up gives full bars.
    case MicState::Listening: return {std::min(mic.level * 1.5f, 1.0f), mark_fill(t), 1.0f, "Listening", t.colors.label};
    // From here on the looks are fixed and no longer follow mic.level. Sound found shows the full
    // outline, dimmed to tell it from a loud signal during the check.
    case MicState::SoundFound: return {1, mark_fill(t), 0.55f, "Sound found", t.colors.text_muted};
    case MicState::LevelLow: return {0.22f, t.colors.warning_text, 1.0f, "Level is low", t.colors.warning_text};
    // Failed shares the look of Off, so the meter does not tell them apart; the callout below the
    // card gives the reason for a failure.
    case MicState::Off:
    case MicState::Failed: break;
  }
  return {0, mark_fill(t), 0.35f, "Check is off", t.colors.text_muted};
}

El meter(const MicCheckFacts& mic, const kelp_kit::KitTheme& t) {
  const MeterLook look = meter_look(mic, t);
  kelp_kit::Color bar = look.bar;
  // Multiplying keeps any transparency the theme colour already has, where an assignment would
  // replace it.
  bar.a *= look.opacity;
  El bars = El().height(26).flex(1).min_width(0).gap(3).align_items(center);
  for (std::size_t i = 0; i < kMeterBars.size(); ++i) {
    // The floor of 0.08 leaves a stub of 26 * 0.08 = 2.08 when the fill is 0, so the meter does
    // not look empty. At a fill of 0.6 the first bar is 26 * 0.35 * 0.6 = 5.46 high and the
    // tallest 15.6.
    bars = std::move(bars).child(El()
                                     .key("bar-" + std::to_string(i))
                                     .flex(1)
                                     .radius(2)
                                     .background(bar)
                                     .height(26 * std::max(kMeterBars[i] * look.fill, 0.08f)));
  }
  return El()
      .key("setup-meter")
      .height(44)
      .gap(12)
      .align_items(center)
      .padding_x(12)
      .radius(8)
      .background(t.colors.control_track)
      .child(std::move(bars))
      .child(styled_text(look.label, t.text_styles.small_strong, look.label_color));
}

// The three variants share one key, so they count as the same element while the label and the
// action change with the state.
El check_button(const MicCheckFacts& mic, const kelp_kit::KitTheme& t) {
  switch (mic.state) {
    case MicState::Off:
      return setup_button("setup-check", "Start check", ButtonKind::Primary, 2, true, [](MainWindow& s) { s.start_mic_check(); }, t);
    // Built by hand because setup_button has no way to pass the custom content that this label
    // needs.
    case MicState::Listening: {
      kelp_kit::Modifiers mods;
      mods.push_back([](El e) { return std::move(e).on_press([](MainWindow& s, Tx&) { s.stop_mic_check(); }); });
      return kelp_kit::Button::view(kelp_kit::ButtonConfig{.label = "Stop check",
                                                           .modifiers = std::move(mods),
                                                           .content = stop_check_label(t.colors.danger_text),
                                                           .size = 2},
                                    t)
          .key("setup-check");
    }
    // Covers SoundFound, LevelLow and Failed, the states in which a check has already ended.
    default:
      return setup_button("setup-check", "Check again", ButtonKind::Neutral, 2, true, [](MainWindow& s) { s.start_mic_check(); }, t);
  }
}

El check_status(const MicCheckFacts& mic, const kelp_kit::KitTheme& t) {
  switch (mic.state) {
    case MicState::Listening:
      return setup_status_line("Say a few words. The check runs for up to 10 seconds.", t.colors.danger_text, t.colors.label, t);
    case MicState::SoundFound:
      return setup_status_line("Talvo hears sound from your microphone.", done_color(t), done_color(t), t);
    // Off, LevelLow and Failed share this neutral text. The last two get their own message from
    // mic_callout_text, so it is not repeated here.
    default:
      return El::text("Talvo listens only while the check runs. The audio stays on this computer.")
          .text_style(t.text_styles.body)
          .color(t.colors.text_muted)
          .wrap();
  }
}

// Returns the message for the callout, or nothing when the state needs none. warning is reset
// first, so the caller gets a defined value on each path; true picks the warning tone and false
// the error tone.
std::optional<std::string> mic_callout_text(const MainWindow& w, const MicCheckFacts& mic, bool& warning) {
  warning = false;
  switch (mic.state) {
    case MicState::Failed: return "Talvo cannot use the microphone. " + mic.text;
    case MicState::LevelLow:
      warning = true;
      return "The level is low. Move closer, or choose a different microphone. Then check again.";
    case MicState::Off: {
      const MicList& list = w.settings.microphones;
      // An empty list means that no microphone exists just once it has loaded. Without the first
      // test the message would also show while the devices are still being listed.
      if (list.state == MicList::State::Loaded && list.devices.empty()) {
        return "No microphone found. Connect a microphone. Then start the check.";
      }
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

}  // namespace

// layers is handed on to microphone_picker and not used here otherwise, so the caller has to
// supply it together with the place where the body goes.
El setup_microphone_step(const MainWindow& w, const kelp_kit::KitTheme& t, std::vector<El>& layers) {
  const MicCheckFacts mic = mic_of(w);
  // The device cannot be changed while a check listens to it, nor before the saved settings have
  // loaded.
  const bool picker_enabled = mic.state != MicState::Listening && !w.link->store().loading;
  El device_row = wrapping(setting_row("Microphone", "Talvo listens to this device.", std::nullopt,
                                      microphone_picker(w, picker_enabled, true, t, layers), t));
  if (const auto note = missing_microphone_note(w)) {
    device_row = std::move(device_row).child(note_text(*note, t.colors.warning_text, t.text_styles.body));
  }
  El check = El::column()
                 .gap(12)
                 .padding_y(14)
                 .padding_x(16)
                 .child(meter(mic, t))
                 .child(El().gap(12).align_items(center).child(check_button(mic, t)).child(check_status(mic, t).flex(1).min_width(0)));
  std::vector<El> rows;
  rows.push_back(std::move(device_row));
  rows.push_back(std::move(check));
  El body = El::column().gap(12).child(settings_card("setup-microphone", std::move(rows), t));
  bool warning = false;
  // The call sets warning as well as the text, so the flag may be read just after it, as the tone
  // choice inside the block does.
  if (auto text = mic_callout_text(w, mic, warning)) {
    body = std::move(body).child(callout(*text, warning ? warning_tone(t) : error_tone(t), t.text_styles.body));
  }
  return body;
}

// The same row has two forms. With capture off it shows the saved shortcut and a Change button;
// during capture it shows the keys pressed so far and a Cancel button. An error can accompany
// both, which is why its callout is added after the branch.
El setup_shortcut_step(const MainWindow& w, const kelp_kit::KitTheme& t) {
  std::vector<El> hints;
  hints.push_back(setup_hint_card("Hold", "Hold the keys and speak.", "Talvo records only while you hold.", t));
  hints.push_back(setup_hint_card("Release", "Release the keys.", "Talvo writes the text where you type.", t));
  const KeyCapture& cap = w.capture;
  const bool has_error = cap.shortcut_error.has_value();
  El control = El().gap(8).align_items(center);
  // This is the text for capture; the branch for capture off replaces it.
  const char* description = "Press the new keys. Release all keys to save. Press Esc to cancel.";
  const kelp_kit::Color capture_border = has_error ? t.colors.danger_text : t.colors.focus_ring;
  if (cap.stage == KeyCapture::Stage::Off) {
    description = "The shortcut works in any app where you can type.";
    // The keys come from the store, so a new shortcut appears here once it has been saved and not
    // while it is a candidate. The held flags let the row react to the keys during this step.
    control = std::move(control).child(setup_shortcut_field(
        t, t.colors.control_border, shortcut_keys(shortcut_labels(w.link->store().saved.shortcut), held_flags(w), t)));
    if (w.setup.shortcut_saved) control = std::move(control).child(setup_status_line("Saved", done_color(t), done_color(t), t));
    // Blocked while the store loads, because the shortcut shown may not be the saved one yet.
    control = std::move(control).child(setup_button("setup-shortcut-change", "Change", ButtonKind::Neutral, 2,
                                                    !w.link->store().loading, [](MainWindow& s) { s.begin_key_capture(); }, t));
  } else {
    // A candidate is drawn without held flags, since those describe the saved shortcut's parts.
    // Until there is a candidate, the field shows a prompt.
    El content = cap.stage == KeyCapture::Stage::Candidate
                     ? shortcut_keys(shortcut_labels(cap.candidate), {}, t)
                     : styled_text("Press keys", t.text_styles.body, t.colors.text_faint).padding_x(4);
    control = std::move(control)
                  .child(setup_shortcut_field(t, capture_border, std::move(content)))
                  .child(setup_button("setup-shortcut-cancel", "Cancel", ButtonKind::Subtle, 2, true,
                                      [](MainWindow& s) { s.cancel_key_capture(); }, t));
  }
  El row = wrapping(setting_row("Your shortcut", std::string(description), std::nullopt, std::move(control), t));
  std::vector<El> rows;
  rows.push_back(std::move(row));
  El body = El::column().gap(12).child(settings_card("setup-hold", std::move(hints), t)).child(settings_card("setup-shortcut", std::move(rows), t));
  if (has_error) {
    // The stored error is written to follow this sentence. With the reason "The desktop refused
    // the keys" the callout ends in "The desktop refused the keys. Choose different keys."
    body = std::move(body).child(callout("Talvo cannot use these keys. " + *cap.shortcut_error, error_tone(t), t.text_styles.body));
  }
  return body;
}

namespace {

// used decides the row before the stage does. A practice that runs without the shortcut therefore
// stays "Not tested", even when it reaches Done.
StepState shortcut_row(const PracticeFacts& p, bool used) {
  if (!used) {
    if (p.stage == PracticeStage::Waiting) return {CheckRowState::Active, "Hold the keys now."};
    return {CheckRowState::Pending, "Not tested. Hold the keys to test it."};
  }
  // The wording changes while the keys are down, but the mark is already Done: detecting the keys
  // is all this row tests.
  if (p.stage == PracticeStage::Listening && p.by_shortcut) {
    return {CheckRowState::Done, "Shortcut detected. Keep holding while you speak."};
  }
  return {CheckRowState::Done, "Shortcut worked."};
}

StepState recording_row(const PracticeFacts& p, bool used) {
  switch (p.stage) {
    case PracticeStage::Waiting: return {CheckRowState::Pending, "Starts when you hold the keys."};
    case PracticeStage::Listening:
      return {CheckRowState::Active, p.by_shortcut ? "Listening. Release the keys to finish." : "Listening."};
    case PracticeStage::Writing: return {CheckRowState::Stopped, "Recording stopped."};
    case PracticeStage::Done: return {CheckRowState::Done, "Talvo recorded your voice."};
    case PracticeStage::Failed:
      // If the shortcut was used, this row shows a plain stop and the failure appears in the Text
      // row alone. If it was not, both rows are marked as failed.
      return used ? StepState{CheckRowState::Stopped, "Recording is off."} : StepState{CheckRowState::Failed, "Recording did not complete."};
  }
  // Reached just for a value outside the enum, as the cases above cover the five stages.
  return {};
}

StepState text_row(const PracticeFacts& p) {
  switch (p.stage) {
    case PracticeStage::Waiting: return {CheckRowState::Pending, "Shows in the box after you release the keys."};
    // The hint about releasing the keys makes sense just for a recording that the shortcut
    // started.
    case PracticeStage::Listening:
      return {CheckRowState::Pending,
              p.by_shortcut ? "Shows in the box after you release the keys." : "Shows in the box when the recording stops."};
    case PracticeStage::Writing: return {CheckRowState::Active, "Making the text\u2026"};
    case PracticeStage::Done: return {CheckRowState::Done, "It works. Talvo wrote your words in the box."};
    case PracticeStage::Failed: return {CheckRowState::Failed, "The test did not work."};
  }
  return {};
}

// The box shows either a placeholder or the result, and just the result gets the full text colour.
// The minimum height of 96 keeps the box from collapsing around a short text.
El practice_box(const PracticeFacts& p, const kelp_kit::KitTheme& t) {
  std::string text = "Your words show here.";
  kelp_kit::Color border = t.colors.control_border, ink = t.colors.text_faint;
  switch (p.stage) {
    case PracticeStage::Listening: text = "Listening\u2026"; border = t.colors.accent; break;
    case PracticeStage::Writing: text = "Making the text\u2026"; border = t.colors.accent; break;
    case PracticeStage::Done: text = p.text; border = done_color(t); ink = t.colors.label; break;
    // Waiting and Failed keep the first placeholder. The reason for a failure is not shown as if
    // it were dictated text; it goes into the callout below the checklist.
    default: break;
  }
  return El::column()
      .key("setup-practice-text")
      .min_height(96)
      .padding_y(10)
      .padding_x(12)
      .radius(8)
      .border(1, border)
      .child(El::text(text).text_style(text_style(14, 400, 21)).color(ink).wrap());
}

}  // namespace

El setup_try_it_step(const MainWindow& w, const kelp_kit::KitTheme& t) {
  // One copy feeds the box, the three rows and the notes, so they all describe the same stage.
  const PracticeFacts p = practice_of(w);
  // The snapshot is tested before it is read; without one the shortcut counts as not used.
  const bool used = w.setup.snapshot && w.setup.snapshot->shortcut_used;
  El instruction = El().flex_wrap(kelp::el::FlexWrap::Wrap).align_items(center);
  set_row_gaps(instruction, 6, 4);
  instruction = std::move(instruction)
                    .child(styled_text("Hold", t.text_styles.body, t.colors.label))
                    .child(shortcut_keys(shortcut_labels(w.link->store().saved.shortcut), held_flags(w), t))
                    .child(styled_text("and say one sentence.", t.text_styles.body, t.colors.label))
                    .child(styled_text("Release the keys to finish.", t.text_styles.body, t.colors.label));
  std::vector<El> practice;
  practice.push_back(El::column().gap(12).padding_y(14).padding_x(16).child(std::move(instruction)).child(practice_box(p, t)));
  std::optional<El> again;
  // A new try is offered once the practice has ended, so that reset_practice is not reachable from
  // here while it records or writes. The button goes into the Text row, which shows the outcome.
  if (p.stage == PracticeStage::Done || p.stage == PracticeStage::Failed) {
    again = setup_button("setup-practice-again", "Try again", ButtonKind::Neutral, 2, true, [](MainWindow& s) { s.reset_practice(); }, t);
  }
  std::vector<El> checks;
  checks.push_back(setup_check_row(1, "Shortcut", shortcut_row(p, used), std::nullopt, t));
  checks.push_back(setup_check_row(2, "Recording", recording_row(p, used), std::nullopt, t));
  checks.push_back(setup_check_row(3, "Text", text_row(p), std::move(again), t));
  El body = El::column()
                .gap(12)
                .child(settings_card("setup-practice", std::move(practice), t))
                .child(settings_card("setup-checklist", std::move(checks), t));
  // p.text has two meanings: the dictated words at Done, shown in the box, and the reason at
  // Failed, shown here.
  if (p.stage == PracticeStage::Failed) body = std::move(body).child(callout(p.text, error_tone(t), t.text_styles.body));
  const char* note = nullptr;
  // The two notes belong to different stages, so the second does not replace the first. This one
  // appears just while the window lacks focus, when holding the keys would not start the test.
  if (p.stage == PracticeStage::Waiting && !w.focused) note = "Click this window first. The test works only while Talvo is in front.";
  if (p.stage == PracticeStage::Done) note = "The text can be different from what you said.";
  if (note != nullptr) body = std::move(body).child(El::text(note).text_style(t.text_styles.body).color(t.colors.text_muted).wrap());
  return body;
}

}  // namespace talvo::main_window
