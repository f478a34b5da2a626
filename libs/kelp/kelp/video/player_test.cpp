// Media players through the frames of a window runtime at virtual time: the frame
// driver sets the thread's media time and advances audio players; painting a video
// element steps its player to the frame's clock and shows the decoded picture on
// the element's surface.
#include "kelp/video/player.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/temp_dir.h"
#include "kelp/el/el.h"
#include "kelp/runtime/windowed_run_flag.h"
#include "kelp/runtime/paint/testing/window.h"
#include "kelp/tooling/trace/media_state.h"
#include "kelp/video/media_library.h"
#include "kelp/video/testing/media_files.h"

namespace kelp::video {
namespace {

namespace fs = std::filesystem;
using runtime::paint::testing::Window;

std::shared_ptr<draw::NativeSurface> shown_surface;  // the surface the view shows, set by each test

el::El video_view(el::StateRef) {
  el::El video = el::El::column().key("video").size(64, 36);
  video.decor_mut().video = el::VideoSource{.surface = shown_surface};
  return el::El::column().key("window").size(320, 200).child(std::move(video));
}

std::string json_of(const MediaSnapshot& s) {
  std::string out;
  tooling::trace::media_state(s).to_json(out);
  return out;
}

// The picture's colour at its centre, as red, green, blue.
std::array<int, 3> centre_colour(const draw::NativeSurface& surface) {
  const std::shared_ptr<const draw::VideoFrame> f = surface.shown().frame;
  if (!f) return {-1, -1, -1};
  const std::size_t at = (std::size_t{f->height / 2} * f->width + f->width / 2) * 4;
  return {f->plane0[at + 2], f->plane0[at + 1], f->plane0[at]};
}

bool near_colour(std::array<int, 3> got, std::array<int, 3> want) {
  for (int k = 0; k < 3; ++k) {
    if (std::abs(got[k] - want[k]) > 12) return false;
  }
  return true;
}

class PlayerFrames : public ::testing::Test {
 protected:
  void SetUp() override { shown_surface = std::make_shared<draw::NativeSurface>(); }
  void TearDown() override { shown_surface.reset(); }
  // Frames of `step` seconds until the window's clock reaches `until`.
  static void frames(Window& w, double step, double until) {
    while (w.rt.clock + 1e-12 < until) w.rt.frame(step, 0.0);
  }
  // A WAV file of a 440 Hz sine at 48 kHz with amplitude 1/8, as ffmpeg makes it.
  fs::path tone_at_48k(double seconds) {
    const fs::path path = dir_.path() / "tone.wav";
    testing::run_tool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                       "sine=frequency=440:sample_rate=48000:duration=" + std::to_string(seconds), path.string()});
    return path;
  }
  fs::path red_then_blue() {
    const fs::path path = dir_.path() / "red-blue.mp4";
    testing::write_colour_video(path, {"red", "blue"}, 10, 0.5);
    return path;
  }
  base::testing::TempDir dir_{"kelp-player"};
};

TEST_F(PlayerFrames, AVideoPlaysItsDecodedPicturesOnTheVirtualClockAndEnds) {
  Window w(video_view);
  const auto player = Player::create({.source = red_then_blue()});
  player->attach(*shown_surface);
  player->play();
  w.rt.frame(0.0, 0.0);  // the frame that first paints the playing video starts its clock
  w.rt.frame(0.25, 0.0);
  EXPECT_TRUE(near_colour(centre_colour(*shown_surface), {255, 0, 0}));
  EXPECT_EQ(json_of(player->snapshot()),
            R"({"duration":1.0,"kind":"video","looping":false,"muted":false,"rate":1.0,"size":[64,36],"state":"playing","time":0.25})");
  frames(w, 1.0 / 60.0, 0.75);
  EXPECT_TRUE(near_colour(centre_colour(*shown_surface), {0, 0, 255}));
  // A frame is asked of the decoder only when the index changes: pictures 0 and 2,
  // then 3 to 7 over the thirty frames painted from 0.25 s to 0.75 s.
  EXPECT_EQ(player->frame_requests(), 7u);
  // Playing keeps frames coming; the end stops it.
  EXPECT_TRUE(w.rt.frame(1.0 / 60.0, 0.0));
  frames(w, 0.1, 1.5);
  EXPECT_EQ(json_of(player->snapshot()),
            R"({"duration":1.0,"kind":"video","looping":false,"muted":false,"rate":1.0,"size":[64,36],"state":"ended","time":1.0})");
  EXPECT_TRUE(near_colour(centre_colour(*shown_surface), {0, 0, 255}));  // the last picture stays
}

// FFmpeg's codec chain is loaded by the first media file a process opens, not at its
// start (in a child process of its own, which has opened none yet).
TEST_F(PlayerFrames, TheFirstVideoOpenedLoadsTheMediaLibraries) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path video = red_then_blue();
  const auto loaded = [](const char* name, int major) {
    const std::string soname = "lib" + std::string(name) + ".so." + std::to_string(major);
    return dlopen(soname.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr;
  };
  const auto fail = [](const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
  };
  EXPECT_EXIT(
      {
        if (loaded("avcodec", LIBAVCODEC_VERSION_MAJOR) || loaded("avformat", LIBAVFORMAT_VERSION_MAJOR)) {
          fail("FFmpeg was loaded before any media file was opened");
        }
        Window w(video_view);
        const auto player = Player::create({.source = video});
        player->attach(*shown_surface);
        player->play();
        w.rt.frame(0.0, 0.0);
        w.rt.frame(0.25, 0.0);
        if (!near_colour(centre_colour(*shown_surface), {255, 0, 0})) fail("the video's first picture was not shown");
        if (!loaded("avcodec", LIBAVCODEC_VERSION_MAJOR) || !loaded("swscale", LIBSWSCALE_VERSION_MAJOR)) {
          fail("the video played without FFmpeg's libraries loaded");
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(PlayerFrames, APausedVideoHoldsItsPictureAndResumesFromIt) {
  Window w(video_view);
  const auto player = Player::create({.source = red_then_blue()});
  player->attach(*shown_surface);
  player->play();
  w.rt.frame(0.0, 0.0);
  frames(w, 0.05, 0.3);
  player->pause();
  frames(w, 0.05, 2.0);
  const MediaSnapshot paused = player->snapshot();
  EXPECT_EQ(paused.state.kind, MediaStateKind::Ready);
  EXPECT_NEAR(paused.time, 0.3, 1e-9);
  EXPECT_TRUE(near_colour(centre_colour(*shown_surface), {255, 0, 0}));
  player->play();
  w.rt.frame(0.0, 0.0);
  frames(w, 0.05, 2.4);
  EXPECT_NEAR(player->snapshot().time, 0.7, 1e-9);
  EXPECT_TRUE(near_colour(centre_colour(*shown_surface), {0, 0, 255}));
}

TEST_F(PlayerFrames, ALoopingVideoWrapsAroundItsLength) {
  Window w(video_view);
  const auto player = Player::create({.source = red_then_blue()});
  player->attach(*shown_surface);
  player->set_looping(true);
  player->play();
  w.rt.frame(0.0, 0.0);
  frames(w, 0.05, 1.25);
  EXPECT_EQ(player->snapshot().state.kind, MediaStateKind::Playing);
  EXPECT_NEAR(player->snapshot().time, 0.25, 1e-9);
  EXPECT_TRUE(near_colour(centre_colour(*shown_surface), {255, 0, 0}));  // sought back to the start
}

// A video that cannot be played fails with its reason on its first paint and shows
// the grey placeholder, pushed once however often it is painted.
TEST_F(PlayerFrames, AVideoThatCannotPlayShowsThePlaceholderOnce) {
  const fs::path missing = dir_.path() / "missing.mp4";
  struct Case {
    PlayerOptions options;
    std::string error;
  };
  const Case cases[] = {
      {{.source = missing}, "couldn't open " + missing.string() + ": No such file or directory"},
      {{}, "video playback isn't supported on this platform yet"},  // no file, its timeline set by its owner
  };
  for (const Case& c : cases) {
    shown_surface = std::make_shared<draw::NativeSurface>();
    Window w(video_view);
    const auto player = Player::create(c.options);
    if (c.options.source.empty()) player->set_timeline({.length = 2, .frame_interval = 0.5}, 2.0);
    player->attach(*shown_surface);
    player->play();
    frames(w, 0.1, 0.5);
    const MediaSnapshot s = player->snapshot();
    EXPECT_EQ(s.state, (MediaState{.kind = MediaStateKind::Failed, .message = c.error}));
    const std::shared_ptr<const draw::VideoFrame> shown = shown_surface->shown().frame;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width, 32u);
    EXPECT_EQ(shown->height, 18u);
    EXPECT_EQ(centre_colour(*shown_surface), (std::array<int, 3>{70, 70, 70}));
    EXPECT_EQ(shown_surface->submitted_count(), 0u);
    EXPECT_EQ(shown.get(), shown_surface->shown().frame.get());
    EXPECT_FALSE(w.rt.frame(0.1, 0.0));  // a failed video wants no frames
    EXPECT_EQ(shown.get(), shown_surface->shown().frame.get()) << "the placeholder was pushed again";
  }
}

// Audio players follow the media time that the frame driver sets; they need no element.
TEST_F(PlayerFrames, AnAudioPlayerFollowsTheMediaTimeAndEnds) {
  const fs::path tone = dir_.path() / "tone.wav";
  testing::write_tone(tone, 1.0);
  Window w(video_view);
  const auto player = Player::create({.source = tone, .audio = true});
  player->set_rate(2.0f);
  player->play();
  frames(w, 0.1, 0.3);
  EXPECT_EQ(json_of(player->snapshot()),
            R"({"duration":1.0,"kind":"audio","looping":false,"muted":false,"rate":2.0,"size":null,"state":"playing","time":0.4})");
  frames(w, 0.1, 1.0);
  EXPECT_EQ(player->snapshot().state.kind, MediaStateKind::Ended);
  EXPECT_EQ(player->snapshot().time, 1.0);
  const auto silent = Player::create({.audio = true});
  silent->play();
  frames(w, 0.1, 1.2);
  EXPECT_EQ(silent->snapshot().state,
            (MediaState{.kind = MediaStateKind::Failed, .message = "audio playback isn't supported on this platform yet"}));
}

// An audio player sounds on its output while it plays: its file's samples from the
// position it was sought to, at its rate, as the output's frames (the test speaker
// takes 48 kHz stereo floats and writes them to a file as fast as they come, so a
// sound that stops early cannot be told apart there).
TEST_F(PlayerFrames, AnAudioPlayerSoundsItsFileFromThePositionAtItsRate) {
  const fs::path tone = tone_at_48k(1.0);
  struct Case {
    double seek;
    float rate;
  };
  for (const Case c : {Case{0.0, 1.0f}, Case{0.5, 1.0f}, Case{0.25, 2.0f}}) {
    const fs::path speaker = dir_.path() / "speaker.raw";
    fs::remove(speaker);
    const auto frames_due = static_cast<std::size_t>((1.0 - c.seek) / c.rate * 48'000);
    std::vector<float> played;
    {
      Window w(video_view);
      const auto player = Player::create({.source = tone, .audio = true, .sound_output = "kelp_test_speaker:FILE=" + speaker.string()});
      player->set_rate(c.rate);
      player->seek(c.seek);
      player->play();
      w.rt.frame(0.1, 0.0);
      EXPECT_EQ(player->snapshot().state.kind, MediaStateKind::Playing);
      // No deadline of its own: an output that never takes the samples is the test runner's timeout.
      const auto written = [&] {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(speaker, ec);
        return ec ? 0 : size;
      };
      while (written() < frames_due * 2 * sizeof(float)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }  // the player's sound ends with it
    std::ifstream in(speaker, std::ios::binary);
    const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GE(raw.size(), 2 * frames_due * sizeof(float));
    played.resize(raw.size() / sizeof(float));
    std::memcpy(played.data(), raw.data(), played.size() * sizeof(float));
    for (std::size_t k = 0; k + 1 < frames_due; ++k) {
      const double t = c.seek + c.rate * static_cast<double>(k) / 48'000.0;
      const double want = std::sin(2.0 * std::numbers::pi * 440.0 * t) / 8.0;
      ASSERT_NEAR(played[2 * k], want, 1e-3) << "frame " << k << " seek " << c.seek << " rate " << c.rate;
      ASSERT_EQ(played[2 * k + 1], played[2 * k]) << "frame " << k;
    }
  }
}

// Pausing or muting a sounding player stops its sound: the test speaker writes into
// a pipe that the test drains as a speaker would, at 48 kHz, so the output can only
// run as far ahead as the pipe holds; after the stop the pipe ends well before the
// file would. The drain takes nothing past the first tenth of a second until the
// player has taken the pause or the mute, so however late a loaded machine runs
// the test's own thread, the sound cannot have run on meanwhile.
TEST_F(PlayerFrames, PausingOrMutingAnAudioPlayerStopsItsSound) {
  const fs::path tone = tone_at_48k(2.0);
  constexpr std::size_t kSecond = 48'000 * 2 * sizeof(float);  // stereo floats
  constexpr std::size_t whole = 2 * kSecond;
  constexpr std::size_t tenth = kSecond / 10;
  struct Case {
    const char* name;
    std::function<void(Player&)> silence;  // none: the sound plays to its end
    std::function<bool(const MediaSnapshot&)> taken;  // whether the player took the silence
  };
  const Case cases[] = {
      {"pause", [](Player& p) { p.pause(); }, [](const MediaSnapshot& s) { return s.state.kind == MediaStateKind::Ready; }},
      {"mute", [](Player& p) { p.set_muted(true); }, [](const MediaSnapshot& s) { return s.muted; }},
      {"none", {}, {}}};
  for (const Case& c : cases) {
    const fs::path speaker = dir_.path() / (std::string(c.name) + ".pipe");
    ASSERT_EQ(::mkfifo(speaker.c_str(), 0600), 0);
    std::atomic<std::size_t> drained{0};
    std::atomic<bool> held{static_cast<bool>(c.silence)};
    std::thread drain([&] {
      const int fd = ::open(speaker.c_str(), O_RDONLY | O_CLOEXEC);  // waits for the output to open it
      if (fd < 0) return;
      const auto start = std::chrono::steady_clock::now();
      std::array<char, 4096> chunk;
      while (true) {
        if (held && drained >= tenth) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got <= 0) break;
        drained += static_cast<std::size_t>(got);
        if (c.silence) std::this_thread::sleep_until(start + std::chrono::microseconds(drained * 1'000'000 / kSecond));
      }
      ::close(fd);
    });
    const auto player = Player::create({.source = tone, .audio = true, .sound_output = "kelp_test_speaker:FILE=" + speaker.string()});
    player->play();
    if (c.silence) {
      while (drained < tenth) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // Returns once the output is closed, which ends the pipe; the output waits on the held drain meanwhile.
      std::thread silencing([&] { c.silence(*player); });
      while (!c.taken(player->snapshot())) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      held = false;
      silencing.join();
      drain.join();
      EXPECT_LT(drained.load(), whole / 2) << c.name;
      EXPECT_EQ(player->snapshot().state.kind, c.name == std::string("pause") ? MediaStateKind::Ready : MediaStateKind::Playing);
    } else {
      drain.join();
      EXPECT_GE(drained.load(), whole) << c.name;
    }
  }
}

// An output that cannot play fails the player with the output's reason, which the
// media state then reports instead of playing.
TEST_F(PlayerFrames, AnOutputThatCannotPlayFailsThePlayerWithItsReason) {
  const fs::path tone = tone_at_48k(1.0);
  Window w(video_view);
  const auto player = Player::create({.source = tone, .audio = true, .sound_output = "kelp_no_such_speaker"});
  player->play();
  // No deadline of its own: the failure comes from the sound's thread.
  while (player->snapshot().state.kind == MediaStateKind::Playing) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  w.rt.frame(0.1, 0.0);
  EXPECT_EQ(json_of(player->snapshot()),
            R"({"duration":1.0,"error":"No speaker or headphones were found","kind":"audio","looping":false,)"
            R"("muted":false,"rate":1.0,"size":null,"state":"failed","time":0.0})");
}

// The clock's rules, through the registry step that the frame driver calls, on audio
// players whose timeline their owner set (they play without a decoder).
TEST(PlayerClock, SeeksRatesLoopsAndEndsFollowTheTimeline) {
  struct Case {
    const char* name;
    double length;
    float rate;
    bool looping;
    std::optional<double> seek;
    std::vector<double> times;  // media times of the registry steps
    double position;
    MediaStateKind state;
  };
  const Case cases[] = {
      {"seek past the end lands on it", 3, 1, false, 9.0, {0.0}, 3.0, MediaStateKind::Ended},
      {"rate 2 moves two seconds a second", 10, 2, false, {}, {1.0, 2.0}, 2.0, MediaStateKind::Playing},
      {"a time before the anchor re-anchors", 10, 1, false, {}, {5.0, 2.0, 3.0}, 1.0, MediaStateKind::Playing},
      {"looping with length 0 ends", 0, 1, true, {}, {1.0, 2.0}, 0.0, MediaStateKind::Ended},
      {"looping wraps", 4, 1, true, {}, {1.0, 6.5}, 1.5, MediaStateKind::Playing},
      {"a seek within the length is taken", 4, 1, false, 2.5, {1.0, 1.5}, 3.0, MediaStateKind::Playing},
  };
  for (const Case& c : cases) {
    const auto p = Player::create({.audio = true});
    p->set_timeline({.length = c.length, .frame_interval = 0.1}, c.length);
    p->set_rate(c.rate);
    p->set_looping(c.looping);
    if (c.seek) p->seek(*c.seek);
    p->play();
    for (const double t : c.times) tick_players(t);
    const MediaSnapshot s = p->snapshot();
    EXPECT_DOUBLE_EQ(s.time, c.position) << c.name;
    EXPECT_EQ(s.state.kind, c.state) << c.name;
    EXPECT_FALSE(s.state.kind == MediaStateKind::Failed) << c.name;
  }
}

TEST(PlayerClock, ThePictureShownAtAPosition) {
  struct Case {
    double position;
    Timeline timeline;
    std::uint64_t index;
  };
  const Case cases[] = {
      {0.25, {.length = 1, .frame_interval = 0.1}, 2},
      {0.2999999, {.length = 1, .frame_interval = 0.1}, 3},  // within a millionth of a frame of the boundary
      {0.29999, {.length = 1, .frame_interval = 0.1}, 2},
      {5.0, {.length = 1, .frame_interval = 0.1}, 9},         // held to the last picture
      {-1.0, {.length = 1, .frame_interval = 0.1}, 0},
      {0.7, {.length = 0.5, .frame_interval = 2.0}, 0},       // an interval longer than the clip: one picture
      {NAN, {.length = 1, .frame_interval = 0.1}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(frame_index(c.position, c.timeline), c.index) << c.position;
}

// In an interactive process the registry step never moves audio players, even on
// virtual time (in a child process: the flag is never cleared).
TEST(PlayerClockDeathTest, AnInteractiveRunLeavesAudioPlayersToTheirOwnClock) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto moved_after_steps = [] {
    const auto p = Player::create({.audio = true});
    p->set_timeline({.length = 10, .frame_interval = 0.1}, 10.0);
    p->play();
    tick_players(1.0);
    tick_players(2.0);
    return p->snapshot().time;
  };
  EXPECT_EQ(moved_after_steps(), 1.0);  // an ordinary process: the steps move it
  EXPECT_EXIT(
      {
        runtime::set_windowed_run_flag();
        std::exit(moved_after_steps() == 0.0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// In a windowed run an audio player's own clock is its sound: the time it reports
// follows what has played, a pause holds it, playing again sounds on from there, and
// a sound that runs out ends the player. The windowed flag is the process's for
// good, so the run is a child process of its own.
TEST(PlayerSoundDeathTest, InAWindowedRunTheSoundIsTheAudioPlayersClock) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const base::testing::TempDir dir("kelp-player");
  const auto tone = [&](double seconds) {
    const fs::path path = dir.path() / ("tone" + std::to_string(seconds) + ".wav");
    testing::run_tool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                       "sine=frequency=440:sample_rate=48000:duration=" + std::to_string(seconds), path.string()});
    return path;
  };
  const fs::path long_tone = tone(10.0), short_tone = tone(0.25);
  const fs::path speaker = dir.path() / "speaker.raw";
  const auto fail = [](const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
  };
  EXPECT_EXIT(
      {
        runtime::set_windowed_run_flag();
        const auto player =
            Player::create({.source = long_tone, .audio = true, .sound_output = "kelp_test_speaker:FILE=" + speaker.string()});
        player->play();
        // However slowly a loaded machine plays it: the clock is the sound's.
        for (MediaSnapshot s = player->snapshot(); s.state.kind == MediaStateKind::Playing && s.time < 0.3;
             s = player->snapshot()) {
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        player->pause();
        const MediaSnapshot paused = player->snapshot();
        if (paused.state.kind != MediaStateKind::Ready || !(paused.time >= 0.3 && paused.time < 10.0)) {
          fail("paused at " + std::to_string(paused.time));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (player->snapshot().time != paused.time) fail("the pause did not hold the time");
        fs::remove(speaker);
        player->play();
        std::error_code ec;
        while (fs::file_size(speaker, ec) < 4'800 * 2 * sizeof(float) || ec) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::ifstream in(speaker, std::ios::binary);
        std::vector<float> played(4'800 * 2);
        in.read(reinterpret_cast<char*>(played.data()), static_cast<std::streamsize>(played.size() * sizeof(float)));
        for (std::size_t k = 0; k < 4'800; ++k) {
          const double want = std::sin(2.0 * std::numbers::pi * 440.0 * (paused.time + static_cast<double>(k) / 48'000.0)) / 8.0;
          if (std::abs(played[2 * k] - want) > 2e-3) fail("frame " + std::to_string(k) + " is not the tone from the pause");
        }
        const auto ending = Player::create({.source = short_tone, .audio = true, .sound_output = "null"});
        ending->play();
        while (ending->snapshot().state.kind == MediaStateKind::Playing) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const MediaSnapshot ended = ending->snapshot();
        if (ended.state.kind != MediaStateKind::Ended || ended.time != 0.25) fail("the short sound did not end the player");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PlayerClock, ARegistryStepWithoutPlayersOnlySetsTheMediaTime) {
  tick_players(4.5);
  EXPECT_EQ(runtime::media_clock::now(), 4.5);
}

// Each window that paints a player is listed once; a window that is gone drops out.
TEST(PlayerWindows, EachPaintingWindowIsListedOnce) {
  draw::NativeSurface surface;
  const auto p = Player::create({});
  p->attach(surface);
  const auto one = std::make_shared<runtime::live::WakeHandle>([] {});
  auto two = std::make_shared<runtime::live::WakeHandle>([] {});
  for (int k = 0; k < 2; ++k) {
    (void)paint_video(*p, surface, 0.0, one);
    (void)paint_video(*p, surface, std::chrono::steady_clock::now(), two);
  }
  EXPECT_EQ(p->window_count(), 2u);
  two.reset();
  (void)paint_video(*p, surface, 0.0, one);
  EXPECT_EQ(p->window_count(), 1u);
}

// The paint cache key of a video element changes with every revision of its player.
TEST(PlayerCacheKey, FoldsThePlayersRevision) {
  draw::NativeSurface bare, shown;
  EXPECT_EQ(cache_key(77, bare), 77u);
  const auto p = Player::create({});
  p->attach(shown);
  const std::uint64_t before = cache_key(77, shown);
  EXPECT_NE(before, 77u);
  p->set_muted(true);
  EXPECT_NE(cache_key(77, shown), before);
  EXPECT_EQ(p->last_revision(), p->revision());  // what other threads compare without a lock
}

}  // namespace
}  // namespace kelp::video
