/*
 * Loads FFmpeg at run time and hands out a table of its functions. The first media_library() call
 * opens the four libraries by versioned name, then has MediaBinder look up each function in them.
 * The outcome, table or error, is kept in a static, so a failed load is not tried again.
 */
#include "kelp/video/media_library.h"

#include <dlfcn.h>

#include <string>

namespace kelp::video {
namespace {

// For "avutil" and a major N this gives "libavutil.so.N". The major comes from the headers,
// because the decoder reads FFmpeg's structs directly and their layout may differ in another
// major.
std::string media_soname(const char* name, int major) {
  return "lib" + std::string(name) + ".so." + std::to_string(major);
}

struct MediaHandles {
  void* util = nullptr;
  void* codec = nullptr;
  void* format = nullptr;
  void* scale = nullptr;
};

// RTLD_NOW resolves the library's functions while loading, so an unmet dependency is reported here
// rather than at a later call. RTLD_LOCAL keeps its names out of the lookups of libraries loaded
// afterwards.
std::expected<void*, base::Error> open_media_part(const std::string& name) {
  // Never closed: the functions stay in use until the process ends.
  void* const handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  // dlerror tells of the latest failure, so it is read before another dl call can replace it.
  if (handle == nullptr) return std::unexpected(base::Error("FFmpeg's " + name + " could not be loaded: " + dlerror()));
  return handle;
}

std::expected<MediaHandles, base::Error> open_media_parts() {
  // Each after the libraries it needs.
  auto util = open_media_part(media_soname("avutil", LIBAVUTIL_VERSION_MAJOR));
  if (!util) return std::unexpected(util.error());
  auto codec = open_media_part(media_soname("avcodec", LIBAVCODEC_VERSION_MAJOR));
  if (!codec) return std::unexpected(codec.error());
  auto format = open_media_part(media_soname("avformat", LIBAVFORMAT_VERSION_MAJOR));
  if (!format) return std::unexpected(format.error());
  auto scale = open_media_part(media_soname("swscale", LIBSWSCALE_VERSION_MAJOR));
  if (!scale) return std::unexpected(scale.error());
  return MediaHandles{.util = *util, .codec = *codec, .format = *format, .scale = *scale};
}

// Fills the functions one at a time; the first that is missing is the error.
class MediaBinder {
 public:
  // The type comes from the slot, so nothing checks that `name` is the same function: a mismatch
  // would compile and then call with the wrong signature.
  template <class F>
  MediaBinder& bind(void* library, const char* name, F& slot) {
    // After a miss the rest of the chain does nothing, which keeps the first missing name.
    if (missing_) return *this;
    slot = reinterpret_cast<F>(dlsym(library, name));
    if (slot == nullptr) missing_ = name;
    return *this;
  }
  const char* missing() const { return missing_; }

 private:
  const char* missing_ = nullptr;
};

std::expected<MediaLibrary, base::Error> load_media_library() {
  const auto opened = open_media_parts();
  if (!opened) return std::unexpected(opened.error());
  const MediaHandles& o = *opened;
  // Starts with null slots. A function added to MediaLibrary needs its own bind below; without one
  // it stays null and missing() doesn't report it.
  MediaLibrary m{};
  MediaBinder b;
  b.bind(o.util, "av_strerror", m.av_strerror)
      .bind(o.util, "av_sample_fmt_is_planar", m.av_sample_fmt_is_planar)
      .bind(o.util, "av_get_packed_sample_fmt", m.av_get_packed_sample_fmt)
      .bind(o.util, "av_frame_alloc", m.av_frame_alloc)
      .bind(o.util, "av_frame_free", m.av_frame_free)
      .bind(o.format, "av_guess_frame_rate", m.av_guess_frame_rate)
      .bind(o.format, "avformat_open_input", m.avformat_open_input)
      .bind(o.format, "avformat_find_stream_info", m.avformat_find_stream_info)
      .bind(o.format, "avformat_close_input", m.avformat_close_input)
      .bind(o.format, "av_find_best_stream", m.av_find_best_stream)
      .bind(o.format, "av_read_frame", m.av_read_frame)
      .bind(o.format, "av_seek_frame", m.av_seek_frame)
      .bind(o.codec, "avcodec_alloc_context3", m.avcodec_alloc_context3)
      .bind(o.codec, "avcodec_free_context", m.avcodec_free_context)
      .bind(o.codec, "avcodec_parameters_to_context", m.avcodec_parameters_to_context)
      .bind(o.codec, "avcodec_open2", m.avcodec_open2)
      .bind(o.codec, "avcodec_flush_buffers", m.avcodec_flush_buffers)
      .bind(o.codec, "avcodec_send_packet", m.avcodec_send_packet)
      .bind(o.codec, "avcodec_receive_frame", m.avcodec_receive_frame)
      .bind(o.codec, "av_packet_alloc", m.av_packet_alloc)
      .bind(o.codec, "av_packet_free", m.av_packet_free)
      .bind(o.codec, "av_packet_unref", m.av_packet_unref)
      .bind(o.scale, "sws_getCachedContext", m.sws_getCachedContext)
      .bind(o.scale, "sws_scale", m.sws_scale)
      .bind(o.scale, "sws_freeContext", m.sws_freeContext);
  if (const char* name = b.missing()) return std::unexpected(base::Error(std::string("FFmpeg has no ") + name));
  return m;
}

}  // namespace

// Initialising a static is thread-safe: callers that arrive during the load wait for it. The
// pointer returned leads into that static.
std::expected<const MediaLibrary*, base::Error> media_library() {
  static const std::expected<MediaLibrary, base::Error> loaded = load_media_library();
  if (!loaded) return std::unexpected(loaded.error());
  return &*loaded;
}

}  // namespace kelp::video
