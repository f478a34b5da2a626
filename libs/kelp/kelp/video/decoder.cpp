/*
 * Opens one stream of a media file and turns it into BGRA pictures by index, or into mono samples
 * as a whole. open() fills Handles step by step and derives the timeline's facts from the stream.
 * frame() picks between converting the held picture, decoding on and seeking first; decode_until
 * and audio() then take frames from the codec and call send_next_packet when it runs dry. decoded_
 * and drained_ describe where the codec stands, so whatever moves the stream for pictures must
 * update them. Nothing here locks, so calls on one decoder must not overlap.
 */
#include "kelp/video/decoder.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "kelp/video/media_library.h"

namespace kelp::video {

namespace {

// Frames further ahead than this are reached by seeking rather than decoding through.
constexpr std::uint64_t decode_through = 48;

// The result of av_strerror can go unread: it fills the buffer with a generic text even for a code
// it doesn't know.
std::string av_text(const MediaLibrary& av, int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av.av_strerror(code, text, sizeof text);
  return text;
}

base::Error open_error(const std::filesystem::path& path, const std::string& why) {
  return base::Error("couldn't open " + path.string() + ": " + why);
}

// Timestamps count units of the stream's time base: 180000 at 1/90000 is 2.0 seconds.
double seconds_of(std::int64_t ts, AVRational base) { return static_cast<double>(ts) * av_q2d(base); }

// Sample `i` of channel `c` of a decoded audio frame, as a float in [-1, 1].
float sample_of(const MediaLibrary& av, const AVFrame& f, int c, int i) {
  const auto format = static_cast<AVSampleFormat>(f.format);
  const int channels = f.ch_layout.nb_channels;
  // Planar formats keep one array per channel, packed ones interleave the channels in a single
  // array: in packed stereo, sample 3 of channel 1 is at 3 * 2 + 1 = 7. extended_data reaches
  // channels beyond the eight pointers of `data`.
  const bool planar = av.av_sample_fmt_is_planar(format) != 0;
  const std::uint8_t* data = planar ? f.extended_data[c] : f.extended_data[0];
  const int at = planar ? i : i * channels + c;
  // The packed twin of a planar format has the same sample type, so one case serves both layouts.
  // Unsigned bytes are centred on 128: 0 gives -1.0 and 255 gives about 0.992. A format not listed
  // reads as silence, not as an error.
  switch (av.av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8: return (static_cast<float>(data[at]) - 128.0f) / 128.0f;
    case AV_SAMPLE_FMT_S16: return static_cast<float>(reinterpret_cast<const std::int16_t*>(data)[at]) / 32768.0f;
    case AV_SAMPLE_FMT_S32: return static_cast<float>(reinterpret_cast<const std::int32_t*>(data)[at]) / 2147483648.0f;
    case AV_SAMPLE_FMT_S64:
      return static_cast<float>(static_cast<double>(reinterpret_cast<const std::int64_t*>(data)[at]) / 9223372036854775808.0);
    case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(data)[at];
    case AV_SAMPLE_FMT_DBL: return static_cast<float>(reinterpret_cast<const double*>(data)[at]);
    default: return 0.0f;
  }
}

}  // namespace

// Owns the FFmpeg objects of one open file. The pointers start as null and the free functions
// accept null, so an early return from open() releases just what was made so far. A copy would
// free everything twice, hence none is allowed.
struct Decoder::Handles {
  explicit Handles(const MediaLibrary& library) : av(library) {}
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;

  const MediaLibrary& av;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* picture = nullptr;
  AVPacket* packet = nullptr;
  mutable SwsContext* scale = nullptr;
  int stream = -1;
  AVRational time_base{1, 1};
  std::filesystem::path path;
  ~Handles() {
    av.sws_freeContext(scale);
    av.av_packet_free(&packet);
    av.av_frame_free(&picture);
    av.avcodec_free_context(&codec);
    av.avformat_close_input(&format);
  }
};

Decoder::Decoder(std::unique_ptr<Handles> handles, MediaFacts facts) : h_(std::move(handles)), facts_(std::move(facts)) {}
Decoder::~Decoder() = default;

std::expected<std::unique_ptr<Decoder>, base::Error> Decoder::open(const std::filesystem::path& path, bool audio) {
  const auto library = media_library();
  if (!library) return std::unexpected(open_error(path, library.error().message()));
  const MediaLibrary& av = **library;
  auto h = std::make_unique<Handles>(av);
  h->path = path;
  if (const int e = av.avformat_open_input(&h->format, path.c_str(), nullptr, nullptr); e < 0) {
    return std::unexpected(open_error(path, av_text(av, e)));
  }
  // Some containers tell little in their header; this reads ahead to fill in the codec parameters,
  // frame rate and duration used below.
  if (const int e = av.avformat_find_stream_info(h->format, nullptr); e < 0) {
    return std::unexpected(open_error(path, av_text(av, e)));
  }
  const AVMediaType type = audio ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO;
  const AVCodec* codec = nullptr;
  // A stream can be found with no decoder for it, so both the index and the codec are checked.
  h->stream = av.av_find_best_stream(h->format, type, -1, -1, &codec, 0);
  if (h->stream < 0 || !codec) return std::unexpected(open_error(path, audio ? "no audio stream" : "no video stream"));
  AVStream* st = h->format->streams[h->stream];
  h->time_base = st->time_base;
  h->codec = av.avcodec_alloc_context3(codec);
  if (!h->codec) return std::unexpected(open_error(path, "out of memory"));
  if (const int e = av.avcodec_parameters_to_context(h->codec, st->codecpar); e < 0) {
    return std::unexpected(open_error(path, av_text(av, e)));
  }
  if (const int e = av.avcodec_open2(h->codec, codec, nullptr); e < 0) {
    return std::unexpected(open_error(path, av_text(av, e)));
  }
  h->picture = av.av_frame_alloc();
  h->packet = av.av_packet_alloc();
  if (!h->picture || !h->packet) return std::unexpected(open_error(path, "out of memory"));

  MediaFacts facts;
  // The stream's own duration is preferred, as the container's may cover a longer stream beside
  // it. The two use different units: the container counts in AV_TIME_BASE, where 2500000 is 2.5
  // seconds.
  if (st->duration != AV_NOPTS_VALUE && st->duration > 0) {
    facts.duration = seconds_of(st->duration, st->time_base);
  } else if (h->format->duration != AV_NOPTS_VALUE && h->format->duration > 0) {
    facts.duration = static_cast<double>(h->format->duration) / AV_TIME_BASE;
  }
  if (audio) {
    // One codec frame is the step of an audio timeline: 1024 samples at 48000 Hz give about 0.0213
    // seconds. A codec that tells no frame size counts as 1024 samples, and an unknown rate gives
    // 0.02 seconds.
    const int rate = st->codecpar->sample_rate;
    const int per_frame = st->codecpar->frame_size > 0 ? st->codecpar->frame_size : 1024;
    facts.frame_interval = rate > 0 ? static_cast<double>(per_frame) / rate : 0.02;
  } else {
    // The interval is the inverse of the rate: 30000/1001 frames per second give about 0.0334
    // seconds. An unknown rate counts as 25 per second, which keeps the interval above zero for
    // the divisions by it.
    const AVRational fps = av.av_guess_frame_rate(h->format, st, nullptr);
    facts.frame_interval = fps.num > 0 && fps.den > 0 ? av_q2d(av_inv_q(fps)) : 1.0 / 25.0;
    facts.size = std::array<std::uint32_t, 2>{static_cast<std::uint32_t>(st->codecpar->width),
                                              static_cast<std::uint32_t>(st->codecpar->height)};
  }
  if (!facts.duration) return std::unexpected(open_error(path, "the file tells no duration"));
  facts.length = *facts.duration;
  return std::unique_ptr<Decoder>(new Decoder(std::move(h), std::move(facts)));
}

// Leaves the stream at a keyframe at or before the picture, from which decode_until walks up to
// it. Index 60 at 0.04 seconds is 2.4 seconds, about 216000 in units of 1/90000.
std::expected<void, base::Error> Decoder::seek_before(std::uint64_t index) {
  const double t = static_cast<double>(index) * facts_.frame_interval;
  const auto ts = static_cast<std::int64_t>(std::floor(t / av_q2d(h_->time_base)));
  if (const int e = h_->av.av_seek_frame(h_->format, h_->stream, ts, AVSEEK_FLAG_BACKWARD); e < 0) {
    return std::unexpected(base::Error("couldn't seek in " + h_->path.string() + ": " + av_text(h_->av, e)));
  }
  // The codec still holds data from the old position, and once drained it takes no more packets
  // until it is flushed. The bookkeeping is reset with it.
  h_->av.avcodec_flush_buffers(h_->codec);
  decoded_.reset();
  drained_ = false;
  return {};
}

int Decoder::send_next_packet() {
  const int read = h_->av.av_read_frame(h_->format, h_->packet);
  if (read == AVERROR_EOF) {
    h_->av.avcodec_send_packet(h_->codec, nullptr);  // drain what the decoder holds
    return 0;
  }
  if (read < 0) return read;
  int sent = 0;
  // Packets of the file's other streams are dropped with result 0, and the caller's loop simply
  // asks again.
  if (h_->packet->stream_index == h_->stream) sent = h_->av.avcodec_send_packet(h_->codec, h_->packet);
  // The packet is reused for the next read, so its data must be released on failure too.
  h_->av.av_packet_unref(h_->packet);
  return sent == AVERROR(EAGAIN) ? 0 : sent;
}

std::expected<std::int64_t, base::Error> Decoder::decode_until(std::uint64_t index) {
  const auto failed = [&](int e) {
    return std::unexpected(base::Error("couldn't decode " + h_->path.string() + ": " + av_text(h_->av, e)));
  };
  for (;;) {
    // Pictures are taken first and a packet is sent when the codec asks for one (EAGAIN), since
    // one packet may yield no picture or several.
    const int got = h_->av.avcodec_receive_frame(h_->codec, h_->picture);
    if (got == 0) {
      const std::int64_t pts = h_->picture->best_effort_timestamp;
      const double t = pts == AV_NOPTS_VALUE ? 0.0 : seconds_of(pts, h_->time_base);
      // Rounding absorbs coarse timestamps: at 30 per second the second picture may be stored as
      // 33 ms, and 0.033 / 0.0333 = 0.99 must become index 1, not 0.
      decoded_ = static_cast<std::int64_t>(std::llround(t / facts_.frame_interval));
      // A later picture also ends the walk: if the stream has none for index 7, the one at 8
      // answers, and decoded_ holds 8.
      if (*decoded_ >= static_cast<std::int64_t>(index)) return *decoded_;
      continue;
    }
    if (got == AVERROR_EOF) {
      drained_ = true;
      if (decoded_) return *decoded_;  // past the end: the last picture stays
      return std::unexpected(base::Error("couldn't decode " + h_->path.string() + ": the video has no pictures"));
    }
    if (got != AVERROR(EAGAIN)) return failed(got);
    if (const int e = send_next_packet(); e < 0) return failed(e);
  }
}

draw::VideoFrame Decoder::convert() const {
  const AVFrame* p = h_->picture;
  const int w = p->width, ht = p->height;
  // The scaler is kept between calls and replaced if the picture's size or format changes. Source
  // and target sizes are equal, so just the pixel format is converted.
  h_->scale = h_->av.sws_getCachedContext(h_->scale, w, ht, static_cast<AVPixelFormat>(p->format), w, ht,
                                          AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  draw::VideoFrame out;
  out.width = static_cast<std::uint32_t>(w);
  out.height = static_cast<std::uint32_t>(ht);
  out.format = draw::FrameFormat::Bgra;
  // Rows are tightly packed at four bytes per pixel: 640 x 360 takes 921600 bytes. The cast comes
  // first so that the product is computed in size_t.
  out.plane0.resize(static_cast<std::size_t>(w) * ht * 4);
  std::uint8_t* planes[4] = {out.plane0.data(), nullptr, nullptr, nullptr};
  const int strides[4] = {w * 4, 0, 0, 0};
  h_->av.sws_scale(h_->scale, p->data, p->linesize, 0, ht, planes, strides);
  return out;
}

std::expected<draw::VideoFrame, base::Error> Decoder::frame(std::uint64_t index) {
  const auto i = static_cast<std::int64_t>(index);
  const auto ahead = static_cast<std::int64_t>(decode_through);
  if (decoded_ && (*decoded_ == i || (drained_ && i > *decoded_))) return convert();
  // With picture 10 held, index 58 is decoded through to, while 59 and 9 seek. With none held, up
  // to 48 is decoded from where the stream stands, unless the codec is drained and needs the flush
  // that seeking brings.
  const bool seek = decoded_ ? i < *decoded_ || i > *decoded_ + ahead : drained_ || i > ahead;
  if (seek) {
    if (auto sought = seek_before(index); !sought) return std::unexpected(sought.error());
  }
  if (auto reached = decode_until(index); !reached) return std::unexpected(reached.error());
  return convert();
}

std::expected<DecodedAudio, base::Error> Decoder::audio() {
  const auto failed = [&](int e) {
    return std::unexpected(base::Error("couldn't decode " + h_->path.string() + ": " + av_text(h_->av, e)));
  };
  // A decoder opened for video ends here, before its stream is moved.
  if (h_->codec->codec_type != AVMEDIA_TYPE_AUDIO || h_->codec->sample_rate <= 0) {
    return std::unexpected(base::Error("couldn't decode " + h_->path.string() + ": no audio stream"));
  }
  // Rewinding and flushing first makes the result start at the beginning whatever was read before.
  if (const int e = h_->av.av_seek_frame(h_->format, h_->stream, 0, AVSEEK_FLAG_BACKWARD); e < 0) return failed(e);
  h_->av.avcodec_flush_buffers(h_->codec);
  DecodedAudio out{.rate = static_cast<std::uint32_t>(h_->codec->sample_rate), .samples = {}};
  for (;;) {
    const int got = h_->av.avcodec_receive_frame(h_->codec, h_->picture);
    if (got == 0) {
      const AVFrame& f = *h_->picture;
      // At least 1, so a frame that reports no channels gives silence instead of 0 / 0.
      const int channels = std::max(f.ch_layout.nb_channels, 1);
      for (int i = 0; i < f.nb_samples; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < f.ch_layout.nb_channels; ++c) sum += sample_of(h_->av, f, c, i);
        out.samples.push_back(sum / static_cast<float>(channels));
      }
      continue;
    }
    if (got == AVERROR_EOF) break;
    if (got != AVERROR(EAGAIN)) return failed(got);
    // One packet the codec rejects fails the whole read; the samples gathered so far are dropped.
    if (const int e = send_next_packet(); e < 0) return failed(e);
  }
  // A later read starts again from the top.
  h_->av.avcodec_flush_buffers(h_->codec);
  (void)h_->av.av_seek_frame(h_->format, h_->stream, 0, AVSEEK_FLAG_BACKWARD);
  return out;
}

}  // namespace kelp::video
