// Loading 100 pictures of 4096 × 4096 pixels (PNG, then JPEG) while the window showing
// them keeps framing: ten windows one after another, each showing ten of them in boxes of
// 64 points (all 100 at once would hold 6.4 GB of decoded pictures), each framed as its
// host frames it until its pictures are drawn. Each frame is timed on the frame's thread;
// the figure is the frame-thread time the whole load took (reading, decoding and reducing
// each picture for its box run on the pictures' own threads), with the longest frame, the
// number of frames and the wall time beside it. No renderer is attached: placing each
// picture in the atlas is on the frame's thread and counted, the upload is not.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include "kelp/el/el.h"
#include "kelp/pixels/source_images.h"
#include "kelp/runtime/paint/paint_service.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace {

namespace fs = std::filesystem;
using namespace kelp;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kSide = 4096;
constexpr int kPictures = 100;
constexpr int kShown = 10;  // pictures on the screen at once

// A smooth picture with some detail, so that neither format packs it to nothing.
std::vector<std::uint8_t> picture_rgb(int channels) {
  std::vector<std::uint8_t> px(std::size_t{kSide} * kSide * channels);
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide; ++x) {
      std::uint8_t* p = px.data() + (std::size_t{y} * kSide + x) * channels;
      p[0] = static_cast<std::uint8_t>(x >> 4);
      p[1] = static_cast<std::uint8_t>(y >> 4);
      p[2] = static_cast<std::uint8_t>((x ^ y) & 0xFF);
      if (channels == 4) p[3] = 255;
    }
  }
  return px;
}

bool write_png(const fs::path& path) {
  const std::vector<std::uint8_t> px = picture_rgb(4);
  png_image info{};
  info.version = PNG_IMAGE_VERSION;
  info.width = kSide;
  info.height = kSide;
  info.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&info, path.c_str(), 0, px.data(), 0, nullptr) != 0;
}

bool write_jpeg(const fs::path& path) {
  const std::vector<std::uint8_t> px = picture_rgb(3);
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = kSide;
  info.image_height = kSide;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < kSide) {
    JSAMPROW row = const_cast<std::uint8_t*>(px.data()) + std::size_t{info.next_scanline} * kSide * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return std::fclose(out) == 0;
}

// 100 names of one picture in each format (hard links: each name is read and decoded
// on its own, as 100 files would be), made once.
struct Pictures {
  fs::path folder = fs::temp_directory_path() / ("kelp-image-load-bench-" + std::to_string(::getpid()));
  std::vector<std::string> png, jpeg;

  Pictures() {
    fs::create_directories(folder);
    if (!write_png(folder / "picture.png") || !write_jpeg(folder / "picture.jpg")) {
      std::fprintf(stderr, "image_load_bench: the pictures could not be written\n");
      std::exit(1);
    }
    for (int i = 0; i < kPictures; ++i) {
      for (auto [list, ext] : {std::pair{&png, ".png"}, std::pair{&jpeg, ".jpg"}}) {
        const fs::path name = folder / ("picture" + std::to_string(i) + ext);
        fs::create_hard_link(folder / (std::string("picture") + ext), name);
        list->push_back(name.string());
      }
    }
  }
  ~Pictures() { fs::remove_all(folder); }
};

Pictures& pictures() {
  static Pictures p;
  return p;
}

// The page of the gallery the view shows.
const std::vector<std::string>* shown_list = nullptr;
int first_shown = 0;

el::El gallery(el::StateRef) {
  el::El row = el::El::column().key("gallery").size(800, 600).direction(el::FlexDirection::Row);
  for (int i = first_shown; i < first_shown + kShown; ++i) {
    el::El picture = el::El::column().key("picture" + std::to_string(i)).size(64, 64);
    picture.decor_mut().image =
        el::ImageSource{.source = (*shown_list)[static_cast<std::size_t>(i)], .srcset = std::nullopt, .fit = el::ImageFit::Cover};
    row = std::move(row).child(std::move(picture));
  }
  return row;
}

// The host's side of a window's wake handle: the wakes come on the pictures' threads.
struct Host {
  std::mutex mutex;
  std::condition_variable woken;
  std::uint64_t wakes = 0;
};

// Frames a new window showing the page of pictures from `first_shown` until they are all
// drawn, as a host frames it: while the runtime animates or its wake handle holds a
// request. Adds each frame's time to `frames`; false when the pictures stopped coming.
bool show_page(std::vector<double>& frames) {
  runtime::Services services = runtime::paint::window_services();
  auto& road = dynamic_cast<runtime::paint::PaintRoad&>(*services.paint);
  runtime::Runtime rt({}, gallery, runtime::app_state(0), false,
                      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 800,
                      600, 1, std::move(services));
  const auto host = std::make_shared<Host>();
  rt.set_waker([host] {
    {
      const std::lock_guard lock(host->mutex);
      ++host->wakes;
    }
    host->woken.notify_all();
  });
  const auto timed_frame = [&] {
    const Clock::time_point before = Clock::now();
    const bool again = rt.frame(1.0 / 60, 1.0 / 60);
    frames.push_back(std::chrono::duration<double>(Clock::now() - before).count());
    return again;
  };
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
  bool animating = timed_frame();
  for (;;) {
    const pixels::SourceImages& sources = road.images().sources();
    if (sources.waiting() == 0 && sources.reducing() == 0 && !animating) break;
    if (animating || rt.wake_handle->requested()) {
      animating = timed_frame();
      continue;
    }
    std::unique_lock lock(host->mutex);
    const std::uint64_t seen = host->wakes;
    lock.unlock();
    if (rt.wake_handle->requested()) continue;
    lock.lock();
    if (!host->woken.wait_until(lock, deadline, [&] { return host->wakes != seen; })) return false;
  }
  const auto drawn = std::ranges::count_if(road.tables().list.instances, [](const draw::Instance& in) {
    return draw::kind_of(in) == static_cast<int>(draw::InstanceKind::Image);
  });
  return drawn == kShown;
}

void BM_LoadPicturesWhileFraming(benchmark::State& state) {
  const bool jpeg = state.range(0) == 1;
  shown_list = jpeg ? &pictures().jpeg : &pictures().png;
  double longest = 0, wall = 0, frame_total = 0;
  std::size_t frame_count = 0;
  for (auto _ : state) {
    std::vector<double> frames;
    const Clock::time_point start = Clock::now();
    for (first_shown = 0; first_shown < kPictures; first_shown += kShown) {
      if (!show_page(frames)) {
        state.SkipWithError("the pictures of a page were not all drawn");
        return;
      }
    }
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    double this_load = 0;
    for (const double f : frames) {
      this_load += f;
      longest = std::max(longest, f);
    }
    frame_total += this_load;
    frame_count += frames.size();
    state.SetIterationTime(this_load);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["frames"] = static_cast<double>(frame_count) / n;
  state.counters["longest_frame_ms"] = longest * 1000;
  state.counters["frame_ms_mean"] = frame_count ? frame_total * 1000 / static_cast<double>(frame_count) : 0;
  state.counters["wall_s"] = wall / n;
  state.SetLabel(jpeg ? "JPEG" : "PNG");
}
BENCHMARK(BM_LoadPicturesWhileFraming)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
