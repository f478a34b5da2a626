/*
 * Draws video surfaces in three steps: prepare uploads the planes of new video frames and builds
 * one item per visible record, draw encodes an item as a quad, and read_timestamps submits the
 * encoder and reports timing to the surfaces drawn. Entries hold the textures and are shared by
 * the records of one surface; items hold the uniforms and bind group of one place in the list.
 * Both are kept for the next frame, so an unchanged video at an unchanged place costs one uniform
 * write. The pipelines for further formats and for the dissolve must exist before draw asks for
 * them.
 */
#include "kelp/render/surface_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/bytes.h"
#include "base/fatal.h"

namespace kelp::render {
namespace {

const std::uint32_t video_vertex_words[] = {
#include <video_vs.spv.inc>
};
const std::uint32_t video_fragment_words[] = {
#include <video_fs.spv.inc>
};

// Halves go away from zero: 44.5 becomes 45 and -2.5 becomes -3.
float round_half_away(float v) { return std::round(v); }

// How far along the free space of its box the frame starts.
float align_factor(draw::SurfaceAlign a) {
  switch (a) {
    case draw::SurfaceAlign::Start:
      return 0.0f;
    case draw::SurfaceAlign::Centre:
      return 0.5f;
    case draw::SurfaceAlign::End:
      // End shares the final return, which puts all the free space before the frame.
      break;
  }
  return 1.0f;
}

}  // namespace

ImageFit fit_image(const draw::SurfaceRecord& r, std::uint32_t fw, std::uint32_t fh, const std::array<std::int8_t, 4>& o) {
  // A zero first element marks a quarter turn, so the shown width and height swap: 1920 x 1080
  // with {0, 1, -1, 0} is fitted as 1080 x 1920.
  const bool quarter = o[0] == 0;
  const float dw = static_cast<float>(quarter ? fh : fw);
  const float dh = static_cast<float>(quarter ? fw : fh);
  float s = 1.0f;
  // With the low bit set the scale stays 1. Otherwise a 50 x 30 frame in a 100 x 100 node has the
  // ratios 2 and 3.33: Contain takes 2 and shows 100 x 60, Cover takes 3.33 and shows 166.7 x 100.
  if ((r.natural_size & 1) == 0) {
    const float sx = r.node.z / dw;
    const float sy = r.node.w / dh;
    // Zero divided by zero gives NaN, as for a node and a frame that both have no height; the
    // width then decides alone.
    if (std::isnan(sy)) {
      s = sx;
    } else {
      s = r.fill == draw::SurfaceFit::Cover ? std::max(sx, sy) : std::min(sx, sy);
    }
  }
  const float iw = s * dw, ih = s * dh;
  const float fx = align_factor(r.align_x);
  const float fy = align_factor(r.align_y);
  // The free space is negative when the image is larger than the node. A 166.7 wide image centred
  // in 100 starts 33.3 to the left of the node.
  float ix = r.node.x + (r.node.z - iw) * fx;
  float iy = r.node.y + (r.node.w - ih) * fy;
  // Only an unscaled image is moved to whole pixels. A 50 x 31 frame centred in a 100 x 100 node
  // at y 10 would start at y 44.5 and is moved to 45.
  if (std::fabs(s - 1.0f) < 0.000001f) {
    ix = round_half_away(ix);
    iy = round_half_away(iy);
  }
  // Exact means one texel per pixel: size unchanged and origin on whole pixels. The size tolerance
  // is absolute, so a larger frame needs a scale closer to 1 to pass.
  const bool exact = std::fabs(iw - dw) < 0.001f && std::fabs(ih - dh) < 0.001f &&
                     std::fabs(ix - std::round(ix)) < 0.001f && std::fabs(iy - std::round(iy)) < 0.001f;
  return {{ix, iy, iw, ih}, exact};
}

VideoUniforms video_uniforms(const draw::SurfaceRecord& r, const draw::VideoFrame& f, bool mirrored, bool linear_off,
                             std::uint32_t width, std::uint32_t height) {
  const ImageFit fit = fit_image(r, f.width, f.height, f.orientation);
  // linear_off wins over the frame's own curve. Without it Bt709 gives 1 and any other curve 0.
  const float transfer = linear_off ? 2.0f : (f.transfer == draw::TransferCurve::Bt709 ? 1.0f : 0.0f);
  // The viewport origin is 0, 0 here; write_uniforms replaces it for an item drawn into another
  // rectangle. The scalar choices travel as floats because they share vectors with real measures
  // such as opacity.
  return VideoUniforms{
      .viewport = {static_cast<float>(width), static_cast<float>(height), 0, 0},
      .node = r.node,
      .image = fit.image,
      .radii = r.radii,
      .clip = r.clip,
      .fade = r.fade,
      .color = {static_cast<float>(f.format), f.matrix == draw::YuvMatrix::Bt709 ? 1.0f : 0.0f, transfer, r.opacity},
      .sampling = {fit.exact ? 1.0f : 0.0f, static_cast<float>(f.width), static_cast<float>(f.height),
                   mirrored ? 1.0f : 0.0f},
      .orient = {static_cast<float>(f.orientation[0]), static_cast<float>(f.orientation[1]),
                 static_cast<float>(f.orientation[2]), static_cast<float>(f.orientation[3])},
  };
}

SurfaceRenderer::SurfaceRenderer(const std::shared_ptr<vk::Device>& device, vk::TextureFormat format)
    : device_(device), format_(format) {
  // Without timestamp queries there is no pool, slot_ stays null and read_timestamps reports
  // completion without GPU times.
  if ((device->web_features() & vk::FEATURE_TIMESTAMP_QUERY) != 0) pool_ = std::make_shared<TimestampPool>(device);
  completion_ = std::make_unique<CompletionThread>(device);
  // The binding numbers must match the bind groups made in prepare: uniforms, first plane, second
  // plane, sampler.
  layout_ = std::make_shared<vk::BindGroupLayout>(
      device, "video",
      std::vector<vk::LayoutEntry>{
          {0, vk::shader_stage::VERTEX | vk::shader_stage::FRAGMENT, vk::BindingType::UniformBuffer},
          {1, vk::shader_stage::FRAGMENT, vk::BindingType::SampledTexture},
          {2, vk::shader_stage::FRAGMENT, vk::BindingType::SampledTexture},
          {3, vk::shader_stage::FRAGMENT, vk::BindingType::Sampler}});
  pipeline_layout_ = std::make_shared<vk::PipelineLayout>(device, "video", std::vector{layout_});
  sampler_ = std::make_shared<vk::Sampler>(
      device, vk::SamplerDesc{.label = "video linear", .mag = vk::FilterMode::Linear, .min = vk::FilterMode::Linear});
  vertex_ = std::make_shared<vk::ShaderModule>(device, "video", video_vertex_words);
  fragment_ = std::make_shared<vk::ShaderModule>(device, "video", video_fragment_words);
  // Made last, because pipeline() reads the pipeline layout and both shader modules set above.
  primary_ = pipeline(device, format, false);
}

// Builds a new pipeline on each call and stores nothing; the callers keep the result. The dissolve
// variant differs only in adding its colour to the target instead of blending over it.
std::shared_ptr<vk::RenderPipeline> SurfaceRenderer::pipeline(const std::shared_ptr<vk::Device>& device,
                                                              vk::TextureFormat format, bool dissolve) const {
  return std::make_shared<vk::RenderPipeline>(
      device, vk::RenderPipelineDesc{.label = "video",
                                     .layout = pipeline_layout_,
                                     .vertex = {vertex_, "main"},
                                     .fragment = {fragment_, "main"},
                                     .topology = vk::Topology::TriangleStrip,
                                     .format = format,
                                     .blend = dissolve ? vk::BLEND_ADDITIVE : vk::BLEND_PREMULTIPLIED});
}

void SurfaceRenderer::add_format(const std::shared_ptr<vk::Device>& device, vk::TextureFormat format) {
  // The constructor's format is already served by primary_, and a format added earlier is found in
  // the list, so repeated calls build nothing.
  if (format == format_) return;
  if (std::any_of(others_.begin(), others_.end(), [&](const auto& o) { return o.first == format; })) return;
  others_.emplace_back(format, pipeline(device, format, false));
}

void SurfaceRenderer::ensure_dissolve(const std::shared_ptr<vk::Device>& device) {
  // Built once and tied to Rgba16Float; draw compares the pass format with the one stored here.
  if (!dissolve_) dissolve_.emplace(vk::TextureFormat::Rgba16Float, pipeline(device, vk::TextureFormat::Rgba16Float, true));
}

void SurfaceRenderer::write(const std::shared_ptr<vk::Buffer>& buffer, std::uint64_t offset,
                            std::span<const std::byte> bytes) {
  // With a belt the bytes join its other staged writes. Without one each call makes its own
  // staging buffer and its own submission.
  if (belt_) {
    belt_->write_buffer(buffer, offset, bytes);
    return;
  }
  // A direct write: stage and copy now, in submission order before the frame.
  auto staging = std::make_shared<vk::Buffer>(
      device_, vk::BufferDesc{.label = "kelp staging", .size = bytes.size(), .usage = vk::buffer_usage::COPY_SRC,
                              .mapped_at_creation = true});
  std::memcpy(staging->mapped_range().data(), bytes.data(), bytes.size());
  staging->unmap();
  vk::CommandEncoder encoder(device_, "video upload");
  encoder.copy_buffer_to_buffer(staging, 0, buffer, offset, bytes.size());
  vk::Queue(device_).submit(encoder.finish());
}

// Expects tightly packed rows, width times the texel size each, for the full height. The texture
// is new on each call, so a frame still using an older plane isn't disturbed.
std::shared_ptr<vk::Texture> SurfaceRenderer::write_plane(const std::shared_ptr<vk::Device>& device,
                                                          std::uint32_t width, std::uint32_t height,
                                                          vk::TextureFormat format, std::span<const std::uint8_t> bytes) {
  auto texture = std::make_shared<vk::Texture>(
      device, vk::TextureDesc{.label = "video plane",
                              .width = width,
                              .height = height,
                              .format = format,
                              .usage = vk::texture_usage::COPY_DST | vk::texture_usage::TEXTURE_BINDING});
  // Counted before the paths split, so belt and direct uploads both show.
  ++plane_uploads_;
  if (belt_) {
    belt_->write_texture(texture, 0, std::as_bytes(bytes));
    return texture;
  }
  const std::uint32_t row = width * *vk::texel_bytes(format);
  // Rows in the staging buffer start at multiples of 256 bytes: a 300 texel R8 row takes 300 bytes
  // and is padded to 512.
  const std::uint32_t padded = (row + 255) / 256 * 256;
  auto staging = std::make_shared<vk::Buffer>(
      device, vk::BufferDesc{.label = "kelp staging", .size = static_cast<std::uint64_t>(padded) * height,
                             .usage = vk::buffer_usage::COPY_SRC, .mapped_at_creation = true});
  // Source rows are tight and staging rows padded, so the plane can't be copied in one piece.
  for (std::uint32_t y = 0; y < height; ++y) {
    std::memcpy(staging->mapped_range().data() + static_cast<std::size_t>(y) * padded,
                bytes.data() + static_cast<std::size_t>(y) * row, row);
  }
  staging->unmap();
  vk::CommandEncoder encoder(device, "video upload");
  encoder.copy_buffer_to_texture(staging, 0, padded, texture, 0, 0, {width, height});
  vk::Queue(device).submit(encoder.finish());
  return texture;
}

void SurfaceRenderer::prepare(const std::shared_ptr<vk::Device>& device, std::span<const draw::SurfaceRecord> records,
                              std::uint32_t width, std::uint32_t height) {
  // The last frame's flag and slot go first. A stale flag would make read_timestamps resolve
  // queries this frame never wrote, and the old slot can return to the pool before another is
  // taken.
  timestamps_written_ = false;
  slot_.reset();
  // Without records all textures and items are released and no slot is taken.
  if (records.empty()) {
    entries_.clear();
    items_.clear();
    return;
  }
  if (pool_) slot_ = pool_->take();
  // Entries of surfaces that no longer appear are dropped here. Their textures live on while an
  // item or a pending timing record still holds the entry.
  std::erase_if(entries_, [&](const auto& e) {
    return std::none_of(records.begin(), records.end(), [&](const draw::SurfaceRecord& r) { return r.surface == e.first; });
  });
  // Counts items, not records. A skipped record leaves no gap, so indices for draw and
  // write_uniforms refer to items(), and stream_position carries the place in the stream.
  std::size_t k = 0;
  for (const draw::SurfaceRecord& r : records) {
    const draw::NativeSurface::Shown shown = r.surface->shown();
    if (!shown.frame) {
      entries_.erase(r.surface);
      continue;
    }
    // Written as a negated test so that a NaN size is skipped too. The entry stays, and the same
    // video frame needs no second upload when the node gets a size again.
    if (!(r.node.z > 0) || !(r.node.w > 0)) continue;
    // A surface seen for the first time gets a null entry here, filled below or erased again at
    // the size limit. After that erase the reference is dangling, hence the immediate continue.
    std::shared_ptr<SurfaceEntry>& entry = entries_[r.surface];
    // The identity of the frame object decides, not its contents. A second record of the same
    // surface finds the entry the first one just made and uploads nothing.
    if (!entry || entry->frame != shown.frame) {
      const draw::VideoFrame& f = *shown.frame;
      const std::uint32_t limit = device->limits().max_texture_dimension_2d;
      if (f.width > limit || f.height > limit) {
        r.surface->set_error(std::string(draw::VIDEO_TOO_LARGE));
        entries_.erase(r.surface);
        continue;
      }
      // A new entry replaces the old one instead of changing it: timing records of earlier frames
      // still share the old one, and the pointer comparison below detects the new video frame by
      // it.
      auto made = std::make_shared<SurfaceEntry>();
      made->frame = shown.frame;
      if (f.format == draw::FrameFormat::Bgra) {
        made->plane0 = write_plane(device, f.width, f.height, vk::TextureFormat::Bgra8Unorm, f.plane0);
        // BGRA has one plane, but the layout wants a texture at binding 2 as well, so the first is
        // bound twice.
        made->plane1 = made->plane0;
      } else {
        made->plane0 = write_plane(device, f.width, f.height, vk::TextureFormat::R8Unorm, f.plane0);
        // Chroma has half the size in both directions with two bytes per texel: a 4 x 2 frame has
        // two Cb, Cr pairs.
        made->plane1 = write_plane(device, f.width / 2, f.height / 2, vk::TextureFormat::Rg8Unorm, f.plane1);
      }
      entry = made;
      r.surface->set_error(std::nullopt);
    }
    // Computed for each visible record even when the video is unchanged, since node, clip, opacity
    // or mirroring may differ from the last frame.
    const VideoUniforms block = video_uniforms(r, *entry->frame, shown.mirrored, linear_off_, width, height);
    // The same entry at the same index means the bind group already points at the right planes, so
    // rewriting the uniforms is enough. A change of order among the surfaces rebuilds the items it
    // touches.
    if (k < items_.size() && items_[k].entry == entry) {
      SurfaceItem& item = items_[k];
      // Cleared so that read_timestamps reports only what is drawn after this prepare.
      item.drawn = false;
      write(item.uniforms, 0, base::bytes_of(&block, sizeof block));
      item.stream_position = r.stream_position;
      item.surface = r.surface;
    } else {
      // Filled through the mapping it is created with, so a new item needs no separate upload for
      // its first uniforms.
      auto buffer = std::make_shared<vk::Buffer>(
          device, vk::BufferDesc{.label = "video node", .size = sizeof block,
                                 .usage = vk::buffer_usage::UNIFORM | vk::buffer_usage::COPY_DST,
                                 .mapped_at_creation = true});
      std::memcpy(buffer->mapped_range().data(), &block, sizeof block);
      buffer->unmap();
      auto group = std::make_shared<vk::BindGroup>(
          layout_, "video frame",
          std::vector<vk::BindEntry>{{0, vk::BufferBinding{buffer}},
                                     {1, std::make_shared<vk::TextureView>(entry->plane0)},
                                     {2, std::make_shared<vk::TextureView>(entry->plane1)},
                                     {3, sampler_}});
      SurfaceItem item{r.surface, group, buffer, entry, r.stream_position, false};
      if (k < items_.size()) {
        items_[k] = std::move(item);
      } else {
        items_.push_back(std::move(item));
      }
    }
    ++k;
  }
  // Items left from a longer previous frame go, and with them their references to buffers and
  // textures.
  items_.resize(std::min(items_.size(), k));
}

void SurfaceRenderer::write_uniforms(std::size_t index, const draw::Vec4& rect) {
  // The viewport is the block's first 16 bytes, so the rest stays as prepare wrote it. Size comes
  // first: a rect of {8, 4, 64, 32} is stored as 64, 32, 8, 4. The next prepare writes origin 0, 0
  // again.
  const float viewport[4] = {rect.z, rect.w, rect.x, rect.y};
  write(items_.at(index).uniforms, 0, base::bytes_of(viewport, sizeof viewport));
}

void SurfaceRenderer::draw(vk::RenderPass& pass, std::size_t index, vk::TextureFormat pass_format, bool dissolve) {
  SurfaceItem& item = items_.at(index);
  // Marks the item for the timing notes in read_timestamps.
  item.drawn = true;
  std::shared_ptr<vk::RenderPipeline> chosen;
  // A dissolve never falls back to another pipeline: a missing one or a different pass format is
  // fatal.
  if (dissolve) {
    if (!dissolve_) base::fatal("prepared dissolve surface");
    if (dissolve_->first != pass_format) base::fatal("assertion `left == right` failed: dissolve surface format");
    chosen = dissolve_->second;
  } else if (pass_format == format_) {
    chosen = primary_;
  } else {
    const auto found = std::find_if(others_.begin(), others_.end(), [&](const auto& o) { return o.first == pass_format; });
    if (found == others_.end()) base::fatal("SurfaceRenderer::add_format first");
    chosen = found->second;
  }
  pass.set_pipeline(chosen);
  pass.set_bind_group(0, item.group);
  // Four strip vertices make the quad; no vertex buffer is bound, so the vertex shader has to
  // place them.
  pass.draw(4, 1);
}

// Takes the encoder and submits it on every path, so a caller must not submit it again. Its result
// is that of the frame's own submission, not of the later readback.
bool SurfaceRenderer::read_timestamps(const vk::Queue& queue, vk::CommandEncoder encoder) {
  const auto now = std::chrono::steady_clock::now();
  // Shared with the callbacks, which run after this call returns. Each record also holds its
  // entry, keeping the textures alive until the work is reported done.
  auto records = std::make_shared<std::vector<Record>>();
  for (const SurfaceItem& item : items_) {
    if (item.drawn) records->push_back({item.surface, item.entry, now, item.entry->frame->id});
  }
  if (records->empty()) return queue.submit(encoder.finish());
  // The first of two notes: completed stays empty, by which an observer can tell it from the
  // second.
  for (const Record& r : *records) r.surface->note_timing({.submitted = r.submitted, .frame_id = r.frame_id});
  auto note_all = [](const std::vector<Record>& rs, std::optional<std::pair<double, double>> times,
                     std::chrono::steady_clock::time_point completed) {
    for (const Record& r : rs) {
      r.surface->note_timing({.gpu_begin = times ? std::optional(times->first) : std::nullopt,
                              .gpu_end = times ? std::optional(times->second) : std::nullopt,
                              .submitted = r.submitted,
                              .completed = completed,
                              .frame_id = r.frame_id});
    }
  };
  // Submitted first: the work-done callbacks below wait for this frame's work too.
  const bool submitted = queue.submit(encoder.finish());
  // Both are needed: a slot may have been taken although the encoding wrote no timestamps into it.
  if (slot_ && timestamps_written_) {
    auto resolved = std::make_shared<vk::Buffer>(
        device_, vk::BufferDesc{.label = "video timestamps", .size = 16,
                                .usage = vk::buffer_usage::QUERY_RESOLVE | vk::buffer_usage::COPY_SRC});
    auto readback = std::make_shared<vk::Buffer>(
        device_, vk::BufferDesc{.label = "video timestamp readback", .size = 16,
                                .usage = vk::buffer_usage::MAP_READ | vk::buffer_usage::COPY_DST});
    // Turns a period in nanoseconds per tick into seconds per tick.
    const double period = static_cast<double>(queue.timestamp_period() * 0.000000001f);
    auto sender = completion_->sender();
    // The queries are resolved in a second submission once the frame's work is done. The callback
    // captures the slot, so its query pair can't be handed to another frame meanwhile, and it
    // captures no pointer to this renderer, so it may outlive it.
    queue.on_submitted_work_done([records, slot = slot_, resolved, readback, period, device = device_,
                                  sender = std::move(sender), note_all](vk::WorkResult) mutable {
      const auto completed = std::chrono::steady_clock::now();
      vk::CommandEncoder encoder(device, "video timestamps");
      encoder.resolve_query_set(slot->pool()->queries(), slot->index(), 2, resolved, 0);
      encoder.copy_buffer_to_buffer(resolved, 0, readback, 0, 16);
      encoder.map_on_submit(readback, vk::MapMode::Read,
                            [records, slot, readback, completed, period, note_all](vk::WorkResult result) mutable {
                              // Stays empty when mapping fails; the completion note is still sent,
                              // only without GPU times.
                              std::optional<std::pair<double, double>> times;
                              if (result == vk::WorkResult::Done) {
                                const auto view = readback->mapped_range();
                                if (view.size() < 16) base::fatal("mapped timestamps");
                                std::uint64_t ticks[2];
                                std::memcpy(ticks, view.data(), 16);
                                times = gpu_times(ticks[0], ticks[1], period);
                                readback->unmap();
                              }
                              // Released before the notes go out, so an observer that reacts to
                              // the completion no longer finds the slot held by this callback.
                              slot.reset();
                              note_all(*records, times, completed);
                            });
      vk::Queue(device).submit(encoder.finish());
      sender.send(Wake{});
    });
  } else {
    // Without timestamps the completion time is the moment this callback runs.
    queue.on_submitted_work_done([records, note_all](vk::WorkResult) {
      note_all(*records, std::nullopt, std::chrono::steady_clock::now());
    });
  }
  completion_->sender().send(Wake{});
  return submitted;
}

}  // namespace kelp::render
