// The playground's media stories: a recorder that captures the default
// microphone through Talvo's own audio capture into a WAV file, an audio
// player that plays that recording, a video player that plays a file the
// user picks, and the rewind tape of the window's elements.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "kelp/el/paint.h"
#include "kelp/recorder/recorder.h"
#include "kelp/rewind/tape.h"
#include "kelp/runtime/file_dialog_request.h"
#include "kelp/video/player.h"
#include "kelp_kit/controls/button.h"
#include "main/app/playground_stories.h"

namespace talvo::main {
namespace {

using kelp::el::El;
using kelp_kit::KitTheme;
using kelp::playground::StoryCx;
using kelp::playground::TriggerItem;

constexpr std::uint32_t kSampleRate = 48'000;
// While something plays or records, its story is drawn anew this often.
constexpr std::int32_t kRefreshNanos = 33'000'000;
// The width of the full meter, and also of the audio player's element.
constexpr float kMeterWidth = 240;

El line(const std::string& text, const KitTheme& t, float size = 13, float weight = 400) {
  return El::text(text).text_style(kelp::el::TextStyle{.size = size, .weight = weight}).color(t.colors.text);
}

// One decimal is kept, so 12.34 becomes "12.3 s". snprintf cuts a longer text to the buffer and
// still ends it with a null.
std::string seconds_text(double s) {
  char out[32];
  std::snprintf(out, sizeof out, "%.1f s", s);
  return out;
}

// ----- the recorder -----

struct RecorderModel {
  // Filled by make_state; the story's methods dereference it without a check, so it must not be
  // null.
  std::shared_ptr<kelp::recorder::Recorder> recorder;
};

std::string recorder_status(kelp::recorder::Recorder& r) {
  using Kind = kelp::recorder::RecorderStatus::Kind;
  // Taken once, so that the kind and the text shown with it belong to the same moment.
  const kelp::recorder::RecorderStatus status = r.status();
  switch (status.kind) {
    case Kind::Idle: return "Records the default microphone";
    case Kind::Recording: return "Recording " + seconds_text(r.elapsed());
    case Kind::Paused: return "Paused at " + seconds_text(r.elapsed());
    case Kind::Stopped:
    case Kind::Interrupted:
      // Both ways of ending report the saved file if there is one, with the status text in
      // brackets unless it is empty. Without a saved file the text stands alone, or "Stopped" if
      // that is empty too.
      if (const std::optional<kelp::recorder::Saved> saved = r.saved())
        return "Saved " + seconds_text(saved->duration) + " to " + saved->path.string() +
               (status.text.empty() ? "" : " (" + status.text + ")");
      return status.text.empty() ? "Stopped" : status.text;
    case Kind::Failed: return "Failed: " + status.text;
  }
  // Reached just for a value outside the cases above. The switch has no default, so a compiler can
  // warn when a new kind is left out.
  return {};
}

// A key press starts or stops the recorder in trigger(), frame() moves it on while it records, and
// state_view() reads its status and level. The three share nothing but the recorder in the model.
class RecorderStory final : public kelp::playground::Story {
 public:
  bool stateful() const override { return true; }
  kelp::playground::StoryState make_state(kelp::el::StateRef, std::uint64_t) const override {
    // A microphone delivers its samples in real time: the recording follows
    // the monotonic clock, whatever clock the window's frames keep.
    return kelp::runtime::app_state(
        RecorderModel{.recorder = kelp::recorder::Recorder::create({.virtual_time = false})});
  }
  El state_view(kelp::runtime::AppState& state, const StoryCx& cx) const override {
    const KitTheme t = KitTheme::base(cx.dark);
    kelp::recorder::Recorder& r = *state.ref().as<RecorderModel>().recorder;
    // The meter: the last 10 ms block's level, from -60 dB (empty) to 0 dB (full).
    const float level = std::clamp((r.levels().first + 60.0f) / 60.0f, 0.0f, 1.0f);
    // A level of -30 dB gives (-30 + 60) / 60 = 0.5, so the inner bar is 120 wide inside the 240
    // of the meter. The clamp keeps quieter or louder blocks within the meter's ends.
    El meter = El::group()
                   .key("recorder-meter")
                   .size(kMeterWidth, 8)
                   .radius(4)
                   .background(t.colors.layer_2)
                   .child(El().key("recorder-level").size(kMeterWidth * level, 8).radius(4).background(t.colors.accent));
    return stage_page(t, El::column()
                             .gap(12)
                             .align_items(kelp::el::item_align::center)
                             .child(line(recorder_status(r), t).key("recorder-status"))
                             .child(std::move(meter)));
  }
  // The keys listed here are the ones trigger() compares with; change both together.
  std::vector<TriggerItem> trigger_keys(kelp::runtime::AppState&) const override {
    return {{.key = 'c', .label = "Record"}, {.key = 's', .label = "Stop"}};
  }
  void trigger(kelp::runtime::AppState& state, char32_t key, double) const override {
    kelp::recorder::Recorder& r = *state.ref().as<RecorderModel>().recorder;
    // Each start names the same file, which is how the audio player story finds the recording
    // without any link between the two stories.
    if (key == 'c')
      r.start({.source = kelp::recorder::Microphone{}, .sample_rate = kSampleRate, .path = playground_recording()});
    if (key == 's') r.stop();
  }
  // The meter and the time move while the microphone records.
  bool frame(kelp::runtime::AppState& state, kelp::runtime::Tx& tx, std::vector<kelp::el::KeyEvent>&,
             double) const override {
    kelp::recorder::Recorder& r = *state.ref().as<RecorderModel>().recorder;
    // Outside of recording no further wake is asked for, so the refreshing stops by itself. The
    // test comes before update(), so a frame whose update ends the recording still asks for one
    // more wake.
    if (r.status().kind != kelp::recorder::RecorderStatus::Kind::Recording) return false;
    r.update();
    // 33 ms ahead, about 30 times a second.
    tx.wake_after(0, kRefreshNanos);
    return true;
  }
  bool wants_frames() const override { return true; }
};

// ----- the players -----

struct PlayerModel {
  // Null until open() has run; the stories test it before use.
  std::shared_ptr<kelp::video::Player> player;
  // Made with the model and kept when open() replaces the player, so elements that show it need
  // not change with the file.
  std::shared_ptr<kelp::draw::NativeSurface> surface = std::make_shared<kelp::draw::NativeSurface>();
  // Set by open() along with the player, so it holds a value whenever there is a player.
  std::optional<std::filesystem::path> file;
  std::optional<std::filesystem::file_time_type> loaded_at;  // the file's time when its player was made

  // A new player for `path`, shown by the model's surface, playing from its start.
  void open(std::filesystem::path path, bool audio) {
    // With an error code a missing file does not throw; the time is then the smallest file time,
    // which differs from that of a file written later. The time is read before the player is made,
    // so a write that falls between the two counts as newer and is not missed.
    std::error_code ec;
    loaded_at = std::filesystem::last_write_time(path, ec);
    // Assigning drops the model's hold on the previous player.
    player = kelp::video::Player::create({.source = path, .audio = audio});
    // Attached before loading starts, so the surface is in place by the time there is something to
    // show.
    player->attach(*surface);
    player->load();
    player->play();
    // Moved last, since the time and the player above still need the path.
    file = std::move(path);
  }
};

std::string media_state_text(const kelp::video::MediaSnapshot& s) {
  using Kind = kelp::video::MediaStateKind;
  // The length is added if it is known: "3.2 s of 10.0 s", else just "3.2 s".
  const std::string at = seconds_text(s.time) + (s.duration ? " of " + seconds_text(*s.duration) : "");
  switch (s.state.kind) {
    case Kind::Loading: return "Loading";
    case Kind::Ready: return "Ready at " + at;
    case Kind::Playing: return "Playing " + at;
    case Kind::Ended: return "Ended at " + at;
    case Kind::Failed: return "Failed: " + s.state.message;
  }
  return {};
}

// The two players' states, apart so that an answer meant for one never reaches the other.
struct AudioModel {
  PlayerModel media;
};
struct VideoModel {
  PlayerModel media;
};

// Asks the window for another frame while the player moves.
bool playing_frame(PlayerModel& m, kelp::runtime::Tx& tx) {
  // The null test has to come first, as the snapshot needs a player. A paused, ended or failed
  // player asks for no more wakes.
  if (!m.player || m.player->snapshot().state.kind != kelp::video::MediaStateKind::Playing) return false;
  tx.wake_after(0, kRefreshNanos);
  return true;
}

// The element that shows the model's surface, with the player attached to it.
El media_element(const PlayerModel& m, std::string key, float width, float height) {
  El shown = El::column().key(std::move(key)).size(width, height);
  // The element takes a share in the surface, not in the player, so it can be built before any
  // player exists.
  shown.decor_mut().video = kelp::el::VideoSource{.surface = m.surface};
  return shown;
}

class AudioPlayerStory final : public kelp::playground::Story {
 public:
  bool stateful() const override { return true; }
  kelp::playground::StoryState make_state(kelp::el::StateRef, std::uint64_t) const override {
    return kelp::runtime::app_state(AudioModel{});
  }
  El state_view(kelp::runtime::AppState& state, const StoryCx& cx) const override {
    const KitTheme t = KitTheme::base(cx.dark);
    const PlayerModel& m = state.ref().as<AudioModel>().media;
    const std::string text =
        m.player ? media_state_text(m.player->snapshot()) : "Plays the last recording of Media \u203a Recorder";
    return stage_page(t, El::column()
                             .gap(12)
                             .align_items(kelp::el::item_align::center)
                             .child(line(text, t).key("audio-status"))
                             .child(media_element(m, "audio", kMeterWidth, 8)));
  }
  std::vector<TriggerItem> trigger_keys(kelp::runtime::AppState&) const override {
    return {{.key = 'p', .label = "Play or pause"}, {.key = 's', .label = "Stop"}};
  }
  void trigger(kelp::runtime::AppState& state, char32_t key, double) const override {
    PlayerModel& m = state.ref().as<AudioModel>().media;
    // Stopping pauses and goes back to the start but keeps the player, so the next 'p' can play
    // the same recording again. With no player, 's' falls through to the test below and does
    // nothing.
    if (key == 's' && m.player) {
      m.player->pause();
      m.player->seek(0);
      return;
    }
    if (key != 'p') return;
    // A recording made since the player was made is played from its start.
    std::error_code ec;
    // The error code is kept because the file may be missing: its time then says nothing about a
    // newer recording.
    const std::filesystem::file_time_type written = std::filesystem::last_write_time(playground_recording(), ec);
    // Opens the file if there is no player yet, or if its time differs from the one noted by
    // open(). For a recording made at 10:00, opened, then recorded over at 10:05, the next press
    // opens it again. If the time can't be read, an existing player is kept.
    if (!m.player || (!ec && m.loaded_at != written)) return m.open(playground_recording(), true);
    // Pauses just while playing; in any other state the press asks the player to play.
    if (m.player->snapshot().state.kind == kelp::video::MediaStateKind::Playing) {
      m.player->pause();
    } else {
      m.player->play();
    }
  }
  bool frame(kelp::runtime::AppState& state, kelp::runtime::Tx& tx, std::vector<kelp::el::KeyEvent>&,
             double) const override {
    return playing_frame(state.ref().as<AudioModel>().media, tx);
  }
  bool wants_frames() const override { return true; }
};

// A 16:9 area, 480 / 270 being 16 / 9.
constexpr float kVideoWidth = 480, kVideoHeight = 270;

// Has no player until a file is chosen in the dialog that its button opens. From then on the view
// shows the picture and the keys act on that player.
class VideoPlayerStory final : public kelp::playground::Story {
 public:
  bool stateful() const override { return true; }
  kelp::playground::StoryState make_state(kelp::el::StateRef, std::uint64_t) const override {
    return kelp::runtime::app_state(VideoModel{});
  }
  El state_view(kelp::runtime::AppState& state, const StoryCx& cx) const override {
    const KitTheme t = KitTheme::base(cx.dark);
    const PlayerModel& m = state.ref().as<VideoModel>().media;
    El column = El::column().gap(12).align_items(kelp::el::item_align::center);
    if (m.player) {
      // Reads m.file without a check, relying on open() to set it together with the player.
      column = std::move(column)
                   .child(media_element(m, "video", kVideoWidth, kVideoHeight))
                   .child(line(m.file->filename().string() + " \u00b7 " + media_state_text(m.player->snapshot()), t)
                              .key("video-status"));
    } else {
      column = std::move(column).child(line("Open a video to play it here", t).key("video-status"));
    }
    // The button is there with and without a video, so another file can be chosen at any time.
    return stage_page(t, std::move(column).child(open_button(t)));
  }
  std::vector<TriggerItem> trigger_keys(kelp::runtime::AppState& state) const override {
    // Without a video there is nothing to play or loop, so no keys are offered; trigger() has the
    // same guard.
    if (!state.ref().as<VideoModel>().media.player) return {};
    return {{.key = 'p', .label = "Play or pause"}, {.key = 'l', .label = "Loop"}};
  }
  void trigger(kelp::runtime::AppState& state, char32_t key, double) const override {
    PlayerModel& m = state.ref().as<VideoModel>().media;
    if (!m.player) return;
    // One snapshot serves both keys: 'l' sets the opposite of its looping flag, 'p' decides by its
    // state.
    const kelp::video::MediaSnapshot s = m.player->snapshot();
    if (key == 'l') m.player->set_looping(!s.looping);
    if (key != 'p') return;
    if (s.state.kind == kelp::video::MediaStateKind::Playing) {
      m.player->pause();
    } else {
      m.player->play();
    }
  }
  bool frame(kelp::runtime::AppState& state, kelp::runtime::Tx& tx, std::vector<kelp::el::KeyEvent>&,
             double) const override {
    return playing_frame(state.ref().as<VideoModel>().media, tx);
  }
  bool wants_frames() const override { return true; }

 private:
  // Asks for a video file; the one chosen plays at once, in place of the last.
  static El open_button(const KitTheme& t) {
    return kelp_kit::Button::view({.label = "Open a video\u2026", .kind = kelp_kit::ButtonKind::Neutral}, t)
        .key("video-open")
        .on_press([](VideoModel&, kelp::runtime::Tx& tx) {
          // The answer comes later through on_done, so the press handler keeps no reference to its
          // model for it.
          tx.open_file_dialog(
              {.title = "Open a video",
               .filters = {{.name = "Videos", .extensions = {"mp4", "mov", "webm", "mkv"}}},
               .on_done = [](const kelp::el::HandlerStates& states, const kelp::runtime::FileDialogResult& r,
                             kelp::runtime::Tx&) {
                 // A dialog that ends without a choice leaves the current video as it is. The text
                 // is tested here because it is dereferenced below.
                 if (r.kind != kelp::runtime::FileDialogResultKind::chosen || !r.text) return;
                 // Another story may be on the stage by now.
                 if (states.primary.type_id() != kelp::el::type_id_of<VideoModel>()) return;
                 // The model is taken from the states passed with the answer, and the type test
                 // above must come first, since as<VideoModel>() would otherwise be asked of
                 // another story's state.
                 states.primary.as<VideoModel>().media.open(*r.text, false);
               }});
        });
  }
};

// ----- the rewind tape -----

// The last ten seconds of the window, within a mebibyte.
constexpr double kTapeSeconds = 10;
// 1 << 20 is 1,048,576 bytes.
constexpr std::uint64_t kTapeBytes = 1 << 20;

struct TapeModel {
  // The window shares this tape once it is attached, so each access goes through the lock.
  kelp::rewind::SharedTape tape = std::make_shared<base::PoisonLock<kelp::rewind::Tape>>(
      kelp::rewind::Tape(kTapeSeconds, kTapeBytes));
  // Set in the first frame, so the tape is handed to the window once per state.
  bool attached = false;
  bool left = false;  // paused by leaving the story
};

// The caller must hold the tape's lock while this reads it.
std::string tape_text(const kelp::rewind::Tape& tape) {
  // An empty tape has no first or last frame to read, hence the test. Frames from 2.0 to 11.5 give
  // "9.5 s", a single frame "0.0 s".
  const double span = tape.frames().empty() ? 0 : tape.frames().back().time - tape.frames().front().time;
  return std::to_string(tape.frames().size()) + " frames over " + seconds_text(span) + ", " +
         std::to_string(tape.names().size()) + " elements, " + std::to_string(tape.accounted_bytes()) + " bytes" +
         (tape.paused ? " \u00b7 paused" : "");
}

class TapeStory final : public kelp::playground::Story {
 public:
  bool stateful() const override { return true; }
  kelp::playground::StoryState make_state(kelp::el::StateRef, std::uint64_t) const override {
    return kelp::runtime::app_state(TapeModel{});
  }
  El state_view(kelp::runtime::AppState& state, const StoryCx& cx) const override {
    const KitTheme t = KitTheme::base(cx.dark);
    TapeModel& m = state.ref().as<TapeModel>();
    // The lock lasts until the end of this statement, so the counts in the text belong together,
    // and it is free again before the page is built.
    const std::string text = m.attached ? tape_text(*m.tape->lock()) : "Tapes where the window's elements were";
    return stage_page(t, line(text, t).key("tape-status"));
  }
  std::vector<TriggerItem> trigger_keys(kelp::runtime::AppState&) const override {
    return {{.key = 'p', .label = "Pause or resume"}};
  }
  void trigger(kelp::runtime::AppState& state, char32_t key, double) const override {
    if (key != 'p') return;
    // Held to the end of the function, so reading and flipping the flag happen as one step.
    auto tape = state.ref().as<TapeModel>().tape->lock();
    tape->paused = !tape->paused;
  }
  // The window records into the tape from the story's first frame on; the
  // count it shows follows.
  bool frame(kelp::runtime::AppState& state, kelp::runtime::Tx& tx, std::vector<kelp::el::KeyEvent>&,
             double) const override {
    TapeModel& m = state.ref().as<TapeModel>();
    if (!m.attached) {
      tx.attach_rewind_tape(m.tape);
      m.attached = true;
      return true;
    }
    // Reads and clears the mark in one go. It is set just when leave() did the pausing, so a tape
    // that the user paused stays paused on return.
    if (std::exchange(m.left, false)) m.tape->lock()->paused = false;
    // A quarter of a second ahead, asked for while paused too.
    tx.wake_after(0, 250'000'000);
    // Reports no change while the tape is paused.
    return !m.tape->lock()->paused;
  }
  bool wants_frames() const override { return true; }
  // Leaving the story stops the taping.
  void leave(kelp::runtime::AppState& state) const override {
    TapeModel& m = state.ref().as<TapeModel>();
    auto tape = m.tape->lock();
    // Must be read before the flag is set below. A running tape gives left = true and resumes on
    // return; one already paused gives false and stays as it was.
    m.left = !tape->paused;
    tape->paused = true;
  }
};

}  // namespace

// The recorder story and the audio player story both call this, so they agree on the file as long
// as the temporary folder stays the same. If the system names no such folder, /tmp takes its
// place, without an exception.
std::filesystem::path playground_recording() {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  return (ec ? std::filesystem::path("/tmp") : folder) / "talvo-playground-recording.wav";
}

// The story objects hold no data of their own; what changes lives in the state that make_state
// returns.
std::vector<kelp::playground::RegisteredStory> media_stories() {
  return {
      {.name = "Media/Recorder", .story = std::make_shared<RecorderStory>()},
      {.name = "Media/Audio player", .story = std::make_shared<AudioPlayerStory>()},
      {.name = "Media/Video player", .story = std::make_shared<VideoPlayerStory>()},
      {.name = "Tooling/Rewind tape", .story = std::make_shared<TapeStory>()},
  };
}

}  // namespace talvo::main
