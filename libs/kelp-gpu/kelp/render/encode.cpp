// Frame encoding: layer targets innermost first, then the main pass with composites,
// inline scopes under scissors and one instanced draw per page run.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <variant>

#include "base/fatal.h"
#include "kelp/render/renderer.h"
#include "kelp/render/surface_renderer.h"

namespace kelp::render {

struct Renderer::Ctx {
  // Reopening assigns a new pass into this same object, so the pointer stays good across a
  // backdrop copy.
  vk::RenderPass* pass = nullptr;
  // Set only inside an inline scope with a clip. While empty, restoring falls back to the bound or
  // to the whole target.
  std::optional<std::array<std::uint32_t, 4>> scissor;  // x, y, width, height
  // The rectangle a partial frame redraws: every scissor of the pass lies inside it.
  std::optional<std::array<std::uint32_t, 4>> bound;
  // What ending and reopening the pass around a backdrop copy needs; no encoder when the
  // caller drew into a pass of its own.
  vk::CommandEncoder* encoder = nullptr;
  // The target being drawn, needed both as the source of a backdrop copy and to reopen the pass on
  // it.
  std::shared_ptr<vk::TextureView> view;
  const char* label = "frame";
  // Only the main pass carries an end query; layer passes leave it empty, because the frame's time
  // ends with the main pass.
  std::optional<std::uint32_t> end_write;
  std::shared_ptr<vk::QuerySet> queries;
  std::uint32_t width = 0, height = 0;
  // Frame position of the target's top left pixel. Boxes in the stream are in frame coordinates,
  // so this is subtracted to get pixels of the target; it is zero for the main pass.
  float ox = 0, oy = 0;
  bool isolated = false;
  // Whether the pass may leave out what later opaque fills hide: its target's pixels are
  // the window's pixels one to one, as preparation judged them, and the pass draws the
  // whole stream, so each hiding fill is drawn too.
  bool cuts = false;
};

// Layer targets are filled first, in passes of their own, because the main pass samples them as
// composites. A partial frame then walks the whole stream once per damaged rectangle, relying on
// the scissor to keep the draws inside it.
void Renderer::render(vk::CommandEncoder& encoder, const std::shared_ptr<vk::TextureView>& view,
                      const vk::LoadOp& load, const std::optional<vk::TimestampWrites>& given, const Damage* region) {
  draw_calls_ = 0;
  skipped_ = 0;
  const auto& texture = *view->texture();
  // A region is drawn alone only where the view holds the earlier frame pixel for
  // pixel and nothing outside the display list draws; otherwise the whole frame is.
  const auto* clear = std::get_if<vk::LoadClear>(&load);
  const bool partial = region != nullptr && !region->whole() && clear != nullptr && texture.width() == width_ &&
                       texture.height() == height_ && drawable_in_pieces();
  // Frames that show native surfaces measure their GPU time for the surfaces.
  const bool measured =
      !given && surface_renderer_ && !surface_renderer_->items().empty() && surface_renderer_->frame_slot();
  if (measured) surface_renderer_->set_timestamps_written();
  const std::optional<vk::TimestampWrites> timestamps =
      measured ? std::optional(vk::TimestampWrites{surface_renderer_->frame_slot()->pool()->queries(),
                                                   surface_renderer_->frame_slot()->index(),
                                                   surface_renderer_->frame_slot()->index() + 1})
               : given;
  // If passes come before the main one, the first of them writes the beginning query in
  // `draw_layers`, so the main pass must write only the end.
  const bool passes_before = memory_stats().passes > 0;
  draw_layers(encoder, timestamps);
  std::optional<vk::TimestampWrites> main_writes;
  if (timestamps) {
    main_writes = vk::TimestampWrites{
        .query_set = timestamps->query_set,
        .beginning = passes_before ? std::nullopt : timestamps->beginning,
        .end = timestamps->end,
    };
  }
  vk::RenderPass pass = encoder.begin_render_pass(
      {.label = "frame", .view = view, .load = partial ? vk::LoadOp{vk::LoadKeep{}} : load, .timestamps = main_writes});
  if (belt_) belt_->flush();
  // Built anew for each rectangle, so no scissor or bound carries over from the one before. Hidden
  // fills may be left out only when the view has the frame's own size.
  const auto frame = [&](std::optional<std::array<std::uint32_t, 4>> bound) {
    return Ctx{.pass = &pass,
               .bound = bound,
               .encoder = &encoder,
               .view = view,
               .label = "frame",
               .end_write = main_writes ? main_writes->end : std::nullopt,
               .queries = main_writes ? main_writes->query_set : nullptr,
               .width = width_,
               .height = height_,
               .cuts = texture.width() == width_ && texture.height() == height_};
  };
  if (!partial) {
    Ctx ctx = frame(std::nullopt);
    draw_scopes(ctx, pipelines_.format(), 0, count_, std::nullopt);
  } else {
    // The rest of the view keeps the earlier frame; each rectangle is drawn afresh whole.
    for (const PixelRect& r : region->rects()) {
      // The pass loads the old pixels, so each rectangle is cleared under its scissor first;
      // otherwise translucent instances would blend over their own earlier result. With no
      // rectangles, nothing is drawn and the view stays as it was.
      pass.set_scissor(r.x, r.y, r.width, r.height);
      pass.clear(r.x, r.y, r.width, r.height, clear->color);
      Ctx ctx = frame(std::array<std::uint32_t, 4>{r.x, r.y, r.width, r.height});
      draw_scopes(ctx, pipelines_.format(), 0, count_, std::nullopt);
    }
  }
  pass.end();
}

// Passes a clear as the load, which `render` requires before it will honour `region`.
void Renderer::render_to_view(vk::CommandEncoder& encoder, const std::shared_ptr<vk::TextureView>& view,
                              const std::array<float, 4>& clear, const Damage* region) {
  render(encoder, view, vk::LoadClear{{clear[0], clear[1], clear[2], clear[3]}}, std::nullopt, region);
}

// Effects restore the scissor from the enclosing scope or the whole target, not from the rectangle
// of a partial frame, so a frame holding one could draw outside its rectangle.
bool Renderer::drawable_in_pieces() const {
  return effects_.empty() && !springs_group_ && surface_records_.empty();
}

void Renderer::draw_layers(vk::CommandEncoder& encoder, std::optional<vk::TimestampWrites> timestamps) {
  // Done while no pass is open, before the first layer pass begins.
  if (belt_) belt_->finish(encoder);
  bool first = true;
  // Backwards, so that a nested scope is finished before the one around it samples it: with an
  // outer scope 0 and an inner scope 1, target 1 is drawn first and then composited into target 0.
  for (std::size_t i = scopes_.size(); i-- > 0;) {
    const LayerScope& s = scopes_[i];
    if (!s.isolated || !targets_.at(i)) continue;
    std::optional<vk::TimestampWrites> writes;
    // Only the first pass recorded takes the beginning query; the end is left to the main pass.
    if (first && timestamps && timestamps->beginning) {
      writes = vk::TimestampWrites{.query_set = timestamps->query_set, .beginning = timestamps->beginning};
    }
    first = false;
    vk::RenderPass pass = encoder.begin_render_pass({
        .label = "isolated group",
        .view = targets_[i]->view,
        .load = vk::LoadClear{{0, 0, 0, 0}},
        .timestamps = writes,
    });
    // The viewport follows the layer's size, not the texture's, so one layer pixel covers one
    // texel.
    pass.set_viewport(0, 0, s.layer.z, s.layer.w);
    Ctx ctx{.pass = &pass,
            .encoder = &encoder,
            .view = targets_[i]->view,
            .label = "isolated group",
            .width = static_cast<std::uint32_t>(s.layer.z),
            .height = static_cast<std::uint32_t>(s.layer.w),
            .ox = s.layer.x,
            .oy = s.layer.y,
            .isolated = true,
            .cuts = true};
    // The start record is stepped over and the end record excluded, so only the contents are
    // drawn. The layer index makes nested draws use this target's bind groups.
    draw_scopes(ctx, vk::TextureFormat::Rgba16Float, s.start + 1, s.end, i);
    pass.end();
    // The blur samples this target in passes of its own, so it has to wait for the pass to end,
    // yet come before an enclosing scope composites the result.
    if (targets_[i]->blur && gaussian_) layer_blur::record(*gaussian_, encoder, *targets_[i]->blur);
  }
}

void Renderer::draw_range(vk::RenderPass& pass, vk::TextureFormat format, std::uint32_t start, std::uint32_t end) {
  // An empty range at the very end of the stream still goes on, because native surfaces placed
  // after the last instance are drawn there.
  if (start >= end && end != count_) return;
  if (belt_) belt_->flush();
  for (const auto& s : scopes_) {
    // Both ends of the range must lie outside a scope or take in all of it. For a scope with start
    // 2 and end 6, a range may begin at 2 or 7 but not at 3 to 6, and may end at 2 or 7 but not at
    // 3 to 6.
    if ((s.start < start && start <= s.end) || (s.start < end && end <= s.end)) {
      base::fatal("draw_range must not split a layer scope");
    }
  }
  // Size, view and encoder stay unset, so effect boxes clamp to nothing and are passed over. Cuts
  // stay off because the fill that hides an instance may lie outside this range.
  Ctx ctx{.pass = &pass};
  draw_scopes(ctx, format, start, end, std::nullopt);
}

// Alternates between the plain run up to the next scope and the scope itself, then goes on behind
// its end record. Nested scopes are met only in the recursive call, or not here at all when the
// scope has a target that `draw_layers` already filled.
void Renderer::draw_scopes(Ctx& ctx, vk::TextureFormat format, std::uint32_t start, std::uint32_t end,
                           std::optional<std::size_t> layer) {
  std::uint32_t cur = start;
  while (true) {
    // Takes the first match, so `scopes_` must be in order of their starts; an inner scope listed
    // before its outer one would be drawn on its own.
    const auto next = std::find_if(scopes_.begin(), scopes_.end(),
                                   [&](const LayerScope& s) { return cur <= s.start && s.start < end; });
    if (next == scopes_.end()) {
      // Whether a native surface placed exactly at `end` belongs to this run. It does at the end
      // of the stream or of a scope, where no later run starts at that position to draw it.
      const bool final_run =
          end == count_ || std::any_of(scopes_.begin(), scopes_.end(), [&](const LayerScope& s) { return s.end == end; });
      draw_run(ctx, format, cur, end, final_run, layer);
      return;
    }
    const LayerScope& s = *next;
    const std::size_t index = static_cast<std::size_t>(next - scopes_.begin());
    if (s.end >= end) base::fatal("draw_range must not split a layer scope");
    // A surface placed at the scope's start is drawn here, before the scope; the contents begin
    // one record later, so it is not drawn twice.
    draw_run(ctx, format, cur, s.start, true, layer);
    if (!targets_.at(index)) {
      // A scope without a target is drawn straight into the current pass, which is possible only
      // at full opacity. At another opacity its contents are passed over.
      if (s.opacity == 1.0f) {
        if (s.clip == draw::CLIP_UNBOUNDED) {
          draw_scopes(ctx, format, s.start + 1, s.end, layer);
        } else {
          // The clip is in frame coordinates, the scissor in target pixels. Inside a layer the
          // layer's origin is taken off and its size is the limit.
          float ox = 0, oy = 0, w = static_cast<float>(width_), h = static_cast<float>(height_);
          if (layer) {
            const draw::Vec4& l = scopes_[*layer].layer;
            ox = l.x;
            oy = l.y;
            w = l.z;
            h = l.w;
          }
          // Clamped before the conversion, since converting a negative float to an unsigned
          // integer is undefined.
          auto edge = [](float v, float size) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, size)); };
          // Low sides round down and high sides up, so partly covered pixels stay in. In a layer
          // at x 4, a clip from 10.3 to 20.6 becomes 10 - 4 = 6 to 21 - 4 = 17.
          const std::uint32_t left = edge(std::floor(s.clip.x) - ox, w);
          const std::uint32_t top = edge(std::floor(s.clip.y) - oy, h);
          const std::uint32_t right = edge(std::ceil(s.clip.z) - ox, w);
          const std::uint32_t bottom = edge(std::ceil(s.clip.w) - oy, h);
          // Inside the rectangle a partial frame redraws, and no further.
          const auto outer = ctx.bound.value_or(std::array<std::uint32_t, 4>{0, 0, right, bottom});
          // With no bound, `outer` ends at the clip's own right and bottom, and these steps change
          // nothing. With a bound of x 10, width 20, a clip from 0 to 15 becomes 10 to 15.
          const std::uint32_t l = std::max(left, outer[0]), t = std::max(top, outer[1]);
          const std::uint32_t r = std::min(right, outer[0] + outer[2]), b = std::min(bottom, outer[1] + outer[3]);
          if (l < r && t < b) {
            const auto saved = ctx.scissor;
            ctx.scissor = {l, t, r - l, b - t};
            ctx.pass->set_scissor(l, t, r - l, b - t);
            draw_scopes(ctx, format, s.start + 1, s.end, layer);
            const auto whole = std::array<std::uint32_t, 4>{0, 0, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)};
            // Back to the enclosing scope's scissor, else the partial frame's rectangle, else the
            // whole target. `ctx.scissor` gets the saved value itself, so that empty still means
            // no scope has set one.
            const auto back = saved.value_or(ctx.bound.value_or(whole));
            ctx.scissor = saved;
            ctx.pass->set_scissor(back[0], back[1], back[2], back[3]);
          }
        }
      }
    } else {
      const LayerTarget& t = *targets_[index];
      if (ctx.pass == nullptr || !ctx.pass->open()) base::fatal("active pass");
      // Inside a dissolving layer the composite needs that layer's pipeline variant; elsewhere the
      // target's format decides.
      const std::shared_ptr<vk::RenderPipeline> pipeline = layer && scopes_[*layer].dissolve
                                                               ? pipelines_.dissolve_pipeline()
                                                               : pipelines_.layer_pipeline(format);
      ctx.pass->set_pipeline(pipeline);
      ctx.pass->set_bind_group(0, t.composite_group);
      if (springs_group_) ctx.pass->set_bind_group(1, springs_group_);
      // The composite is an instance in a buffer of its own, bound in place of the stream's.
      // `draw_instances` binds the stream again before its next draw.
      ctx.pass->set_vertex_buffer(0, t.composite);
      ctx.pass->draw(4, 1);
      ++draw_calls_;
    }
    // Continues past the end record, which also skips all scopes nested in this one.
    cur = s.end + 1;
  }
}

void Renderer::draw_run(Ctx& ctx, vk::TextureFormat format, std::uint32_t start, std::uint32_t end, bool final_run,
                        std::optional<std::size_t> layer) {
  // Effect records split the run: what lies before one is drawn, then its step runs.
  std::uint32_t cur = start;
  // A binary search, so `effects_` must be sorted by index. The first effect at or after `start`
  // is found.
  auto effect = std::partition_point(effects_.begin(), effects_.end(),
                                     [start](const EffectRecord& e) { return e.index < start; });
  for (; effect != effects_.end() && effect->index < end; ++effect) {
    // The part ends just past the effect record. For an effect at 5, a surface placed at 5 is
    // drawn before it, while one at 6 is left to the next part, which starts there.
    draw_plain(ctx, format, cur, effect->index + 1, false, layer);
    cur = effect->index + 1;
    if (draw::kind_of(effect->instance) == static_cast<int>(draw::InstanceKind::BackdropBlur)) {
      draw_backdrop_blur(ctx, format, *effect, layer);
    } else {
      draw_effect_slot(ctx, format, *effect);
    }
  }
  draw_plain(ctx, format, cur, end, final_run, layer);
}

void Renderer::draw_plain(Ctx& ctx, vk::TextureFormat format, std::uint32_t start, std::uint32_t end, bool with_end,
                          std::optional<std::size_t> layer) {
  // Native surfaces are drawn between the instances before and after their stream position.
  std::uint32_t cur = start;
  if (surface_renderer_) {
    const auto& items = surface_renderer_->items();
    const bool dissolve = layer && scopes_[*layer].dissolve;
    for (std::size_t k = 0; k < items.size(); ++k) {
      const std::uint32_t at = items[k].stream_position;
      // A surface exactly at `end` is skipped unless the caller says this run owns it; the run
      // starting there would otherwise draw it again.
      if (at < start || at > end || (at == end && !with_end)) continue;
      draw_instances(ctx, format, cur, at, layer);
      // Never moves back, so no instance is drawn twice. With two surfaces at 4 in a run from 0 to
      // 10, the order is instances 0 to 3, both surfaces, then 4 to 9.
      cur = std::max(cur, at);
      surface_renderer_->draw(*ctx.pass, k, format, dissolve);
      ++draw_calls_;
    }
  }
  draw_instances(ctx, format, cur, end, layer);
}

// Draws the blurred copy of what lies beneath the record. Everything that can rule the blur out is
// checked before the copy, because the copy has to end and reopen the pass.
void Renderer::draw_backdrop_blur(Ctx& ctx, vk::TextureFormat format, const EffectRecord& effect,
                                  std::optional<std::size_t> layer) {
  if (!backdrop_blur_) return;
  const backdrop_blur::BackdropBlurRecord* record = backdrop_blur_->record_for(effect.index);
  if (record == nullptr || !backdrop_blur_->has_composite(format) || !backdrop_blur_->has_pyramid()) return;
  const draw::Instance& in = effect.instance;
  const float w = static_cast<float>(ctx.width), h = static_cast<float>(ctx.height);
  // The tighter of the rectangle's side and the clip's; a NaN clip side sets no limit.
  auto side = [](float rect_side, float clip_side, bool lower) {
    if (std::isnan(clip_side)) return rect_side;
    return lower ? std::max(rect_side, clip_side) : std::min(rect_side, clip_side);
  };
  const float x0 = std::clamp(std::floor(side(in.rect.x, in.clip.x, true)) - ctx.ox, 0.0f, w);
  const float y0 = std::clamp(std::floor(side(in.rect.y, in.clip.y, true)) - ctx.oy, 0.0f, h);
  const float x1 = std::clamp(std::ceil(side(in.rect.x + in.rect.z, in.clip.z, false)) - ctx.ox, 0.0f, w);
  const float y1 = std::clamp(std::ceil(side(in.rect.y + in.rect.w, in.clip.w, false)) - ctx.oy, 0.0f, h);
  // Written as a negated comparison so that a NaN side also counts as empty.
  if (!(x1 > x0) || !(y1 > y0)) return;
  if (!copy_backdrop(ctx, format, *record)) return;
  std::array<std::uint32_t, 4> box{static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0),
                                   static_cast<std::uint32_t>(x1), static_cast<std::uint32_t>(y1)};
  const auto whole = std::array<std::uint32_t, 4>{0, 0, ctx.width, ctx.height};
  const auto saved = ctx.scissor.value_or(whole);
  // Cuts the box to the scissor in force. A box from x 4 to 20 under a scissor at x 10, width 30,
  // becomes 10 to 20.
  box = {std::max(box[0], saved[0]), std::max(box[1], saved[1]), std::min(box[2], saved[0] + saved[2]),
         std::min(box[3], saved[1] + saved[3])};
  if (box[0] < box[2] && box[1] < box[3]) {
    ctx.pass->set_scissor(box[0], box[1], box[2] - box[0], box[3] - box[1]);
    const auto& group = layer ? targets_.at(*layer)->default_group : default_group_;
    backdrop_blur_->composite(*ctx.pass, *record, format, group, instances_);
    ++draw_calls_;
  }
  // Also needed when the box came out empty, and always in terms of the enclosing scissor, so
  // later draws are not confined to the blur's box.
  ctx.pass->set_scissor(saved[0], saved[1], saved[2], saved[3]);
}

// On false the pass is still open and unchanged. On true it was ended, the blur passes were
// recorded outside it, and it was reopened with its pipeline and bindings gone.
bool Renderer::copy_backdrop(Ctx& ctx, vk::TextureFormat format, const backdrop_blur::BackdropBlurRecord& record) {
  if (!end_and_copy(ctx, format, record.region)) return false;
  backdrop_passes_ += backdrop_blur_->run_passes(*ctx.encoder, record, format);
  reopen(ctx);
  return true;
}

// Copies what the target holds so far into the backdrop texture of the same format. A null result
// means the pass was left open; any other result means it has ended, and the caller must call
// `reopen` before drawing.
std::shared_ptr<vk::TextureView> Renderer::end_and_copy(Ctx& ctx, vk::TextureFormat format,
                                                        const std::optional<backdrop_blur::Region>& region) {
  if (ctx.encoder == nullptr || !ctx.view) return nullptr;
  const auto& source = ctx.view->texture();
  // A texture made without this usage cannot be the source of a copy, so the caller goes without a
  // backdrop.
  if ((source->usage() & vk::texture_usage::COPY_SRC) == 0) return nullptr;
  const auto found = std::find_if(backdrops_.begin(), backdrops_.end(), [&](const Backdrop& b) { return b.format == format; });
  if (found == backdrops_.end()) return nullptr;
  const auto backdrop = found->view;
  if (ctx.pass == nullptr || !ctx.pass->open()) base::fatal("active pass");
  ctx.pass->end();
  vk::CommandEncoder& encoder = *ctx.encoder;
  // A layer may cover only part of the backdrop, so texels left by an earlier copy are cleared
  // around it. The pass is empty: its load does the clearing.
  if (ctx.isolated) {
    encoder.begin_render_pass({.label = "backdrop clear", .view = backdrop, .load = vk::LoadClear{{0, 0, 0, 0}}}).end();
  }
  // The backdrop is in frame coordinates; a layer's texels start at its origin.
  const auto& target = *backdrop->texture();
  const float tw = static_cast<float>(target.width()), th = static_cast<float>(target.height());
  const float cox = std::ceil(ctx.ox), coy = std::ceil(ctx.oy);
  const float used_w = static_cast<float>(std::min(ctx.width, source->width()));
  const float used_h = static_cast<float>(std::min(ctx.height, source->height()));
  float sx, sy, dx, dy, x1, y1;
  // Example: region x from 10.4 to 30.2 and a layer at x 8, 40 wide. The copy goes to 10, reads
  // from 10 - 8 = 2, and ends at 31, so it is 21 texels wide, given a backdrop at least that wide.
  if (region) {
    dx = std::max({std::floor(region->x0), cox, 0.0f});
    dy = std::max({std::floor(region->y0), coy, 0.0f});
    x1 = std::min({std::ceil(region->x1), ctx.ox + used_w, tw});
    y1 = std::min({std::ceil(region->y1), ctx.oy + used_h, th});
    sx = dx - cox;
    sy = dy - coy;
  } else {  // the whole target
    // A layer that starts left of or above the frame loses the part outside it. At x -5 and 20
    // wide, reading starts at 5, writing at 0, and 15 texels are copied.
    sx = std::max(-ctx.ox, 0.0f);
    sy = std::max(-ctx.oy, 0.0f);
    dx = std::max(ctx.ox, 0.0f);
    dy = std::max(ctx.oy, 0.0f);
    x1 = std::min(dx + used_w - sx, tw);
    y1 = std::min(dy + used_h - sy, th);
  }
  // With no overlap nothing is copied, but the backdrop is still returned, because the pass has
  // already ended.
  if (x1 > dx && y1 > dy) {
    const vk::Extent extent{static_cast<std::uint32_t>(x1 - dx), static_cast<std::uint32_t>(y1 - dy)};
    encoder.copy_texture_to_texture(source, static_cast<std::uint32_t>(sx), static_cast<std::uint32_t>(sy),
                                    backdrop->texture(), static_cast<std::uint32_t>(dx),
                                    static_cast<std::uint32_t>(dy), extent);
  }
  return backdrop;
}

// Continues the target with its pixels kept. Viewport and scissor belong to a pass, so both are
// set again; pipeline, bind groups and vertex buffer are left to the next draw to bind.
void Renderer::reopen(Ctx& ctx) {
  std::optional<vk::TimestampWrites> writes;
  // Only the end query is passed on, as the beginning was written by an earlier pass.
  if (ctx.end_write) writes = vk::TimestampWrites{.query_set = ctx.queries, .end = ctx.end_write};
  *ctx.pass =
      ctx.encoder->begin_render_pass({.label = ctx.label, .view = ctx.view, .load = vk::LoadKeep{}, .timestamps = writes});
  ctx.pass->set_viewport(0, 0, static_cast<float>(ctx.width), static_cast<float>(ctx.height));
  if (ctx.scissor) ctx.pass->set_scissor((*ctx.scissor)[0], (*ctx.scissor)[1], (*ctx.scissor)[2], (*ctx.scissor)[3]);
}

// Hands drawing over to the effect callback: phase 0 with the encoder while no pass is open, then
// phase 1 with the open pass. Phase 0 takes place only if a backdrop was asked for and could be
// copied; phase 1 runs either way for a slot whose clip box is not empty.
void Renderer::draw_effect_slot(Ctx& ctx, vk::TextureFormat format, const EffectRecord& effect) {
  const draw::Instance& in = effect.instance;
  const float w = static_cast<float>(ctx.width), h = static_cast<float>(ctx.height);
  const float x0 = std::clamp(std::floor(in.clip.x) - ctx.ox, 0.0f, w);
  const float y0 = std::clamp(std::floor(in.clip.y) - ctx.oy, 0.0f, h);
  const float x1 = std::clamp(std::ceil(in.clip.z) - ctx.ox, 0.0f, w);
  const float y1 = std::clamp(std::ceil(in.clip.w) - ctx.oy, 0.0f, h);
  if (!(x1 > x0) || !(y1 > y0)) return;
  // Negative and NaN values become 0, as converting them to unsigned would be undefined.
  auto unsigned_of = [](float v) { return v > 0 ? static_cast<std::uint32_t>(v) : 0u; };
  // `word` is put together from two floats, low half from `border.x`, high half from `border.y`: 3
  // and 5 give 5 * 65536 + 3 = 327683.
  EffectSlotDraw draw{.uv = in.uv,
                      .origin = {ctx.ox, ctx.oy},
                      .size = {ctx.width, ctx.height},
                      .instance = in,
                      .index = effect.index,
                      .word = (unsigned_of(in.border.y) << 16) | (unsigned_of(in.border.x) & 0xFFFFu),
                      .param = in.params.z,
                      .format = format,
                      .isolated = ctx.isolated,
                      .linear_off = srgb_encode()};
  if (in.params.x != 0) {
    draw.backdrop = end_and_copy(ctx, format, std::nullopt);
    if (draw.backdrop) {
      if (effect_callback_) effect_callback_(0, ctx.encoder, nullptr, draw);
      // After the callback, so that it can record passes of its own on the encoder in between.
      reopen(ctx);
    }
  }
  ctx.pass->set_scissor(static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0),
                        static_cast<std::uint32_t>(x1 - x0), static_cast<std::uint32_t>(y1 - y0));
  if (effect_callback_) effect_callback_(1, nullptr, ctx.pass, draw);
  // The callback may have changed viewport and scissor, so both are put back for the instances
  // that follow.
  ctx.pass->set_viewport(0, 0, w, h);
  const auto whole = std::array<std::uint32_t, 4>{0, 0, ctx.width, ctx.height};
  const auto back = ctx.scissor.value_or(whole);
  ctx.pass->set_scissor(back[0], back[1], back[2], back[3]);
}

// Picks the texture bindings for a page run, from the layer's own lists when drawing into one. An
// image page beyond the list, or one with no group yet, falls back to the default group.
std::shared_ptr<vk::BindGroup> Renderer::page_group(const PageRun& run, const LayerTarget* layer) const {
  if (layer == nullptr) {
    if (run.kind == PageKind::Image && run.index < image_pages_.size() && image_pages_[run.index].group) {
      return image_pages_[run.index].group;
    }
    if (run.kind == PageKind::Glyph && run.index < glyph_pages_.size()) return glyph_pages_[run.index].group;
    return default_group_;
  }
  const auto& groups = run.kind == PageKind::Image ? layer->image_groups : layer->glyph_groups;
  if (run.index < groups.size() && groups[run.index]) return groups[run.index];
  return layer->default_group;
}

void Renderer::draw_instances(Ctx& ctx, vk::TextureFormat format, std::uint32_t start, std::uint32_t end,
                              std::optional<std::size_t> layer) {
  // Callers pass empty ranges freely, for instance between two surfaces at one position; no state
  // is touched for them.
  if (end <= start) return;
  vk::RenderPass& pass = *ctx.pass;
  const bool dissolve = layer && scopes_[*layer].dissolve;
  const LayerTarget* target = nullptr;
  if (layer) {
    if (!targets_.at(*layer)) base::fatal("drawing inside a layer without a target");
    target = &*targets_[*layer];
  }
  // Stops before anything is drawn when the format has no pipeline.
  if (dissolve) {
    (void)pipelines_.dissolve_pipeline();
  } else {
    pipelines_.check_format(format);
  }
  // Bound on every call, because composites, surfaces and effect callbacks drawn in between may
  // leave other bindings behind.
  pass.set_vertex_buffer(0, instances_);
  if (springs_group_) pass.set_bind_group(1, springs_group_);
  // Each page run is drawn in runs of one kind, each by its kind's pipeline, in stream order.
  const vk::RenderPipeline* bound = nullptr;
  auto kinds = std::partition_point(kind_runs_.begin(), kind_runs_.end(),
                                    [start](const KindRun& r) { return r.end <= start; });
  auto run = std::partition_point(runs_.begin(), runs_.end(), [start](const PageRun& r) { return r.end <= start; });
  for (; run != runs_.end() && run->first < end; ++run) {
    // The page run cut to the range asked for. For 3 to 12 over page runs 0 to 8 and 8 to 20, the
    // parts are 3 to 8 and 8 to 12.
    const std::uint32_t a = std::max(run->first, start);
    const std::uint32_t b = std::min(run->end, end);
    pass.set_bind_group(0, page_group(*run, target));
    while (kinds != kind_runs_.end() && kinds->end <= a) ++kinds;
    // Walks on a copy of the iterator, since a kind run can reach into the next page run and must
    // be found again there.
    for (auto k = kinds; k != kind_runs_.end() && k->first < b; ++k) {
      if (!gpu::shaders::kind_draws(k->kind)) continue;  // gives no pixels in this pass
      const std::uint32_t x = std::max(k->first, a);
      const std::uint32_t y = std::min(k->end, b);
      const std::shared_ptr<vk::RenderPipeline>& pipeline = pipelines_.kind_pipeline(format, k->kind, dissolve);
      // Switches pipelines only when the kind needs another one; `bound` starts null, so the first
      // draw always sets it.
      if (pipeline.get() != bound) {
        pass.set_pipeline(pipeline);
        bound = pipeline.get();
      }
      draw_uncut(ctx, x, y);
    }
  }
}

// Draws the range in pieces around the instances that later opaque fills hide. With cuts at 4 and
// 7, a range from 2 to 10 is drawn as 2 to 4, 5 to 7 and 8 to 10. Neighbouring cuts give an empty
// piece, which makes no draw call.
void Renderer::draw_uncut(Ctx& ctx, std::uint32_t first, std::uint32_t end) {
  vk::RenderPass& pass = *ctx.pass;
  auto draw = [&](std::uint32_t a, std::uint32_t b) {
    if (a >= b) return;
    pass.draw(4, b - a, 0, a);
    ++draw_calls_;
  };
  if (!ctx.cuts) {
    draw(first, end);
    return;
  }
  const std::vector<Cut>& cuts = overdraw_.cuts();
  auto cut = std::partition_point(cuts.begin(), cuts.end(), [first](const Cut& c) { return c.index < first; });
  std::uint32_t cur = first;
  for (; cut != cuts.end() && cut->index < end; ++cut) {
    draw(cur, cut->index);
    cur = cut->index + 1;
    ++skipped_;
  }
  draw(cur, end);
}

// Takes the encoder over. With a surface renderer the submission goes through it, so that it can
// read the frame's timestamps.
bool Renderer::submit(const vk::Queue& queue, vk::CommandEncoder encoder) {
  if (belt_) belt_->flush();
  if (surface_renderer_) return surface_renderer_->read_timestamps(queue, std::move(encoder));
  return queue.submit(encoder.finish());
}

}  // namespace kelp::render
