// Frame preparation: uploads of what changed, the globals, and the page-run scan.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "base/fatal.h"
#include "kelp/render/atlas_reupload.h"
#include "kelp/render/renderer.h"
#include "kelp/render/surface_renderer.h"

namespace kelp::render {
namespace {

// Instances are compared with the mirror in blocks of this many, and two changed ranges at most
// this far apart go up as one write.
constexpr std::uint32_t BLOCK = 64;

}  // namespace

// Makes the belt on first use and hands out the same one afterwards, so every upload in a frame
// goes through one belt and one epoch.
gpu::StagingBelt& Renderer::staging() {
  if (!belt_) belt_ = std::make_shared<gpu::StagingBelt>(context_.device, context_.queue);
  return *belt_;
}

// Drops each record of what the GPU holds, so the normal change checks find everything different.
// An empty mirror makes all instances count as new, a lost `mirror_kept_` makes the damage whole,
// and unset globals are written again.
void Renderer::forget_uploads() {
  mirror_.clear();
  mirror_kept_ = false;
  scan_valid_ = false;
  viewport_.reset();
  flags_.reset();
  for (auto& slot : targets_) {
    if (slot && slot->blur) layer_blur::spoil(*slot->blur);
  }
  // Pooled targets carry blur work of their own, so they are spoiled along with those in the
  // slots.
  for (LayerTarget& pooled : pool_) {
    if (pooled.blur) layer_blur::spoil(*pooled.blur);
  }
}

// Brings the GPU's copies and the per-frame plans in line with `instances`. The steps depend on
// their order: each reads state left by the ones before, and several compare against the previous
// frame before it is overwritten.
void Renderer::prepare(FrameResources& resources, std::span<const draw::Instance> instances, std::uint32_t width,
                       std::uint32_t height) {
  gpu::StagingBelt& staging = this->staging();
  // The spring id buffer is filled once in the constructor, so a spring renderer takes only lists
  // of exactly that length.
  if (springs_group_ && instances.size() != spring_ids_) {
    base::fatal("assertion `left == right` failed: one spring id per instance");
  }
  if (belt_epoch_ != staging.epoch()) {
    // Staged data may never have reached the GPU (or, on the first frame, nothing was
    // uploaded yet while the atlas may already hold glyphs): upload everything again.
    belt_epoch_ = staging.epoch();
    forget_uploads();
    if (resources.atlas != nullptr) reupload_glyphs(*resources.atlas);
  }
  upload_glyphs(resources);
  // Must come before the instance upload, which overwrites the mirror it compares with, and before
  // the size, scopes and targets below are replaced.
  note_damage(instances, width, height);
  upload_instances(instances);
  write_globals(width, height);
  if (!scan_valid_) {
    scan(instances);
  } else {
    // The records are copies. A scan stays valid while length and `params` are unchanged, but
    // other fields, such as a position, may have moved, so the copies are refreshed.
    for (auto& e : effects_) {
      if (e.index >= instances.size()) base::fatal("effect record beyond the instance stream");
      e.instance = instances[e.index];
    }
  }
  width_ = width;
  height_ = height;
  // Cached targets go to the pool before the scopes are rebuilt, as their slot numbers mean
  // nothing for the new list. Uncached ones stay in their slots for `assign_targets`.
  for (auto& slot : targets_) {
    if (slot && slot->cached) {
      pool_.push_back(std::move(*slot));
      slot.reset();
    }
  }
  scopes_.clear();
  stack_.clear();
  // `has_layers_` comes from the last scan and still holds when this frame skipped it, since a
  // changed kind would have forced a new scan.
  if (has_layers_) parse_scopes(instances);
  assign_targets();
  evict_pool();
  route_composites();
  make_frame_pipelines();
  refresh_layer_groups();
  prepare_layer_blurs();
  prepare_native_surfaces();
  had_scopes_ = !scopes_.empty();
  publish_cached(resources);
  // The backdrop views must exist first: the blur plan takes them as its copy sources.
  prepare_backdrops();
  plan_backdrop_blurs();
  // GPU springs move instances after preparation, so nothing is known to hide anything.
  if (springs_group_) {
    overdraw_.clear();
  } else {
    overdraw_.find(instances, instances_changed_, scopes_, targets_, width, height);
  }
}

// Matches the glyph textures to the atlas and sends the dirty rows. Page 0 lives in `glyph_atlas_`
// and page i in `glyph_pages_[i - 1]`, so the atlas must have at least one page.
void Renderer::upload_glyphs(FrameResources& resources) {
  if (resources.atlas == nullptr) return;
  text::GlyphAtlas& atlas = *resources.atlas;
  const std::size_t further = atlas.page_count() - 1;
  bool changed = false;
  if (glyph_pages_.size() > further) {
    glyph_pages_.resize(further);
    changed = true;
  }
  while (glyph_pages_.size() < further) {
    auto texture = std::make_shared<vk::Texture>(
        context_.device, vk::TextureDesc{.label = "glyph atlas",
                                         .width = GLYPH_PAGE_SIDE,
                                         .height = GLYPH_PAGE_SIDE,
                                         .format = vk::TextureFormat::R8Unorm,
                                         .usage = vk::texture_usage::TEXTURE_BINDING | vk::texture_usage::COPY_DST});
    glyph_pages_.push_back({texture, make_bind_group(texture, texture, nullptr)});
    changed = true;
  }
  // Bind groups built for the earlier set of pages are out of date. The new generation marks them
  // so, and the whole target is redrawn.
  if (changed) {
    ++generation_;
    damage_ = Damage::everything();
  }
  for (std::size_t i = 0; i < atlas.page_count(); ++i) {
    text::AtlasPage& page = atlas.page(i);
    // Taking the mark also clears it, so the same rows are not sent again next frame.
    const auto rows = std::exchange(page.dirty_rows, std::nullopt);
    if (!rows || rows->first >= rows->end) continue;
    const std::size_t row = GLYPH_PAGE_SIDE;  // one byte a texel
    // Rows 10 up to 12 of a 2048 wide page are bytes 20480 up to 24576.
    const std::size_t from = rows->first * row;
    const std::size_t to = rows->end * row;
    if (to > page.pixels.size()) base::fatal("dirty rows beyond the atlas page");
    const auto& texture = i == 0 ? glyph_atlas_ : glyph_pages_[i - 1].texture;
    staging().write_texture(texture, rows->first, base::bytes_of(page.pixels.data() + from, to - from));
  }
}

// Writes only the ranges that differ from `mirror_`, the CPU copy of the instance buffer, and
// updates the mirror with them. It also decides whether the last scan can be kept.
void Renderer::upload_instances(std::span<const draw::Instance> instances) {
  const auto n = static_cast<std::uint32_t>(instances.size());
  if (n > capacity_) {
    // Rounding up to a power of two keeps a slowly growing list from making a buffer each frame:
    // 300 instances get room for 512.
    capacity_ = std::bit_ceil(n);
    instances_ = std::make_shared<vk::Buffer>(
        context_.device, vk::BufferDesc{.label = "instances",
                                        .size = static_cast<std::uint64_t>(capacity_) * sizeof(draw::Instance),
                                        .usage = vk::buffer_usage::VERTEX | vk::buffer_usage::COPY_DST});
    // The new buffer holds none of the old instances. With the mirror empty, `old_length` is 0 and
    // the full list is written.
    mirror_.clear();
    scan_valid_ = false;
  }
  const auto old_length = static_cast<std::uint32_t>(mirror_.size());
  const std::uint32_t m = std::min(n, old_length);
  mirror_.resize(n);
  overdraw_.resize(n);
  bool structure = n != old_length;
  bool changed = false;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> pending;
  auto flush = [&](std::uint32_t a, std::uint32_t b) {
    changed = true;
    overdraw_.note(instances, a, b);
    // Runs before the copy below, while the mirror still holds the old `params`. Entries past the
    // old length are never compared, because a changed length has already set `structure`.
    for (std::uint32_t i = a; i < b && !structure; ++i) {
      structure = std::memcmp(&instances[i].params, &mirror_[i].params, sizeof(draw::Vec4)) != 0;
    }
    std::copy(instances.begin() + a, instances.begin() + b, mirror_.begin() + a);
    const std::size_t size = static_cast<std::size_t>(b - a) * sizeof(draw::Instance);
    staging().write_buffer(instances_, static_cast<std::uint64_t>(a) * sizeof(draw::Instance),
                        base::bytes_of(instances.data() + a, size));
    uploaded_instance_bytes_ += size;
  };
  auto add = [&](std::uint32_t a, std::uint32_t b) {
    // Ranges arrive in ascending order. With [10, 20) pending, a range starting at 84 joins it and
    // the unchanged gap is sent too; one starting at 85 flushes the pending range first.
    if (pending && a <= pending->second + BLOCK) {
      pending->second = b;
      return;
    }
    if (pending) flush(pending->first, pending->second);
    pending = {a, b};
  };
  // Taken after the resize, which may move the mirror's storage. Later flushes copy in place, so
  // the span stays good.
  const std::span<const draw::Instance> uploaded(mirror_);
  auto same = [&](std::uint32_t at, std::uint32_t count) {
    return gpu::shaders::instances_equal(instances.subspan(at, count), uploaded.subspan(at, count));
  };
  for (std::uint32_t block = 0; block < m; block += BLOCK) {
    const std::uint32_t end = std::min(block + BLOCK, m);
    // The single comparison settles blocks whose first instance changed without going through the
    // rest.
    if (same(block, 1) && same(block, end - block)) continue;
    // Neither search needs a bound: the block is known to differ, so each stops at a changed
    // instance inside it.
    std::uint32_t first = block;
    while (same(first, 1)) ++first;
    std::uint32_t last = end - 1;
    while (same(last, 1)) --last;
    add(first, last + 1);
  }
  // Instances beyond the old length have no counterpart to compare with and are sent as they are.
  if (n > old_length) add(old_length, n);
  if (pending) flush(pending->first, pending->second);
  // A list that only got shorter writes nothing but has still changed, hence the length test.
  instances_changed_ = changed || n != old_length;
  mirror_kept_ = true;
  // Scanning reads only `params` and the list's length, so a change elsewhere, in a colour say,
  // keeps the runs.
  if (structure) scan_valid_ = false;
  count_ = n;
}

// Damage gathers over frames until `take_damage`. Once it is whole, nothing can be added; without
// a kept mirror or with a new size there is no earlier frame to compare with, so it becomes whole.
void Renderer::note_damage(std::span<const draw::Instance> instances, std::uint32_t width, std::uint32_t height) {
  if (damage_.whole()) return;
  if (!mirror_kept_ || width != width_ || height != height_) {
    damage_ = Damage::everything();
    return;
  }
  // The scopes and targets still describe the list drawn last, the one the mirror holds.
  std::vector<std::uint32_t>& apart = apart_starts_;
  apart.clear();
  // Both bounds are checked because the two lists may differ in length.
  for (std::size_t i = 0; i < scopes_.size() && i < targets_.size(); ++i) {
    if (targets_[i]) apart.push_back(scopes_[i].start);
  }
  damage_.add(list_damage(mirror_, instances, width, height, apart), width, height);
}

// The gathered damage is reset even when the answer is the whole target, so the next call covers
// only later frames.
Damage Renderer::take_damage() {
  Damage taken = std::exchange(damage_, Damage{});
  return drawable_in_pieces() ? taken : Damage::everything();
}

// Layout in bytes: viewport at 0, spring time at 8, flags at 16. Each part is written only when it
// differs from the value last written.
void Renderer::write_globals(std::uint32_t width, std::uint32_t height) {
  if (!viewport_) {
    // A new buffer's memory holds whatever it held before (often another object's bytes):
    // the spring time and the window projection, zero meaning the whole target, are
    // written with the first upload like the rest, never read as found.
    const std::vector<std::byte> zeros(globals_->size());
    staging().write_buffer(globals_, 0, zeros);
    // The zeros have covered the spring time, so the remembered value no longer matches the
    // buffer.
    written_spring_time_.reset();
  }
  if (viewport_ != std::pair{width, height}) {
    const float viewport[2] = {static_cast<float>(width), static_cast<float>(height)};
    staging().write_buffer(globals_, 0, base::bytes_of(viewport, sizeof viewport));
    viewport_ = std::pair{width, height};
  }
  if (springs_group_ && written_spring_time_ != spring_time_) {
    staging().write_buffer(globals_, 8, base::bytes_of(spring_time_.data(), sizeof spring_time_));
    written_spring_time_ = spring_time_;
  }
  // An unset `flags_` equals neither true nor false, so the first pass after a reset always
  // writes.
  if (flags_ != srgb_encode()) {
    const float flags[4] = {srgb_encode() ? 1.0f : 0.0f, 0, 0, 0};
    staging().write_buffer(globals_, 16, base::bytes_of(flags, sizeof flags));
    flags_ = srgb_encode();
  }
}

// Splits the list into page runs and kind runs and collects the effects. Kinds 2 z=0, 7 page 1, 2
// z=0, 2 z=2 give the page runs [0,1) image 0, [1,3) image 1 and [3,4) glyph 1.
void Renderer::scan(std::span<const draw::Instance> instances) {
  runs_.clear();
  kind_runs_.clear();
  kinds_ = 0;
  effects_.clear();
  has_layers_ = false;
  PageRun current{.first = 0, .kind = PageKind::Image, .index = 0};
  const auto n = static_cast<std::uint32_t>(instances.size());
  for (std::uint32_t i = 0; i < n; ++i) {
    const draw::Instance& in = instances[i];
    const float k = in.params.y;
    const int kind = gpu::shaders::pipeline_kind(k);
    // A new run's end is set to n for now and cut back when the next run opens, so the last one
    // needs no closing step.
    if (kind_runs_.empty() || kind_runs_.back().kind != kind) {
      if (!kind_runs_.empty()) kind_runs_.back().end = i;
      kind_runs_.push_back({.first = i, .end = n, .kind = kind});
      // `ANY_KIND` stands for no single kind and must not be used as a shift count.
      if (kind != gpu::shaders::ANY_KIND) kinds_ |= 1u << kind;
    }
    std::optional<std::pair<PageKind, std::uint32_t>> request;
    if (k == 12.0f || k == 13.0f) {
      effects_.push_back({i, in});
    } else if (k == 8.0f) {
      has_layers_ = true;
    } else if (k == 7.0f) {
      // Saturating conversion: a negative or NaN page is 0, a huge one the largest index.
      const float page = in.params.x;
      const std::uint32_t index =
          !(page > 0) ? 0u : (page >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<std::uint32_t>(page));
      request = {PageKind::Image, index};
    } else if (k == 2.0f) {
      // A positive z names a further glyph page, counted from 1: z = 3 gives index 2. Zero means
      // page 0.
      if (in.params.z > 0) {
        request = {PageKind::Glyph, static_cast<std::uint32_t>(in.params.z - 1)};
      } else if (current.kind == PageKind::Glyph) {
        // Page 0 is bound beside each image page, so such a glyph can stay in any image run. Only
        // a further glyph page has to be left, and image page 0 is as good as another.
        request = {PageKind::Image, 0};
      }
    }
    if (request && (request->first != current.kind || request->second != current.index)) {
      // When the very first instance asks for another page, the starting run is still empty and is
      // dropped.
      if (i > current.first) {
        current.end = i;
        runs_.push_back(current);
      }
      current = PageRun{.first = i, .kind = request->first, .index = request->second};
    }
  }
  // An empty list leaves no runs at all.
  if (n > current.first) {
    current.end = n;
    runs_.push_back(current);
  }
  scan_valid_ = true;
}

void Renderer::upload_images(std::vector<draw::ImagePage>& pages) {
  std::vector<ImagePageView> views(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    draw::ImagePage& p = pages[i];
    views[i] = {.pixels = p.pixels, .width = p.width, .height = p.height, .dirty = p.dirty,
                .dirty_start = p.dirty_start, .dirty_end = p.dirty_end};
  }
  upload_image_views(views);
  // The upload works on views, so its cleared marks are carried back to the caller's pages here.
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i].dirty = views[i].dirty;
}

void Renderer::upload_images(std::vector<pixels::AtlasPage>& pages) {
  std::vector<ImagePageView> views(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    pixels::AtlasPage& p = pages[i];
    views[i] = {.pixels = p.rgba, .width = p.width, .height = p.height, .dirty = p.dirty,
                .dirty_start = p.dirty_rows.first, .dirty_end = p.dirty_rows.second};
  }
  upload_image_views(views);
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i].dirty = views[i].dirty;
}

// Keeps one texture per page index. A page of unchanged size gets only its dirty rows; a new or
// resized one gets a new texture and its full pixels.
void Renderer::upload_image_views(std::span<ImagePageView> pages) {
  if (pages.empty() && image_pages_.empty()) {
    refresh_layer_groups();
    return;
  }
  gpu::StagingBelt& staging = this->staging();
  // As with the instances, writes staged in an earlier epoch may not have arrived, so each page is
  // marked dirty from top to bottom.
  if (image_epoch_ != staging.epoch()) {
    image_epoch_ = staging.epoch();
    for (auto& p : pages) {
      p.dirty = true;
      p.dirty_start = 0;
      p.dirty_end = p.height;
    }
  }
  bool changed = image_pages_.size() != pages.size();
  image_pages_.resize(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    ImagePageView& page = pages[i];
    ImageEntry& entry = image_pages_[i];
    // The slot is emptied but not removed, because page runs refer to pages by index.
    if (page.pixels.empty()) {
      if (entry.texture) changed = true;
      entry = {};
      continue;
    }
    const std::size_t row = static_cast<std::size_t>(page.width) * 4;
    if (entry.texture && entry.width == page.width && entry.height == page.height) {
      if (page.dirty && page.dirty_start < page.dirty_end) {
        // For a page 100 wide, dirty rows 5 up to 8 are bytes 2000 up to 3200.
        const std::size_t to = page.dirty_end * row;
        if (to > page.pixels.size()) base::fatal("dirty rows beyond the image page");
        staging.write_texture(entry.texture, page.dirty_start,
                              base::bytes_of(page.pixels.data() + page.dirty_start * row, to - page.dirty_start * row));
        // Pictures may change in place under instances that stay the same.
        damage_ = Damage::everything();
      }
      page.dirty = false;
      continue;
    }
    entry.texture = std::make_shared<vk::Texture>(
        context_.device, vk::TextureDesc{.label = "image atlas",
                                         .width = page.width,
                                         .height = page.height,
                                         .format = vk::TextureFormat::Rgba8UnormSrgb,
                                         .usage = vk::texture_usage::TEXTURE_BINDING | vk::texture_usage::COPY_DST});
    entry.width = page.width;
    entry.height = page.height;
    entry.group = make_bind_group(glyph_atlas_, entry.texture, nullptr);
    page.dirty = false;
    // The copy stops at the page's last row even if the span holds more.
    staging.write_texture(entry.texture, 0, base::bytes_of(page.pixels.data(), std::min(page.pixels.size(), row * page.height)));
    changed = true;
  }
  if (changed) {
    ++generation_;
    damage_ = Damage::everything();
  }
  refresh_layer_groups();
}

// Keeps at most one backdrop per format, returning it when the size matches. Zero sides are raised
// to 1, since a texture cannot be empty.
std::shared_ptr<vk::TextureView> Renderer::effect_backdrop(vk::TextureFormat format, std::uint32_t width,
                                                           std::uint32_t height) {
  width = std::max(width, 1u);
  height = std::max(height, 1u);
  for (auto& b : backdrops_) {
    if (b.format != format) continue;
    const auto& t = *b.view->texture();
    if (t.width() == width && t.height() == height) return b.view;
  }
  auto texture = std::make_shared<vk::Texture>(
      context_.device, vk::TextureDesc{.label = "effect backdrop",
                                       .width = width,
                                       .height = height,
                                       .format = format,
                                       .usage = vk::texture_usage::COPY_DST | vk::texture_usage::TEXTURE_BINDING |
                                                vk::texture_usage::RENDER_ATTACHMENT});
  auto view = std::make_shared<vk::TextureView>(texture);
  // A backdrop of the wrong size is replaced in its entry. Holders of the old view keep it alive
  // through their own pointer.
  for (auto& b : backdrops_) {
    if (b.format == format) {
      b.view = view;
      return view;
    }
  }
  backdrops_.push_back({format, view});
  return view;
}

// Backdrops are made only when something samples what lies behind it: a kind 13 instance, or a
// kind 12 one with a non-zero `params.x`.
void Renderer::prepare_backdrops() {
  const bool wanted = std::any_of(effects_.begin(), effects_.end(), [](const EffectRecord& e) {
    return e.instance.params.y == 13.0f || (e.instance.params.y == 12.0f && e.instance.params.x != 0);
  });
  if (!wanted) return;
  for (const auto format : pipelines_.formats()) effect_backdrop(format, width_, height_);
  // Effects inside layers need a copy in the layers' own format. Pooled targets count here too.
  if (memory_stats().targets > 0) effect_backdrop(vk::TextureFormat::Rgba16Float, width_, height_);
}

}  // namespace kelp::render

namespace kelp::render {

// Runs after `assign_targets`, as it needs each scope's texture and the layer's size, held by then
// in `layer.z` and `layer.w`.
void Renderer::prepare_layer_blurs() {
  for (std::size_t i = 0; i < scopes_.size(); ++i) {
    if (!targets_[i]) continue;
    LayerTarget& t = *targets_[i];
    const LayerScope& s = scopes_[i];
    // Written as a negation so that a NaN sigma also drops the blur.
    if (!(s.sigma > 0)) {
      t.blur.reset();
      continue;
    }
    if (!gaussian_) gaussian_ = layer_blur::pipeline(context_.device);
    if (!t.blur) {
      t.blur = std::make_shared<layer_blur::LayerBlurTarget>(layer_blur::prepare(context_.device, *gaussian_, t.texture));
    }
    if (layer_blur::update(*t.blur, context_.device, *gaussian_, staging(), {s.layer.z, s.layer.w}, s.dissolve, s.sigma)) {
      ++created_;  // a new allocation
    }
  }
}

}  // namespace kelp::render

namespace kelp::render {

// Copies the records, so the caller's span need not outlive the call. They stay in use until the
// next call replaces them.
void Renderer::prepare_surfaces(std::span<const draw::SurfaceRecord> records) {
  surface_records_.assign(records.begin(), records.end());
}

// The surface renderer is made with the first record and then prepared every frame, even when
// there are no records, so that it sees the empty list.
void Renderer::prepare_native_surfaces() {
  if (!surface_records_.empty() && !surface_renderer_) {
    surface_renderer_ = std::make_shared<SurfaceRenderer>(context_.device, pipelines_.format());
    // Called for its effect: it makes sure `belt_` exists before it is shared.
    staging();
    surface_renderer_->set_belt(belt_);
  }
  if (!surface_renderer_) return;
  for (const auto format : pipelines_.formats()) surface_renderer_->add_format(context_.device, format);
  if (!scopes_.empty()) surface_renderer_->add_format(context_.device, vk::TextureFormat::Rgba16Float);
  surface_renderer_->set_linear_off(srgb_encode());
  if (pipelines_.has_dissolve()) surface_renderer_->ensure_dissolve(context_.device);
  surface_renderer_->prepare(context_.device, surface_records_, width_, height_);
  const auto& items = surface_renderer_->items();
  for (std::size_t k = 0; k < items.size(); ++k) {
    draw::Vec4 rect{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    // The last match wins, which is the innermost layer. With scopes [2, 10] and [4, 8], position
    // 6 takes the second, 9 the first, and 2 keeps the frame's rectangle because the start is
    // exclusive.
    for (std::size_t i = 0; i < scopes_.size(); ++i) {  // inner scopes come later
      const LayerScope& s = scopes_[i];
      if (s.isolated && targets_[i] && s.start < items[k].stream_position && items[k].stream_position <= s.end) {
        rect = s.layer;
      }
    }
    if (rect.z > 0 && rect.w > 0) surface_renderer_->write_uniforms(k, rect);
  }
}

}  // namespace kelp::render

namespace kelp::render {

// Hands the blur state its sources, composites and records. The state is made with the first blur
// and kept from then on.
void Renderer::plan_backdrop_blurs() {
  const bool any = std::any_of(effects_.begin(), effects_.end(), [](const EffectRecord& e) {
    return draw::kind_of(e.instance) == static_cast<int>(draw::InstanceKind::BackdropBlur);
  });
  if (!any) {
    // An existing state is planned with no records, so it is told that this frame has no blurs.
    if (backdrop_blur_) backdrop_blur_->plan({}, width_, height_, staging());
    return;
  }
  if (!backdrop_blur_) {
    backdrop_blur_ = std::make_unique<backdrop_blur::BackdropBlurState>(context_.device, pipelines_.bind_group_layout());
  }
  for (const auto& b : backdrops_) backdrop_blur_->set_copy_source(b.format, b.view);
  for (const auto format : pipelines_.formats()) backdrop_blur_->ensure_composite(format);
  if (memory_stats().targets > 0) backdrop_blur_->ensure_composite(vk::TextureFormat::Rgba16Float);
  if (width_ == 0 || height_ == 0) return;
  std::vector<std::pair<std::uint32_t, draw::Instance>> records;
  for (const auto& e : effects_) records.emplace_back(e.index, e.instance);
  backdrop_blur_->plan(records, width_, height_, staging());
}

}  // namespace kelp::render
