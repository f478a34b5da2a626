#pragma once
// What a scripted run's keycap overlay shows: a caption for every key, chord
// and run of typed text, merged and counted while they come quickly, and a
// short ripple where the script presses. Captions and ripples age out by
// virtual time; the overlay's view draws what `visible_at` hands it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/key.h"
#include "kelp/el/overlay.h"
#include "kelp/el/shape.h"
#include "kelp/shortcuts/keys/shortcut.h"
#include "kelp/tooling/tooling_args.h"

namespace kelp::tooling::keycaps {

struct KeyCaption {
  std::string label;         // before display: ⌃⇧P, or Hello for typed text
  std::uint64_t ordinal = 0;  // stays with the caption while it is merged or counted
  double time = 0;           // of the latest key that went into it, seconds
  std::uint32_t count = 1;   // presses of the same chord in a row
  bool is_text = false;
  bool operator==(const KeyCaption&) const = default;
};

struct Ripple {
  std::uint64_t ordinal = 0;
  el::Point at;  // overlay points
  double time = 0;
  bool operator==(const Ripple&) const = default;
};

struct ShownCaption {
  std::uint64_t ordinal = 0;
  std::string text;
  bool operator==(const ShownCaption&) const = default;
};

struct ShownRipple {
  std::uint64_t ordinal = 0;
  el::Point at;
  bool operator==(const ShownRipple&) const = default;
};

struct Shown {
  std::vector<ShownCaption> captions;
  std::vector<ShownRipple> ripples;
  el::overlay::CapTheme theme = el::overlay::CapTheme::Dark;
  bool operator==(const Shown&) const = default;
};

struct OverlayState {
  std::optional<std::vector<KeyCaption>> captions;  // oldest first; only with --keys
  std::uint64_t caption_counter = 0;
  std::optional<std::vector<Ripple>> ripples;  // oldest first; only with --pointer
  std::uint64_t ripple_counter = 0;
  KeysTheme cap_theme = KeysTheme::automatic;
  std::optional<Shown> shown;  // none before the first frame
};

// The state a run starts with: captions with --keys, ripples with --pointer.
OverlayState start_state(bool keys, bool pointer, KeysTheme theme);

// A caption for a key event (nothing without captions, for a modifier
// going up, or for a key that gives no label).
void record_key(OverlayState& state, const el::KeyEvent& event, double time);
// A caption for a shortcut chord (nothing without captions).
void record_chord(OverlayState& state, const shortcuts::keys::Shortcut& chord, double time);
// Merges into the last caption when it is under a second old and of the same
// sort (typed text runs on; a repeated chord counts up), else appends.
void push(OverlayState& state, std::string label, bool is_text, double time);
// A ripple at a press (nothing without ripples).
void add_ripple(OverlayState& state, el::Point at, double time);

// Ages out what is too old at `time` and returns what to show: the newest
// three captions as display text, the live ripples, and the theme (the fixed
// one, or `when_auto`).
Shown visible_at(OverlayState& state, el::overlay::CapTheme when_auto, double time);

// The caption's label and the key's part of it, as `record_key` and
// `record_chord` make them; none for an event that gives no caption.
struct Label {
  std::string text;
  bool is_text = false;
};
std::optional<Label> key_label_of(const el::KeyEvent& event);
std::string chord_label_of(const shortcuts::keys::Shortcut& chord);

}  // namespace kelp::tooling::keycaps
