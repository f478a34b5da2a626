// The report dialog of a transcript whose recording Talvo kept: the user plays
// the recording, ticks that it goes with the report, and sends what they
// meant; with a long text the dialog's body scrolls to its last controls.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "main/journeys/testing/journey.h"
#include "main/testing/run_talvo.h"

namespace talvo::journeys {
namespace {

using namespace std::chrono_literals;
using namespace testing;  // NOLINT(google-build-using-namespace): the journeys' own vocabulary
namespace s = testing::sight;

// Serves as the transcript's id and as the recording's file name, which is what joins the two.
constexpr const char* kId = "9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c01";
constexpr const char* kHeard = "Move the stand up to nine";

// A mono 16-bit WAV file of the samples at 48 kHz.
void write_wav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples) {
  // Writes the low bytes of v, lowest first, as WAV wants: 48000 is 0xBB80, so four bytes come out
  // as 80 BB 00 00.
  const auto le = [](std::ofstream& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  std::ofstream out(path, std::ios::binary);
  // Two bytes a sample: six seconds at 48 kHz are 288000 samples, so 576000 bytes.
  const auto data = static_cast<std::uint32_t>(samples.size() * 2);
  out << "RIFF";
  // The RIFF size counts what follows this field: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data chunk's header make 36, plus the samples. Six seconds give 576036.
  le(out, 36 + data, 4);
  out << "WAVEfmt ";
  le(out, 16, 4);
  le(out, 1, 2);          // PCM
  le(out, 1, 2);          // mono
  le(out, 48000, 4);      // frames a second
  le(out, 48000 * 2, 4);  // bytes a second
  le(out, 2, 2);          // bytes a frame
  le(out, 16, 2);         // bits a sample
  out << "data";
  le(out, data, 4);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(data));
}

// Prepares a transcript that has a recording: a tone is written as WAV beside the data folder,
// then Talvo's own --encode-opus mode turns it into the Opus file in recordings.
class ReportJourney : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    if (HasFatalFailure()) return;
    // The dictation's recording, six seconds long, as Talvo keeps it.
    const std::filesystem::path wav = data_dir().parent_path() / "dictation.wav";
    std::filesystem::create_directories(data_dir() / "recordings");
    write_wav(wav, tone(6s));
    const auto encoded = main::testing::run_talvo(
        {"--encode-opus", wav.string(), (data_dir() / "recordings" / (std::string(kId) + ".opus")).string()});
    // Leaves SetUp when the encoding failed, showing the encoder's error text, so Talvo is not
    // started without the recording.
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    start_talvo(finished_setup({{kId, kHeard, 2min}}));
  }
};

// The six seconds of tone show as 0:06. The last step also reads history.json, where the
// transcript must be marked as reported.
TEST_P(ReportJourney, PlaysTheRecordingAndSendsItWithTheReport) {
  walk({
      {"looks at the Dictation page", act::look(), s::shows_all({"Last 7 days", kHeard})},
      {"reports a problem with the transcript", act::click_near(kHeard, "Report a problem"),
       s::shows_all({"Report a problem", "Recording", "Play the recording", "0:00 / 0:06", "Send this recording too"})},
      {"plays the recording", act::click("Play the recording"), s::all({s::shows("Stop"), s::hides("Play the recording")})},
      {"ticks that the recording goes with the report", act::click("Send this recording too"),
       s::state("Send this recording too", "checked")},
      {"writes what they meant",
       [](User& u) {
         // Without the focus in the field the keys would go elsewhere, so the step gives up with
         // false.
         if (!u.click_into("What you meant")) return false;
         // Selects what the field already holds, so the typing replaces it instead of adding to
         // it.
         u.press({keys::control, 'a'});
         u.type("Move the stand-up to nine");
         return true;
       },
       s::all({s::shows("Change from what Talvo pasted"), s::enabled("Send")})},
      {"sends it", act::click("Send"),
       s::all({s::shows_all({"Report sent", "Thanks. It helps Talvo get better."}), s::hides("Send this recording too"),
               history_holds(R"("reported":true)")})},
  });
}

TEST_P(ReportJourney, ALongTextLeavesTheRestOfTheDialogWithinReach) {
  walk({
      {"looks at the Dictation page", act::look(), s::shows_all({"Last 7 days", kHeard})},
      {"reports a problem with the transcript", act::click_near(kHeard, "Report a problem"),
       s::shows("Send this recording too")},
      {"writes a long text",
       [](User& u) {
         if (!u.click_into("What you meant")) return false;
         u.press({keys::control, 'a'});
         for (int line = 0; line < 12; ++line) u.type("Move the stand-up to nine and keep it short\n");
         return true;
       },
       [](const Screenful& screen) -> std::string {
         // Repeats the typed lines, twelve with a newline after each; a change to the loop above
         // needs the same change here.
         std::string meant;
         for (int line = 0; line < 12; ++line) meant += "Move the stand-up to nine and keep it short\n";
         return s::field("report-text", meant)(screen);
       }},
      {"turns the wheel over the dialog", act::scroll_over("What went wrong?", 10),
       [](const Screenful& screen) -> std::string {
         const Accessible* body = screen.keyed("report-body");
         const Accessible* box = screen.control("Send this recording too");
         if (body == nullptr || box == nullptr) return "no report body or no checkbox";
         // Being found in the window is not enough: the checkbox must lie wholly inside the body,
         // which the wheel has to scroll it into.
         return body->extents.holds(box->extents) ? "" : "the checkbox lies outside the dialog's body";
       }},
  });
}

TALVO_JOURNEY_ON_EVERY_DESK(ReportJourney);

}  // namespace
}  // namespace talvo::journeys
