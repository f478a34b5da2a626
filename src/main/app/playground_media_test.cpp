// The playground's media stories through talvo --playground: the video
// player plays the file its dialog is answered with, on the stage and in the
// element tree; the recorder writes what the microphone delivered (the test
// microphone, through Talvo's audio capture) as a WAV file, which the audio
// player then plays; and the rewind tape counts the window's recorded frames.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/run_program.h"
#include "base/testing/temp_dir.h"
#include "json/value.h"
#include "main/testing/tree_dump.h"
#include "kelp/pixels/testing/golden_image.h"
#include "main/testing/run_talvo.h"
#include "main/testing/signed_out_home.h"

namespace talvo::main::playground_media {
namespace {

using main::testing::ProcessResult;
using main::testing::run_talvo;

using main::testing::keyed;
using main::testing::member_of;
using main::testing::read_json;
using main::testing::text_of;

std::string compact(const json::Value* v) {
  std::string out;
  if (v) v->to_json(out);
  return out;
}

// Runs the playground at `story` with `script`, writing the snapshot and the
// tree at `at` seconds into `dir`.
ProcessResult run_story(const main::testing::SignedOutHome& home, const base::testing::TempDir& dir,
                        const std::string& story, const std::string& script, const std::string& at) {
  std::ofstream(dir.path() / "script.json") << script;
  std::map<std::string, std::optional<std::string>> env = home.env();
  env["TMPDIR"] = dir.path().string();
  return run_talvo({"--snap", (dir.path() / "stage.png").string(), "--tree", (dir.path() / "tree.json").string(),
                    "--playground", story, "--script", (dir.path() / "script.json").string(), "--at", at, "--scale",
                    "1"},
                   env);
}

TEST(PlaygroundMedia, TheVideoPlayerPlaysTheFileItsDialogIsAnsweredWith) {
  const main::testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-playground-video");
  const std::filesystem::path video = dir.path() / "red.mp4";
  const auto made = base::run_program({.argv = {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                                "color=c=red:s=64x36:r=30:d=2", "-c:v", "libx264", "-pix_fmt",
                                                "yuv420p", video.string()},
                                       .environment = std::nullopt,
                                       .input = std::nullopt,
                                       .capture_output = true,
                                       .deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1)});
  ASSERT_TRUE(made && made->status && made->status->success());
  const ProcessResult ran = run_story(
      home, dir, "Video player",
      R"([{"t":0.2,"key":"video-open"},{"t":0.4,"type":"file-dialog","path":")" + video.string() + R"("}])", "1");
  ASSERT_EQ(ran.status, 0) << ran.err;
  const json::Value tree = read_json(dir.path() / "tree.json");
  const json::Value* shown = keyed(tree, "video");
  ASSERT_NE(shown, nullptr);
  const std::string media = compact(member_of(*shown, "video"));
  EXPECT_THAT(media, ::testing::HasSubstr(R"("kind":"video")"));
  EXPECT_THAT(media, ::testing::HasSubstr(R"("size":[64,36],"state":"playing")"));
  EXPECT_THAT(text_of(keyed(tree, "video-status")), ::testing::StartsWith("red.mp4 \u00b7 Playing "));
  // The stage shows the video's red in the element's middle (the snapshot is the stage alone).
  const kelp::pixels::RgbaImage stage = kelp::pixels::testing::read_png_or_fail(dir.path() / "stage.png");
  const json::Value::Array& rect = *member_of(*shown, "rect")->as_array();
  const auto x = static_cast<std::uint32_t>(*rect[0].as_f64() + *rect[2].as_f64() / 2 - 201);
  const auto y = static_cast<std::uint32_t>(*rect[1].as_f64() + *rect[3].as_f64() / 2);
  const std::array<std::uint8_t, 4> middle = kelp::pixels::testing::pixel_at(stage, x, y);
  EXPECT_GE(middle[0], 250);  // the video's red, through its YUV form
  EXPECT_LE(middle[1], 4);
  EXPECT_LE(middle[2], 4);
}

// The header of a 16-bit mono PCM WAV file and the bytes of its samples.
struct Wav {
  std::uint16_t channels = 0, bits = 0;
  std::uint32_t rate = 0, data_bytes = 0;
  std::uintmax_t file_bytes = 0;
};

Wav wav_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> head(44);
  in.read(head.data(), 44);
  Wav w;
  std::memcpy(&w.channels, &head[22], 2);
  std::memcpy(&w.rate, &head[24], 4);
  std::memcpy(&w.bits, &head[34], 2);
  std::memcpy(&w.data_bytes, &head[40], 4);
  std::error_code ec;
  w.file_bytes = std::filesystem::file_size(path, ec);
  EXPECT_EQ(std::string(head.data(), 4), "RIFF");
  return w;
}

TEST(PlaygroundMedia, TheRecorderWritesWhatTheMicrophoneDeliveredAndTheAudioPlayerPlaysIt) {
  const main::testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-playground-record");
  const ProcessResult recorded = run_story(
      home, dir, "Recorder", R"([{"t":0.2,"key":"playground-trigger-c"},{"t":1.2,"key":"playground-trigger-s"}])",
      "1.5");
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  const std::filesystem::path file = dir.path() / "talvo-playground-recording.wav";
  ASSERT_TRUE(std::filesystem::exists(file));
  const Wav wav = wav_of(file);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.bits, 16);
  EXPECT_EQ(wav.rate, 48'000u);
  EXPECT_GT(wav.data_bytes, 0u) << "the microphone delivered samples";
  EXPECT_EQ(wav.file_bytes, 44u + wav.data_bytes);
  const json::Value tree = read_json(dir.path() / "tree.json");
  EXPECT_THAT(text_of(keyed(tree, "recorder-status")), ::testing::StartsWith("Saved "));
  EXPECT_THAT(text_of(keyed(tree, "recorder-status")), ::testing::HasSubstr(file.string()));

  const ProcessResult played = run_story(home, dir, "Audio player", R"([{"t":0.2,"key":"playground-trigger-p"}])", "0.5");
  ASSERT_EQ(played.status, 0) << played.err;
  const json::Value played_tree = read_json(dir.path() / "tree.json");
  const json::Value* audio = keyed(played_tree, "audio");
  ASSERT_NE(audio, nullptr);
  const json::Value* media = member_of(*audio, "video");
  ASSERT_NE(media, nullptr);
  EXPECT_THAT(compact(media), ::testing::HasSubstr(R"("kind":"audio")"));
  EXPECT_THAT(compact(media), ::testing::HasSubstr(R"("state":"playing")"));
  // The recording's own length, to the millisecond.
  const double seconds = static_cast<double>(wav.data_bytes) / 2 / 48'000;
  EXPECT_NEAR(*member_of(*media, "duration")->as_f64(), seconds, 0.0015);
}

TEST(PlaygroundMedia, TheRewindTapeCountsTheWindowsFramesUntilItIsPaused) {
  const main::testing::SignedOutHome home;
  const base::testing::TempDir dir("talvo-playground-tape");
  const ProcessResult taping = run_story(home, dir, "Rewind tape", "[]", "1");
  ASSERT_EQ(taping.status, 0) << taping.err;
  const std::string counted = text_of(keyed(read_json(dir.path() / "tree.json"), "tape-status"));
  EXPECT_THAT(counted, ::testing::MatchesRegex("[0-9]+ frames over [0-9.]+ s, [0-9]+ elements, [0-9]+ bytes"));
  EXPECT_GT(std::stoi(counted), 1) << counted;

  const ProcessResult paused = run_story(home, dir, "Rewind tape", R"([{"t":0.5,"key":"playground-trigger-p"}])", "1");
  ASSERT_EQ(paused.status, 0) << paused.err;
  const std::string held = text_of(keyed(read_json(dir.path() / "tree.json"), "tape-status"));
  EXPECT_THAT(held, ::testing::EndsWith(" \u00b7 paused"));
  // Paused half way, the tape holds fewer frames than the one that ran on.
  EXPECT_LT(std::stoi(held), std::stoi(counted)) << held << " / " << counted;
}

}  // namespace
}  // namespace talvo::main::playground_media
