// Frame preparation of layer scopes: the parse, the limits and target rectangles,
// cached reuse, target sizing and pooling under the budget, and their bind groups.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "base/fatal.h"
#include "kelp/draw/effect_records.h"
#include "kelp/render/renderer.h"
#include "kelp/render/surface_renderer.h"
#include "kelp/render/target_kinds.h"

namespace kelp::render {
namespace {

// Written as a negation so that a zero-width, inverted or NaN rectangle counts as empty.
bool empty(const draw::Vec4& r) { return !(r.x < r.z && r.y < r.w); }

// Disjoint inputs give an inverted rectangle rather than a zero one, so callers test the result
// with `empty` before they use it as an area.
draw::Vec4 intersect(const draw::Vec4& a, const draw::Vec4& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}

// Takes both inputs at face value: an empty rectangle would still stretch the result, which is why
// callers drop empty ones first.
draw::Vec4 unite(const draw::Vec4& a, const draw::Vec4& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

draw::Vec4 widen(const draw::Vec4& r, float by) { return {r.x - by, r.y - by, r.z + by, r.w + by}; }

// The axis-aligned bounds of `r` turned by `angle` about (cx, cy).
draw::Vec4 turned_bounds(const draw::Vec4& r, float angle, float cx, float cy) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // Starts inside out so that the first corner replaces all four edges. A 10 by 20 rectangle
  // turned a quarter turn about its centre comes out 20 by 10.
  draw::Vec4 out{1e30f, 1e30f, -1e30f, -1e30f};
  for (const auto& [x, y] : {std::pair{r.x, r.y}, {r.z, r.y}, {r.x, r.w}, {r.z, r.w}}) {
    const float dx = x - cx;
    const float dy = y - cy;
    const float tx = cx + c * dx - s * dy;
    const float ty = cy + s * dx + c * dy;
    out = {std::min(out.x, tx), std::min(out.y, ty), std::max(out.z, tx), std::max(out.w, ty)};
  }
  return out;
}

// How far an instance may paint outside its rect, chosen by the kind in params.y and scaled by
// params.z. With z = 4, kind 0 reaches 9 pixels, kind 1 reaches 13 and kind 12 reaches 5, while
// kind 2 stays within its rect.
float grow_of(const draw::Instance& in) {
  const float k = in.params.y;
  if (k == 0 || k == 4 || k == 10 || k == 11) return 2 * in.params.z + 1;
  if (k == 1) return 3 * in.params.z + 1;
  if (k == 12) return in.params.z + 1;
  if (k == 2) return 0;
  return 1;
}

// Rounds up to a multiple of 64 and never below 64, so small size changes keep the same
// allocation: 0 and 64 give 64, 65 gives 128.
std::uint32_t round64(float v) { return static_cast<std::uint32_t>(std::ceil(std::max(v, 1.0f) / 64.0f)) * 64; }

}  // namespace

// One walk in draw order. Kind 8 opens a scope, kind 9 closes the innermost one, and other
// instances widen the bounds of the innermost open scope. Contents of a cached scope are not
// measured, since its size comes from its own rect.
void Renderer::parse_scopes(std::span<const draw::Instance> instances) {
  for (std::uint32_t i = 0; i < instances.size(); ++i) {
    const draw::Instance& in = instances[i];
    if (in.params.y == 8.0f) {
      open_scope(in, i);
    } else if (in.params.y == 9.0f) {
      if (stack_.empty()) base::fatal("unbalanced layer end");
      const std::size_t index = stack_.back();
      stack_.pop_back();
      scopes_[index].end = i;
      close_scope(index);
    } else if (!stack_.empty() && !scopes_[stack_.back()].cached) {
      const float g = grow_of(in);
      draw::Vec4 r{in.rect.x - g, in.rect.y - g, in.rect.x + in.rect.z + g, in.rect.y + in.rect.w + g};
      // A turned instance is measured by its turned corners about its own centre. Replacing `r`
      // loses no margin, because kind 2 has none.
      if (in.params.y == 2.0f && in.params.x != 0) {
        const draw::Vec4 quad{in.rect.x, in.rect.y, in.rect.x + in.rect.z, in.rect.y + in.rect.w};
        r = turned_bounds(quad, in.params.x, in.rect.x + in.rect.z / 2, in.rect.y + in.rect.w / 2);
      }
      // The clip applies after the turn, and an instance clipped away entirely must not reach
      // `unite`.
      r = intersect(r, in.clip);
      if (!empty(r)) scopes_[stack_.back()].layer = unite(scopes_[stack_.back()].layer, r);
    }
  }
  if (!stack_.empty()) base::fatal("unclosed layer scope");
}

void Renderer::open_scope(const draw::Instance& in, std::uint32_t index) {
  LayerScope s;
  // Parents are kept as indices, since a reference into `scopes_` does not outlive the push_back
  // at the end of this method.
  if (!stack_.empty()) s.parent = stack_.back();
  s.cached = in.params.w == 1.0f;
  if (s.cached) {
    // A cached scope carries its two keys in the radii and uv fields, so its radii must not be
    // read as a hole below.
    s.cache_key = draw::key_of_quarters(in.radii);
    s.content_key = draw::key_of_quarters(in.uv);
  }
  s.turned = in.border.y != 0;
  s.angle = in.border.y;
  s.centre_x = in.border.z;
  s.centre_y = in.border.w;
  // Until `reuse_cached` runs, `layer` holds edges (left, top, right, bottom); from there on it
  // holds origin and size. Code that touches it must know which side of that step it is on.
  s.layer = {in.rect.x, in.rect.y, in.rect.x + in.rect.z, in.rect.y + in.rect.w};
  s.clip = in.clip;
  s.fade = in.fade;
  s.hole = s.cached ? draw::Vec4{} : in.radii;
  s.start = index;
  s.opacity = std::clamp(in.fill.w, 0.0f, 1.0f);
  s.sigma = std::clamp(in.params.z, 0.0f, 64.0f);
  s.dissolve = in.params.x == 1.0f;
  const draw::Vec4 frame{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
  s.outer_clip = draw::CLIP_UNBOUNDED;
  // Three sigma is taken as the reach of a blur. Margins add up along the parents: sigma 1 inside
  // a parent of sigma 2 gives 3 + 6 = 9, as content that far outside the frame can still spread
  // into view.
  s.margin = std::ceil(3 * s.sigma);
  draw::Vec4 base = frame;
  if (s.parent) {
    const LayerScope& p = scopes_[*s.parent];
    // What lies just outside the parent's clip can still blur into it, so the inherited clip is
    // widened by the parent's own reach.
    s.outer_clip = widen(intersect(p.clip, p.outer_clip), std::ceil(3 * p.sigma));
    s.margin += p.margin;
    s.limited = p.limited;
    base = p.limited ? p.limit : widen(frame, p.margin);
    // Nothing inside needs drawing when the parent is invisible or the pool already holds its
    // image under both keys. The zero opacity set here passes on to deeper scopes as they open.
    const bool parent_reused = p.cached && std::any_of(pool_.begin(), pool_.end(), [&](const LayerTarget& t) {
                                 return t.cache_key == p.cache_key && t.content_key == p.content_key;
                               });
    if (p.opacity == 0 || parent_reused) s.opacity = 0;
  }
  // Once a scope is turned, frame edges no longer line up with its axes, so it and all scopes
  // below it are bounded by `limit` instead of the frame.
  s.limited = s.limited || s.turned;
  s.limit = intersect(base, s.clip);
  // Turning back by the negative angle expresses the visible region in the layer's own unturned
  // coordinates. An empty limit is left alone, because taking the bounds of its corners would make
  // it look like a real area.
  if (s.turned && !empty(s.limit)) s.limit = turned_bounds(s.limit, -s.angle, s.centre_x, s.centre_y);
  scopes_.push_back(s);
  stack_.push_back(scopes_.size() - 1);
}

// Scopes close innermost first, so a child's extent has been added to its parent's bounds before
// the parent's own target is computed here.
void Renderer::close_scope(std::size_t index) {
  LayerScope& s = scopes_[index];
  const float m = std::ceil(3 * s.sigma);
  const draw::Vec4& b = s.layer;
  if (s.limited) {
    const draw::Vec4& l = s.limit;
    s.target = {std::floor(std::max(b.x, l.x) - m), std::floor(std::max(b.y, l.y) - m),
                std::ceil(std::min(b.z, l.z) + m), std::ceil(std::min(b.w, l.w) + m)};
  } else {
    // The target is the content cut to the clips and the frame, each widened for blur and rounded
    // outwards to whole pixels. For a root scope with sigma 2, no clip and a frame 100 wide,
    // content from -20 to 300 gives -6 to 106.
    const draw::Vec4 c = intersect(s.clip, s.outer_clip);
    const float big = s.margin;
    s.target = {std::floor(std::max({b.x - m, c.x - m, -big})), std::floor(std::max({b.y - m, c.y - m, -big})),
                std::ceil(std::min({b.z + m, c.z + m, static_cast<float>(width_) + big})),
                std::ceil(std::min({b.w + m, c.w + m, static_cast<float>(height_) + big}))};
  }
  if (!s.cached) {
    s.layer = s.target;
  } else {
    // A cached layer keeps its full rect, so its image does not depend on how much of it is in
    // view. The visible target only decides whether it is drawn at all, and serves as the size if
    // caching falls through later.
    s.layer = {std::floor(b.x), std::floor(b.y), std::ceil(b.z), std::ceil(b.w)};
    if (empty(s.target)) s.opacity = 0;
  }
  if (s.parent && !scopes_[*s.parent].cached) {
    // The parent measures in its own space, so a turned child contributes the bounds of its turned
    // target.
    const draw::Vec4 extent = s.turned ? turned_bounds(s.target, s.angle, s.centre_x, s.centre_y) : s.target;
    if (!empty(extent)) scopes_[*s.parent].layer = unite(scopes_[*s.parent].layer, extent);
  }
}

// Gives each scope a texture, or none when it is invisible or can be drawn straight into what lies
// beneath. Slots match scopes by index, so a texture left from the previous assignment can be
// kept.
void Renderer::assign_targets() {
  targets_.resize(scopes_.size());
  if (!scopes_.empty() || !pool_.empty()) ++frame_;
  taken_bytes_ = 0;
  // Must come before the loop: it turns every `layer` from edges into origin and size, and fills
  // the slots of cached layers that need no redraw.
  reuse_cached();
  const std::uint32_t largest = largest_side();
  for (std::size_t i = 0; i < scopes_.size(); ++i) {
    LayerScope& s = scopes_[i];
    if (!s.isolated) continue;
    if (s.opacity == 0) {
      targets_[i].reset();
      continue;
    }
    std::uint32_t alloc_w = round64(s.layer.z);
    std::uint32_t alloc_h = round64(s.layer.w);
    if (s.cached) {
      // Rgba16Float takes 8 bytes a texel, so a 512 by 512 layer needs 2 MiB.
      const std::uint64_t need = 8ull * alloc_w * alloc_h;
      const bool fits = alloc_w <= largest && alloc_h <= largest && taken_bytes_ + need <= LAYER_BUDGET;
      auto same_key = [&](const LayerTarget& t) { return t.cache_key == s.cache_key; };
      if (fits) {
        // A match on the cache key alone means the image has to be redrawn, but its texture and
        // buffers can be taken over if the size still suits.
        const auto found = std::find_if(pool_.begin(), pool_.end(), same_key);
        if (found != pool_.end()) {
          targets_[i] = std::move(*found);
          pool_.erase(found);
        } else {
          auto pool_bytes = [&] {
            std::uint64_t total = 0;
            for (const auto& t : pool_) total += t.bytes();
            return total;
          };
          // Makes room by dropping the least recently used images until the pool, the bytes
          // already taken and this layer fit the budget together.
          while (!pool_.empty() && taken_bytes_ + need + pool_bytes() > LAYER_BUDGET) {
            pool_.erase(std::min_element(pool_.begin(), pool_.end(),
                                         [](const auto& a, const auto& b) { return a.last_used < b.last_used; }));
          }
        }
        taken_bytes_ += need;
      } else {
        // Too large to cache: any older image under the key is dropped, and the scope goes on as
        // an ordinary layer covering only its visible target. The allocation size has to be worked
        // out again for that smaller area.
        std::erase_if(pool_, same_key);
        s.cached = false;
        s.layer = {s.target.x, s.target.y, std::max(0.0f, s.target.z - s.target.x),
                   std::max(0.0f, s.target.w - s.target.y)};
        alloc_w = round64(s.layer.z);
        alloc_h = round64(s.layer.w);
      }
    }
    const bool parent_dissolve = s.parent && scopes_[*s.parent].dissolve;
    // A layer with nothing to apply to its contents as a group needs no texture, so they are drawn
    // directly. A dissolving parent rules this out.
    if (!s.cached && s.opacity == 1.0f && !s.dissolve && !parent_dissolve && s.sigma == 0 && s.fade.w == 0 &&
        s.clip == draw::CLIP_UNBOUNDED && !s.turned && s.hole.w == 0) {
      targets_[i].reset();
      continue;
    }
    if (!s.cached) {
      // A layer larger than the device can hold keeps its origin and loses what lies
      // beyond the largest side, rather than asking for a texture that cannot exist.
      s.layer.z = std::min(s.layer.z, static_cast<float>(largest));
      s.layer.w = std::min(s.layer.w, static_cast<float>(largest));
      // Rounding up can pass the device limit even when the layer does not: with a limit of 1000,
      // a width of 990 rounds to 1024 and is cut to 1000.
      alloc_w = std::min(round64(s.layer.z), largest);
      alloc_h = std::min(round64(s.layer.w), largest);
    }
    auto& slot = targets_[i];
    const float area = s.layer.z * s.layer.w;
    // Keeps a texture that covers the layer and either has the rounded size or at most twice the
    // layer's area, which avoids reallocating as a layer changes size. A 256 by 256 texture
    // (65536) stays for a 200 by 170 layer (twice 34000) but not for 200 by 150 (twice 30000).
    const bool keep =
        slot && slot->texture && slot->texture->width() >= s.layer.z && slot->texture->height() >= s.layer.w &&
        ((slot->texture->width() == alloc_w && slot->texture->height() == alloc_h) ||
         static_cast<float>(slot->texture->width()) * static_cast<float>(slot->texture->height()) <= 2 * area);
    if (!keep) {
      LayerTarget t;
      // The new id tells `route_composites` that layers composited into this one hold a bind group
      // for an older projection buffer.
      t.id = ++created_;
      t.texture = std::make_shared<vk::Texture>(
          context_.device, vk::TextureDesc{.label = "isolated group",
                                           .width = alloc_w,
                                           .height = alloc_h,
                                           .format = vk::TextureFormat::Rgba16Float,
                                           .usage = vk::texture_usage::RENDER_ATTACHMENT |
                                                    vk::texture_usage::TEXTURE_BINDING | vk::texture_usage::COPY_SRC});
      t.view = std::make_shared<vk::TextureView>(t.texture);
      t.projection = std::make_shared<vk::Buffer>(
          context_.device, vk::BufferDesc{.label = "layer projection",
                                          .size = 16,
                                          .usage = vk::buffer_usage::UNIFORM | vk::buffer_usage::COPY_DST});
      t.default_group = make_bind_group(glyph_atlas_, image_atlas_, t.projection);
      t.composite = std::make_shared<vk::Buffer>(
          context_.device, vk::BufferDesc{.label = "instances",
                                          .size = sizeof(draw::Instance),
                                          .usage = vk::buffer_usage::VERTEX | vk::buffer_usage::COPY_DST});
      slot = std::move(t);
    }
    LayerTarget& t = *slot;
    t.cached = s.cached;
    t.cache_key = s.cache_key;
    t.content_key = s.cached ? s.content_key : 0;
    t.last_used = frame_;
    t.drawn_width = s.layer.z;
    t.drawn_height = s.layer.w;
    // Written even for a kept texture, since the layer's origin and size may have moved within it.
    const float projection[4] = {s.layer.x, s.layer.y, s.layer.z, s.layer.w};
    staging().write_buffer(t.projection, 0, {reinterpret_cast<const std::byte*>(projection), sizeof projection});
    const draw::Instance composite{
        .rect = s.layer,
        .radii = s.hole,
        .fill = {0, 0, 0, s.opacity},
        .border = s.turned ? draw::Vec4{0, s.angle, s.centre_x, s.centre_y} : draw::Vec4{},
        .params = {s.dissolve ? 1.0f : 0.0f, 8, 0, 0},
        .clip = s.clip,
        .fade = s.fade,
    };
    staging().write_buffer(t.composite, 0, {reinterpret_cast<const std::byte*>(&composite), sizeof composite});
  }
}

void Renderer::reuse_cached() {
  for (std::size_t i = 0; i < scopes_.size(); ++i) {
    LayerScope& s = scopes_[i];
    // Edges become origin and size here, for every scope, and inverted bounds become zero, which
    // makes the layer invisible.
    s.layer = {s.layer.x, s.layer.y, std::max(0.0f, s.layer.z - s.layer.x), std::max(0.0f, s.layer.w - s.layer.y)};
    if (s.layer.z == 0 || s.layer.w == 0) s.opacity = 0;
    if (!s.cached || s.opacity <= 0) continue;
    const auto found = std::find_if(pool_.begin(), pool_.end(), [&](const LayerTarget& t) {
      return t.cache_key == s.cache_key && t.content_key == s.content_key;
    });
    if (found == pool_.end()) continue;
    const std::uint64_t bytes = found->bytes();
    const bool within = taken_bytes_ + bytes <= LAYER_BUDGET;
    // Over budget, a scope that has contents can be redrawn by `assign_targets`. One whose end
    // follows its start directly has nothing to redraw from, so its stored image is used
    // regardless.
    if (!within && s.end != s.start + 1) continue;
    LayerTarget t = std::move(*found);
    pool_.erase(found);
    t.last_used = frame_;
    if (within) {
      taken_bytes_ += bytes;
    } else {
      // An image used beyond the budget loses its cached mark, so `publish_cached` does not report
      // it as retained.
      t.cached = false;
    }
    // Makes `assign_targets` skip this scope and leave the slot filled below as it is.
    s.isolated = false;
    draw::Instance composite{
        .rect = s.layer,
        .fill = {0, 0, 0, s.opacity},
        .params = {s.dissolve ? 1.0f : 0.0f, 8, 0, 0},
        .clip = s.clip,
        .fade = s.fade,
    };
    // When the layer's size has drifted more than half a pixel from the size the image was drawn
    // at, uv carries the drawn size, as rect no longer tells it.
    if (std::fabs(t.drawn_width - s.layer.z) > 0.5f || std::fabs(t.drawn_height - s.layer.w) > 0.5f) {
      composite.uv = {0, 0, t.drawn_width, t.drawn_height};
    }
    staging().write_buffer(t.composite, 0, {reinterpret_cast<const std::byte*>(&composite), sizeof composite});
    targets_[i] = std::move(t);
  }
}

void Renderer::evict_pool() {
  auto pool_bytes = [&] {
    std::uint64_t total = 0;
    for (const auto& t : pool_) total += t.bytes();
    return total;
  };
  // Only pooled images can go, oldest use first; targets taken for this frame count towards the
  // total but stay.
  while (!pool_.empty() && pool_bytes() + taken_bytes_ > LAYER_BUDGET) {
    pool_.erase(std::min_element(pool_.begin(), pool_.end(),
                                 [](const auto& a, const auto& b) { return a.last_used < b.last_used; }));
  }
}

void Renderer::route_composites() {
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    if (!targets_[i]) continue;
    LayerTarget& t = *targets_[i];
    const LayerTarget* destination = nullptr;
    // Looks for the nearest ancestor that has a target. Ancestors drawn straight through have none
    // and are passed over; id 0 stands for the frame.
    for (auto p = i < scopes_.size() ? scopes_[i].parent : std::nullopt; p; p = scopes_[*p].parent) {
      if (targets_[*p]) {
        destination = &*targets_[*p];
        break;
      }
    }
    const std::uint64_t id = destination != nullptr ? destination->id : 0;
    // The group depends on the target's own texture and the destination's projection, so it is
    // rebuilt only when the destination changes.
    if (t.composite_group && t.composite_destination == id) continue;
    t.composite_group =
        make_bind_group(glyph_atlas_, t.texture, destination != nullptr ? destination->projection : nullptr);
    t.composite_destination = id;
    t.state = destination != nullptr ? LayerTarget::State::Layer : LayerTarget::State::Frame;
  }
}

void Renderer::make_frame_pipelines() {
  const bool any_target = std::any_of(targets_.begin(), targets_.end(), [](const auto& t) { return t.has_value(); });
  const bool any_dissolve = std::any_of(scopes_.begin(), scopes_.end(), [](const LayerScope& s) { return s.dissolve; });
  // What the layers need and the frame's kinds, for its format and for the layer targets
  // when it has any, compiled side by side before the frame's encoding would stop to
  // compile each; the calls below then find them made. Each target format gets the kinds
  // drawn into it, and the layers' format a composite only when a layer lies in another.
  if (!any_target) {
    const gpu::shaders::UberPipelines::TargetNeeds frame{.format = pipelines_.format(), .kinds = kinds_};
    pipelines_.prepare_frame(std::span(&frame, 1), any_dissolve);
    frame_needs_.targets.assign(1, frame);
  } else {
    std::vector<LayerInside>& insides = layer_insides_;
    insides.clear();
    for (std::size_t i = 0; i < targets_.size() && i < scopes_.size(); ++i) {
      if (!targets_[i]) continue;
      // The range starts after the opening instance and ends at the closing one. `nested` reads
      // the state set by `route_composites`, which therefore has to run first.
      insides.push_back({.first = scopes_[i].start + 1,
                         .end = scopes_[i].end,
                         .nested = targets_[i]->state == LayerTarget::State::Layer});
    }
    const TargetKinds kinds = target_kinds(kind_runs_, insides);
    const std::array<gpu::shaders::UberPipelines::TargetNeeds, 2> needs{
        gpu::shaders::UberPipelines::TargetNeeds{
            .format = pipelines_.format(), .kinds = kinds.frame, .composite = true},
        gpu::shaders::UberPipelines::TargetNeeds{
            .format = vk::TextureFormat::Rgba16Float, .kinds = kinds.layers, .composite = kinds.nested}};
    pipelines_.prepare_frame(needs, any_dissolve);
    frame_needs_.targets.assign(needs.begin(), needs.end());
    if (surface_renderer_) surface_renderer_->add_format(context_.device, vk::TextureFormat::Rgba16Float);
    if (width_ > 0 && height_ > 0 && !backdrops_.empty())
      effect_backdrop(vk::TextureFormat::Rgba16Float, width_, height_);
  }
  frame_needs_.dissolve = any_dissolve;
  if (any_dissolve) pipelines_.ensure_dissolve();
}

void Renderer::refresh_layer_groups() {
  for (auto& slot : targets_) {
    // Groups refer to the atlas pages, so they are rebuilt when the generation moves on and left
    // alone otherwise.
    if (!slot || slot->generation == generation_) continue;
    LayerTarget& t = *slot;
    t.image_groups.clear();
    for (const auto& page : image_pages_) {
      // A page without a texture gets a null entry, which keeps group indices equal to page
      // indices.
      t.image_groups.push_back(page.texture ? make_bind_group(glyph_atlas_, page.texture, t.projection) : nullptr);
    }
    t.glyph_groups.clear();
    for (const auto& page : glyph_pages_)
      t.glyph_groups.push_back(make_bind_group(page.texture, page.texture, t.projection));
    t.generation = generation_;
  }
}

// Rebuilds the list of cached images still held, from this frame's targets and then the pool; on
// an equal cache key the pool's content key is the one that remains.
void Renderer::publish_cached(FrameResources& resources) {
  resources.retained_layers.clear();
  for (const auto& slot : targets_) {
    if (slot && slot->cached) resources.retained_layers[slot->cache_key] = slot->content_key;
  }
  for (const auto& t : pool_) {
    if (t.cached) resources.retained_layers[t.cache_key] = t.content_key;
  }
}

}  // namespace kelp::render
