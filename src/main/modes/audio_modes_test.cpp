// The command line's modes that need no service, run as the talvo program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

#include "audio/microphone_list.h"
#include "main/command_line.h"
#include "base/file_replacement.h"
#include "main/testing/file_bytes.h"
#include "main/testing/run_talvo.h"
#include "base/testing/file_size_limit.h"
#include "base/testing/temp_dir.h"
#include "talvo_audio/encode/ogg_opus_encoder.h"
#include "talvo_audio/pcm/sample.h"
#include "talvo_audio/pcm/wav.h"
#include "talvo_audio/validate/ogg_opus_validate.h"

namespace talvo::main {
namespace {

using testing::run_talvo;

// Starts the talvo program with real arguments and compares its exit status, standard output and
// standard error with exact texts. The encoding tests work in a temporary folder with a generated
// tone, then read the output back through the library's validator or compare it with the library's
// own encoding. The microphone tests depend on the ALSA configuration of the test environment,
// which has to list at least one device.
std::string error_line(std::string_view message) { return "Error: " + std::string(message) + "\n"; }

// "Microphone opened successfully (" seconds with one decimal "s captured).", a line.
bool is_success_line(std::string_view out) {
  constexpr std::string_view head = "Microphone opened successfully (", tail = "s captured).\n";
  if (!out.starts_with(head) || !out.ends_with(tail)) return false;
  // No ending of the head is a beginning of the tail, so the two cannot overlap and this length
  // cannot wrap below zero.
  const std::string_view figure = out.substr(head.size(), out.size() - head.size() - tail.size());
  const auto dot = figure.find('.');
  // For "1.0" the dot is at 1 and the size is 3, so 1 + 2 matches; ".5", "1" and "1.00" are
  // refused.
  if (dot == std::string_view::npos || dot == 0 || dot + 2 != figure.size()) return false;
  for (std::size_t i = 0; i < figure.size(); ++i) {
    // isdigit is undefined for a negative char, hence the cast.
    if (i != dot && !std::isdigit(static_cast<unsigned char>(figure[i]))) return false;
  }
  return true;
}

// Matching is exact: a capital letter, a missing pair of dashes or a trailing equals sign makes an
// option unknown. The extra "x" shows that a following argument changes nothing.
TEST(CommandLine, UnknownOptionsGiveTheOptionsMessage) {
  for (const std::string option : {"--help", "--playground", "--scene", "--List-inputs", "check", "--encode-opus="}) {
    const auto run = run_talvo({option, "x"});
    EXPECT_EQ(run.status, 1) << option;
    EXPECT_EQ(run.err, error_line(kOptionsMessage)) << option;
    EXPECT_EQ(run.out, "") << option;
  }
}

// No path, one path and three paths all stop at the count check, before a file is opened, so none
// of the named files has to exist.
TEST(CommandLine, EncodeOpusTakesExactlyTwoPaths) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--encode-opus"}, {"--encode-opus", "in.wav"}, {"--encode-opus", "a.wav", "b.opus", "c"}}) {
    const auto run = run_talvo(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, error_line("Usage: talvo --encode-opus input.wav output.opus"));
  }
}

TEST(CommandLine, EncodeOpusWritesOggOpusOverAnExistingFile) {
  base::testing::TempDir dir("encode");
  // 24000 samples at 24000 Hz make one second of sound.
  std::vector<std::int16_t> samples(24000);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(6000 * std::sin(2 * std::numbers::pi * 300 * double(i) / 24000));
  }
  const auto wav = talvo_audio::pcm::pcm16_to_wav(talvo_audio::pcm::samples_to_bytes(samples), 24000);
  ASSERT_TRUE(wav);
  ASSERT_TRUE(base::replace_file(dir.path() / "in.wav", *wav));
  // The old output is far longer than a second of Opus, so writing over it in place would leave
  // old bytes after the new pages. The stream is a temporary and closes at the end of the
  // statement, before the program runs.
  std::ofstream(dir.path() / "out.opus") << std::string(5000000, 'x');

  const auto run = run_talvo({"--encode-opus", "in.wav", "out.opus"}, {}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const auto ogg = testing::read_whole_file(dir.path() / "out.opus");
  ASSERT_TRUE(ogg);
  const auto info = talvo_audio::validate::validate_ogg_opus(*ogg);
  ASSERT_TRUE(info) << info.error().full();
  // Ogg Opus counts time at 48 kHz whatever the input rate, so one second is 48000.
  EXPECT_EQ(info->duration, 48000u);
}

TEST(CommandLine, EncodeOpusReportsWhatWentWrong) {
  base::testing::TempDir dir("encode-bad");
  std::ofstream(dir.path() / "text.wav") << "not a wav file";
  const auto missing = run_talvo({"--encode-opus", "missing.wav", "out.opus"}, {}, dir.path());
  EXPECT_EQ(missing.status, 1);
  // The message is the operating system's text alone, with no path or context added to it.
  EXPECT_EQ(missing.err, error_line(std::make_error_code(std::errc::no_such_file_or_directory).message()));
  const auto bad = run_talvo({"--encode-opus", "text.wav", "out.opus"}, {}, dir.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(bad.err.starts_with("Error: ")) << bad.err;
  // Both runs named this output, and neither got as far as creating it.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.opus"));
}

// A tone of `seconds` at `rate`, as a WAV file.
std::string tone_wav(double seconds, std::uint32_t rate) {
  // The product is cut to whole samples: 3.0 seconds at 16000 Hz give 48000.
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(6000 * std::sin(2 * std::numbers::pi * 300 * double(i) / rate));
  }
  return *talvo_audio::pcm::pcm16_to_wav(talvo_audio::pcm::samples_to_bytes(samples), rate);
}

// Lists every entry, so a leftover temporary file shows up under whatever name it has. Directory
// order is unspecified; sorting lets the result be compared with a fixed list.
std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Read and written a piece at a time, the program's output is the library's, byte for byte.
TEST(CommandLine, EncodeOpusWritesWhatTheEncoderMakesOfTheWholeFile) {
  base::testing::TempDir dir("encode-same");
  // Opus takes 48000 Hz directly but not 44100 Hz, so the pair covers input with and without a
  // change of rate. At 20 ms a piece, 7.3 seconds are 365 pieces, enough for an error at the joins
  // to show.
  for (const std::uint32_t rate : {44100u, 48000u}) {
    const std::string wav = tone_wav(7.3, rate);
    ASSERT_TRUE(base::replace_file(dir.path() / "in.wav", wav));
    const auto run = run_talvo({"--encode-opus", "in.wav", "out.opus"}, {}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testing::read_whole_file(dir.path() / "out.opus"),
              talvo_audio::encode::encode_wav_to_ogg_opus(wav).value()) << rate;
  }
}

// A full disk (a file size limit that binds root too) fails the write: an
// existing output keeps its bytes, a new one is never made, and no temporary stays.
TEST(CommandLine, EncodeOpusOnAFullDiskLeavesTheOutputAsItWas) {
  base::testing::TempDir dir("encode-full");
  ASSERT_TRUE(base::replace_file(dir.path() / "in.wav", tone_wav(3.0, 16000)));
  ASSERT_TRUE(base::replace_file(dir.path() / "kept.opus", "the user's earlier file"));
  // The first name has a file already and the second has none, which covers replacing and creating
  // under the same failure.
  for (const std::string output : {"kept.opus", "new.opus"}) {
    const auto before = testing::read_whole_file(dir.path() / output);
    testing::ProcessResult run;
    {
      // The limit of 4096 bytes has to cover the program's run and end with this block, so that
      // the rest of the test is not bound by it. Three seconds of encoded tone have to exceed it
      // for the write to fail.
      const base::testing::FileSizeLimit full_disk(4096);
      run = run_talvo({"--encode-opus", "in.wav", output}, {}, dir.path());
    }
    EXPECT_EQ(run.status, 1) << output;
    EXPECT_EQ(run.err, error_line(std::make_error_code(std::errc::file_too_large).message())) << output;
    const auto after = testing::read_whole_file(dir.path() / output);
    // Presence must match as well as content: the second output was absent before and has to be
    // absent after.
    EXPECT_EQ(after.has_value(), before.has_value()) << output;
    if (before && after) {
      EXPECT_EQ(*after, *before);
    }
  }
  // The whole folder is compared, so a temporary file left by either run fails here.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"in.wav", "kept.opus"}));
}

// Expects the same text the library makes in this process, plus one newline. The extra argument is
// accepted and has no effect.
TEST(CommandLine, ListInputsPrintsTheDevicesAsIndentedJson) {
  const auto devices = audio::list_microphones();
  ASSERT_TRUE(devices) << devices.error().full();
  ASSERT_FALSE(devices->empty()) << "the test ALSA configuration lists microphones";
  const auto run = run_talvo({"--list-inputs", "ignored"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, audio::InputDevice::list_to_pretty_json(*devices) + "\n");
  // Pins the layout apart from the library's own function: two spaces for a device, four for its
  // fields, and the id first with its "alsa:" prefix.
  EXPECT_NE(run.out.find("\n  {\n    \"id\": \"alsa:"), std::string::npos) << run.out;
}

// The test PCMs deliver samples faster than real time, so only the form of the figure is fixed.
TEST(CommandLine, CheckMicrophoneCapturesForOneSecond) {
  const auto default_device = run_talvo({"--check-microphone"});
  EXPECT_EQ(default_device.status, 0) << default_device.err;
  EXPECT_TRUE(is_success_line(default_device.out)) << default_device.out;

  // The id must be one the test configuration lists, or the mode would stop before opening a
  // microphone.
  const auto chosen = run_talvo({"--check-microphone", "alsa:talvo_half_mic"});
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_TRUE(is_success_line(chosen.out)) << chosen.out;
}

TEST(CommandLine, CheckMicrophoneRefusesAnUnlistedDevice) {
  // The id has the right prefix but is not in the list, so the refusal comes from the lookup and
  // not from an attempt to open the device.
  const auto run = run_talvo({"--check-microphone", "alsa:no_such_device"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            error_line("The selected microphone is unavailable. Run --list-inputs to see available devices."));
}

}  // namespace
}  // namespace talvo::main
