#include "kelp/paint/build/cache_scan.h"

#include <bit>
#include <cstring>

#include "base/fatal.h"
#include "kelp/commit/node_paint.h"
#include "kelp/el/text_body.h"
#include "kelp/el/visual.h"
#include "kelp/paint/build/translucent.h"
#include "kelp/pixels/pixels.h"

namespace kelp::paint::build {

namespace {

constexpr std::uint64_t fx_seed = 0x517cc1b727220a95ull;

// What the node itself holds that a cached texture cannot keep.
bool holds_live_content(const commit::FlatNode& n, bool material_option) {
  if (n.anchor_key()) return true;
  if (n.visual && n.visual->sticky && n.visual->sticky->edge) return true;
  const el::Decoration* d = paint_of(n).decoration.get();
  if (d && (d->effect || d->video)) return true;
  if (d && d->material && material_option) return true;
  if (n.edit) return true;  // a caret blinks, and a secure field is never baked into a texture
  return false;
}

// The node's term of the picture sum: its text pills' pictures.
std::uint64_t pictures_of(const commit::FlatNode& n) {
  if (!n.text) return 0;
  std::uint64_t sum = 0;
  for (const el::TextPill& p : n.text->pills) {
    if (!p.picture || !p.picture->pixels) continue;
    const auto [id, version] = p.picture->pixels->key();
    FxHash h;
    h.word(id);
    h.word(version);
    sum += h.value();
  }
  return sum;
}

}  // namespace

void FxHash::word(std::uint64_t w) { state_ = (std::rotl(state_, 5) ^ w) * fx_seed; }

void FxHash::text(std::string_view s) {
  for (const char c : s) byte(static_cast<std::uint8_t>(c));
  byte(0xff);
}

void FxHash::optional_text(const std::optional<std::string_view>& s) {
  byte(s ? 1 : 0);
  if (s) text(*s);
}

void FxHash::f32(float v) { word(std::bit_cast<std::uint32_t>(v)); }
void FxHash::f64(double v) { word(std::bit_cast<std::uint64_t>(v)); }

std::uint64_t scroll_salt_term(std::uint64_t node, double offset_y, double offset_x, std::uint8_t state,
                               float adjust_y) {
  FxHash h;
  h.word(node);
  h.f64(offset_y);
  h.f64(offset_x);
  h.byte(state);
  h.f32(adjust_y);
  return h.value();
}

std::uint64_t field_layout_salt_term(std::string_view key_path, std::uint32_t number) {
  FxHash h;
  h.text(key_path);
  h.word(number);
  return h.value();
}

std::uint64_t frame_salt(const SaltInputs& in) {
  FxHash s;
  s.optional_text(in.pointer_key);
  s.word(in.hovered_keys.size());
  for (const auto& k : in.hovered_keys) s.text(k);
  s.optional_text(in.focused_key);
  s.byte(in.focus_visible);
  s.byte(in.programmatic_focus);
  if (in.focus_style) {
    s.byte(6);
    for (const float v : *in.focus_style) {
      std::uint8_t b[4];
      std::memcpy(b, &v, 4);
      for (const auto x : b) s.byte(x);
    }
  }
  s.byte(in.srgb_blend);
  s.byte(in.window_focused);
  for (const auto f : in.font_families) s.text(f);
  s.word(in.icon_hook);
  s.word(in.picture_arrivals);
  s.f32(in.scale);
  s.word(in.selected.size());
  for (const SelectedRange& r : in.selected) {
    s.word(r.node);
    s.word(r.start);
    s.word(r.end);
  }
  return std::rotl((in.scroll_sum ^ std::rotl(s.value(), 5)) * 0xd6f32ec63603fab9ull, 5);
}

bool has_interaction_look(const commit::FlatNode& n) {
  const el::HoverStyle* hover = n.visual ? n.visual->hover_style.get() : nullptr;
  return reads_own_hover(n) || paint_of(n).further_colors[1].a > 0 || (hover && hover->press_scale) ||
         (n.text && !n.text->links.empty());
}

std::uint64_t interaction_hash(commit::NodeId id, const InteractionValues& v) {
  FxHash h;
  h.word(id);
  h.f32(v.hover);
  h.f32(v.press);
  h.f32(v.press_scale);
  if (v.links) {
    // A pressed link is the hovered one while the press holds.
    const std::optional<std::size_t> pressed = v.links->pressed ? v.links->hovered : std::nullopt;
    for (const std::optional<std::size_t>& word : {v.links->hovered, pressed, v.links->focused}) {
      h.byte(word ? 1 : 0);
      if (word) h.word(*word);
    }
  }
  return h.value();
}

void scan_cache(std::span<const commit::FlatNode> nodes, std::size_t first_root, CacheFacts* facts,
                bool material_option, CacheScan& out) {
  const std::size_t n = nodes.size();
  // Before the first cache root no node is a member: membership is handed down from it on.
  if (first_root > n || (first_root < n && !is_cache_root(nodes[first_root]))) {
    base::fatal("first cache root not a cache root");
  }
  const std::size_t first = first_root;
  // Without a root every table is zero: tables the last scan left zero at this size
  // are not written again.
  const bool zero_already = out.zeroed && out.member.size() == n;
  out.zeroed = first == n;
  if (first == n && zero_already) return;
  out.member.assign(n, 0);
  out.uncacheable.assign(n, 0);
  out.live.assign(n, 0);
  out.signature.assign(n, 0);
  out.pictures.assign(n, 0);
  if (first == n) return;
  for (std::size_t i = first; i < n; ++i) {
    const auto& p = nodes[i].parent;
    if (p && *p >= i) base::fatal("parent index not before its child");
    out.member[i] = is_cache_root(nodes[i]) ? 1 : (p ? out.member[*p] : 0);
  }
  for (std::size_t k = n; k-- > 0;) {
    if (!out.member[k]) continue;
    const commit::FlatNode& node = nodes[k];
    const bool changes = (facts && facts->changes_every_frame(k, node)) || holds_live_content(node, material_option);
    // Paint tracks bound to live values redraw the texture every frame.
    const bool effects = node.visual && !node.visual->paint_tracks.empty();
    const bool live = effects;
    out.uncacheable[k] |= changes ? 1 : 0;
    out.live[k] |= live ? 1 : 0;
    if (facts && has_interaction_look(node)) out.signature[k] += facts->interaction_hash(k, node);
    out.pictures[k] += pictures_of(node);
    if (const auto p = node.parent; p && out.member[*p]) {
      out.signature[*p] += out.signature[k];
      out.pictures[*p] += out.pictures[k];
      // A top-layer node is painted out of its ancestors' layers, so none of them can
      // hold it in a texture.
      const bool lifted = paint_of(node).decoration && paint_of(node).decoration->top_layer;
      out.uncacheable[*p] |= (out.uncacheable[k] != 0 || lifted) ? 1 : 0;
      out.live[*p] |= (out.live[k] || effects) ? 1 : 0;
    }
  }
}

}  // namespace kelp::paint::build
