/*
 * Turns colours into the premultiplied values instances carry and layers a node's focus, hover and
 * press colours into one overlay. state_overlay builds that overlay from the bottom up, and
 * box_colours_of then either folds it into the fill or hands it back separately. Colours pass
 * through instance_colour, which keeps a small per-thread memo for the sRGB-encoded case. Animated
 * values come from the motion scene, with the stored colour as the fallback.
 */
#include "kelp/paint/build/colours.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "kelp/el/motion_prop.h"

namespace kelp::paint::build {

namespace {

// The encoded colours of the last few distinct inputs: a frame writes the same few
// colours into thousands of instances, and each encoding costs three powers. The
// inputs are compared bit for bit, so a hit returns exactly what the encoding gives.
struct EncodedColourEntry {
  std::array<std::uint32_t, 5> key{};  // r, g, b, a, factor
  Vec4 value;
};

struct EncodedColours {
  std::array<EncodedColourEntry, 8> entries;
  std::size_t used = 0;
  std::size_t next = 0;  // the entry a new colour replaces once all are used
};

// One memo per thread, so lookups and replacements need no lock.
thread_local EncodedColours encoded_colours;

// Bits, not float values: 0.0 and -0.0 get separate entries, and a NaN input can match itself.
std::array<std::uint32_t, 5> encoded_colour_key(const el::Color& c, float factor) {
  return {std::bit_cast<std::uint32_t>(c.r), std::bit_cast<std::uint32_t>(c.g), std::bit_cast<std::uint32_t>(c.b),
          std::bit_cast<std::uint32_t>(c.a), std::bit_cast<std::uint32_t>(factor)};
}

const EncodedColourEntry* find_encoded_colour(const EncodedColours& memo, const std::array<std::uint32_t, 5>& key) {
  // Entries from `used` on still hold default keys and no encoded value, so they must not be
  // compared.
  for (std::size_t i = 0; i < memo.used; ++i) {
    if (memo.entries[i].key == key) return &memo.entries[i];
  }
  return nullptr;
}

// Fills the eight entries first, then replaces them in turn: the ninth colour goes to entry 0, the
// tenth to entry 1. A hit does not protect an entry from replacement.
void remember_encoded_colour(EncodedColours& memo, const EncodedColourEntry& entry) {
  if (memo.used < memo.entries.size()) {
    memo.entries[memo.used++] = entry;
    return;
  }
  memo.entries[memo.next] = entry;
  memo.next = (memo.next + 1) % memo.entries.size();
}

Vec4 premultiplied(const el::Color& c, bool srgb_blend, float factor) {
  const auto p = el::premultiplied_for_target(c, srgb_blend, factor);
  return {p[0], p[1], p[2], p[3]};
}

}  // namespace

Vec4 instance_colour(const el::Color& c, bool srgb_blend, float factor) {
  // Unencoded colours bypass the memo. That is why the key has no blend flag; storing them too
  // would mix both kinds under one key.
  if (!srgb_blend) return premultiplied(c, false, factor);
  const auto key = encoded_colour_key(c, factor);
  if (const EncodedColourEntry* known = find_encoded_colour(encoded_colours, key)) return known->value;
  const Vec4 value = premultiplied(c, true, factor);
  remember_encoded_colour(encoded_colours, {.key = key, .value = value});
  return value;
}

Vec4 over(const Vec4& a, const Vec4& b) {
  const float k = 1.0f - a.w;
  return {a.x + k * b.x, a.y + k * b.y, a.z + k * b.z, a.w + k * b.w};
}

Vec4 scaled(const Vec4& v, float k) { return {v.x * k, v.y * k, v.z * k, v.w * k}; }

bool has_live_track(const kelp_motion::Scene& scene, kelp_motion::NodeId id, kelp_motion::PropId prop) {
  // A window that never animated holds no track: no node is probed for one.
  return scene.store.track_count() != 0 && scene.store.find(id, prop).has_value();
}

el::Color animated_colour(const kelp_motion::Scene& scene, kelp_motion::NodeId id, kelp_motion::PropId prop,
                          const el::Color& stored) {
  // The stored colour serves twice: when no track exists, and when the scene yields no colour for
  // the property.
  if (!has_live_track(scene, id, prop)) return stored;
  return scene.color(id, prop).value_or(stored);
}

namespace {

// The amount of a state (hover, press), clamped to [0, 1]; none counts as 0.
float amount(const kelp_motion::Scene& scene, kelp_motion::NodeId id, el::MotionProp prop) {
  const float v = scene.scalar(id, el::prop_id(prop)).value_or(0.0f);
  return std::clamp(v, 0.0f, 1.0f);
}

// Lays one state colour over `under`, with the state's amount as the colour's factor: alpha 0.5 at
// amount 0.5 covers 0.25. The result is `under` unchanged when nothing would be added.
Vec4 state_layer(const kelp_motion::Scene& scene, kelp_motion::NodeId id, const el::Color& colour,
                 el::MotionProp colour_prop, el::MotionProp amount_prop, const Vec4& under, bool srgb_blend) {
  // A transparent stored colour ends the work only if no track animates it, since the animated
  // colour may be visible.
  if (!(colour.a > 0) && !has_live_track(scene, id, el::prop_id(colour_prop))) return under;
  const float h = amount(scene, id, amount_prop);
  // Written as a negation so that a NaN amount, which passes through the clamp, also adds nothing.
  if (!(h > 0)) return under;
  return over(instance_colour(animated_colour(scene, id, el::prop_id(colour_prop), colour), srgb_blend, h), under);
}

}  // namespace

Vec4 state_overlay(const kelp_motion::Scene& scene, kelp_motion::NodeId id, const StateInputs& in, bool srgb_blend) {
  Vec4 o{};
  if (in.focus_tint && in.focus_tinted) o = over(instance_colour(*in.focus_tint, srgb_blend, 1.0f), o);
  // Suppression skips hover alone; press is still laid over the focus tint.
  if (!in.hover_suppressed) {
    o = state_layer(scene, id, in.hover_colour, el::MotionProp::hover_colour, el::MotionProp::hover, o, srgb_blend);
  }
  return state_layer(scene, id, in.press_colour, el::MotionProp::press_colour, el::MotionProp::press, o, srgb_blend);
}

BoxColours box_colours_of(const el::Color& shown_fill, const Vec4& overlay, bool box_painted, bool has_gradient,
                          bool srgb_blend) {
  BoxColours out{.overlay = overlay};
  if (box_painted) {
    out.fill = instance_colour(shown_fill, srgb_blend, 1.0f);
    out.fill_alpha = shown_fill.a;
  }
  // With a gradient, fill and overlay stay apart so that the overlay can go above the gradient.
  // `overlay` is filled in both cases, so `folded` has to be checked before drawing it, or the
  // state would show twice.
  if (!has_gradient) {
    out.fill = over(overlay, out.fill);
    out.folded = true;
  }
  return out;
}

bool focus_within(std::string_view focused_key, std::string_view node_key) {
  if (focused_key == node_key) return true;
  // The length test comes first because it makes the index below valid. The slash test stops
  // "a/bc" from counting as lying under "a/b".
  return focused_key.size() > node_key.size() && focused_key.starts_with(node_key) &&
         focused_key[node_key.size()] == '/';
}

}  // namespace kelp::paint::build
