/*
 * Keeps the captions and ripples of a run in an `OverlayState` and works out which of them to show
 * at a given time. `record_key` and `record_chord` make a label and hand it to `push`, which
 * extends the last caption or appends a new one, while `add_ripple` appends presses. `visible_at`
 * prunes the state as it reads it, so times must not run backwards: what was dropped at a later
 * time is not there for an earlier one.
 */
#include "kelp/tooling/keycaps/captions.h"

#include <algorithm>
#include <utility>

#include "kelp/runtime/tooling/labels.h"

namespace kelp::tooling::keycaps {
namespace {

// Keys closer together than this run into one caption.
constexpr double kMergeSeconds = 1.0;
// Longer than `kMergeSeconds`, so a caption that can still be merged into has not yet aged out.
constexpr double kCaptionSeconds = 1.5;
constexpr double kRippleSeconds = 0.12;
constexpr std::size_t kShownCaptions = 3;

// The limit itself still merges: a key 1.0 s after the last one joins it, one 1.01 s after does
// not. Typed text joins whatever its letters are, a chord only when its label is the same.
bool merges(const KeyCaption& last, std::string_view label, bool is_text, double time) {
  if (time - last.time > kMergeSeconds || last.is_text != is_text) return false;
  return is_text || last.label == label;
}

// With four captions `first` is 1, so the oldest is passed over. The size is tested before
// subtracting because the unsigned difference would wrap for a shorter list.
std::vector<ShownCaption> newest_shown(const std::vector<KeyCaption>& captions) {
  std::vector<ShownCaption> out;
  const std::size_t first = captions.size() > kShownCaptions ? captions.size() - kShownCaptions : 0;
  for (std::size_t i = first; i < captions.size(); ++i) {
    const KeyCaption& c = captions[i];
    out.push_back({.ordinal = c.ordinal,
                   .text = runtime::tooling::type_text_label(
                       {.text = c.label, .repeat = c.count, .is_text = c.is_text})});
  }
  return out;
}

el::overlay::CapTheme resolved(KeysTheme fixed, el::overlay::CapTheme when_auto) {
  switch (fixed) {
    case KeysTheme::automatic: break;
    case KeysTheme::light: return el::overlay::CapTheme::Light;
    case KeysTheme::dark: return el::overlay::CapTheme::Dark;
  }
  return when_auto;
}

}  // namespace

OverlayState start_state(bool keys, bool pointer, KeysTheme theme) {
  OverlayState s{.cap_theme = theme};
  // An engaged but empty list means captions are on; left disengaged, every recorder returns
  // early.
  if (keys) s.captions.emplace();
  if (pointer) s.ripples.emplace();
  return s;
}

void record_key(OverlayState& state, const el::KeyEvent& event, double time) {
  if (!state.captions) return;
  std::optional<Label> label = key_label_of(event);
  if (!label || label->text.empty()) return;
  push(state, std::move(label->text), label->is_text, time);
}

void record_chord(OverlayState& state, const shortcuts::keys::Shortcut& chord, double time) {
  if (!state.captions) return;
  push(state, chord_label_of(chord), false, time);
}

void push(OverlayState& state, std::string label, bool is_text, double time) {
  if (!state.captions) return;
  std::vector<KeyCaption>& captions = *state.captions;
  if (!captions.empty() && merges(captions.back(), label, is_text, time)) {
    KeyCaption& last = captions.back();
    if (is_text) {
      last.label += label;
    } else {
      last.count += 1;
    }
    // Both the merge window and the age count from the latest key: "o" at 0.0 and "k" at 1.0 stay
    // up until 2.5.
    last.time = time;
    return;
  }
  // The counter moves only here, so an ordinal is not given out again after its caption is gone.
  captions.push_back(
      {.label = std::move(label), .ordinal = state.caption_counter++, .time = time, .count = 1, .is_text = is_text});
}

void add_ripple(OverlayState& state, el::Point at, double time) {
  if (!state.ripples) return;
  state.ripples->push_back({.ordinal = state.ripple_counter++, .at = at, .time = time});
}

Shown visible_at(OverlayState& state, el::overlay::CapTheme when_auto, double time) {
  Shown shown{.theme = resolved(state.cap_theme, when_auto)};
  if (state.captions) {
    // Must run before `newest_shown`, which looks at position and not at age.
    std::erase_if(*state.captions, [&](const KeyCaption& c) { return time - c.time >= kCaptionSeconds; });
    shown.captions = newest_shown(*state.captions);
  }
  if (state.ripples) {
    std::erase_if(*state.ripples, [&](const Ripple& r) { return time - r.time >= kRippleSeconds; });
    for (const Ripple& r : *state.ripples) shown.ripples.push_back({.ordinal = r.ordinal, .at = r.at});
  }
  return shown;
}

}  // namespace kelp::tooling::keycaps
