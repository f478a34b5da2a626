/*
 * Exercises the recordings store on real files in the fixture's data folder and checks both the
 * returned values and what is left on disk. Expiry is tested without waiting, by setting
 * modification times into the past or future. Saves pass the current generation except where a
 * stale one is the point of the test. The folder refusal tests also capture standard error to
 * count the reports.
 */
#include "recordings/recordings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <vector>

#include "base/uuid.h"
#include "base/testing/data_home.h"
#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"
#include "talvo_audio/encode/ogg_opus_encoder.h"
#include "talvo_audio/pcm/sample.h"
#include "talvo_audio/pcm/wav.h"
#include "talvo_audio/validate/ogg_opus_validate.h"

namespace talvo::recordings {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Half a second of a 440 Hz tone at 16 kHz.
std::string tone_wav() {
  std::vector<std::int16_t> samples(8000);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The peak of 8000 is well inside the 16-bit range, so the cast cannot overflow.
    samples[i] = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * double(i) / 16000));
  }
  return *talvo_audio::pcm::pcm16_to_wav(talvo_audio::pcm::samples_to_bytes(samples), 16000);
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void age_file(const fs::path& path, std::chrono::seconds age) {
  // File times use a clock whose epoch may differ from the system clock's, hence the conversion. A
  // negative age gives a time in the future.
  const auto at = std::chrono::file_clock::from_sys(std::chrono::system_clock::now() - age);
  fs::last_write_time(path, at);
}

// GoogleTest builds a new fixture object for each test, so every test gets its own home_. The
// recordings folder is not created here; tests that plant files must make it first.
class Recordings : public ::testing::Test {
 protected:
  fs::path dir() const { return home_.data_dir() / "recordings"; }
  fs::path file_of(const std::string& id) const { return dir() / (id + ".opus"); }

  base::testing::DataHome home_;
};

TEST_F(Recordings, SavesWavAsPrivateOggOpusAndReadsItBack) {
  const std::string id = base::new_uuid_v4();
  // Stream takes the same encoding path as Wav, since only Ogg audio is written as it is.
  ASSERT_TRUE(save_recording(RecordedAudio::of(AudioKind::Stream, tone_wav()), id, recordings_generation()));

  struct stat folder{}, file{};
  ASSERT_EQ(::stat(dir().c_str(), &folder), 0);
  ASSERT_EQ(::stat(file_of(id).c_str(), &file), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(file.st_mode & 0777, 0600u);

  const auto bytes = read_recording(id);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, file_text(file_of(id)));
  EXPECT_TRUE(talvo_audio::validate::validate_ogg_opus(*bytes)) << "the kept file is Ogg Opus";

  // Ids are written in the lower-case hyphenated form, whatever form they came in.
  std::string upper = id;
  // toupper is undefined for negative values, which a plain char may hold, hence the unsigned
  // cast.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(read_recording(upper), bytes);
}

TEST_F(Recordings, OggAudioIsKeptUnchangedAndASecondSaveOfTheIdFails) {
  const std::string id = base::new_uuid_v4();
  const std::string ogg = *talvo_audio::encode::encode_wav_to_ogg_opus(tone_wav());
  ASSERT_TRUE(save_recording(RecordedAudio::of(AudioKind::Ogg, ogg), id, recordings_generation()));
  // This audio encodes without trouble, so the failure comes from creating a file that already
  // exists.
  const auto second = save_recording(RecordedAudio::of(AudioKind::Wav, tone_wav()), id, recordings_generation());
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message(), std::system_category().message(EEXIST));
  EXPECT_EQ(file_text(file_of(id)), ogg);
}

TEST_F(Recordings, RefusesIdsThatAreNotUuidsAndBadAudio) {
  // The audio is valid here, so only the id can be the cause; the next save turns this round with
  // a valid id and bytes that the encoder rejects.
  const auto bad_id = save_recording(RecordedAudio::of(AudioKind::Wav, tone_wav()), "entry-1", recordings_generation());
  ASSERT_FALSE(bad_id);
  EXPECT_EQ(bad_id.error().message(), "A recording needs a UUID.");
  EXPECT_FALSE(save_recording(RecordedAudio::of(AudioKind::Wav, "not a wav"), base::new_uuid_v4(),
                              recordings_generation()));
  EXPECT_FALSE(fs::exists(dir() / "entry-1.opus"));
  EXPECT_EQ(read_recording("entry-1"), std::nullopt);
}

TEST_F(Recordings, ASaveCapturedBeforeAClearWritesNothing) {
  const std::uint64_t generation = recordings_generation();
  const std::string kept = base::new_uuid_v4();
  // Saving does not advance the generation, so the value captured above still matches.
  ASSERT_TRUE(save_recording(RecordedAudio::of(AudioKind::Wav, tone_wav()), kept, generation));
  clear_recordings();
  EXPECT_FALSE(fs::exists(dir()));
  EXPECT_EQ(recordings_generation(), generation + 1);

  const std::string late = base::new_uuid_v4();
  // The stale save reports success, so only the missing file shows that it was dropped.
  EXPECT_TRUE(save_recording(RecordedAudio::of(AudioKind::Wav, tone_wav()), late, generation));
  EXPECT_FALSE(fs::exists(file_of(late)));
  // The same id can be saved now, which also shows that the stale attempt left no file behind to
  // collide with.
  EXPECT_TRUE(save_recording(RecordedAudio::of(AudioKind::Wav, tone_wav()), late, recordings_generation()));
  EXPECT_TRUE(fs::exists(file_of(late)));
}

TEST_F(Recordings, ExpiryDeletesOpusFilesOfOneDayAndMore) {
  fs::create_directories(dir());
  struct Case {
    std::string name;
    std::chrono::seconds age;
    bool kept;
  };
  const std::string fresh = base::new_uuid_v4(), edge = base::new_uuid_v4(), old = base::new_uuid_v4(),
                    future = base::new_uuid_v4();
  std::string upper = base::new_uuid_v4();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The first two rows sit on either side of the limit of 86400 s, and the future time counts as
  // age 0. The upper-case name is a valid UUID but not in the form the program writes, and taking
  // one ".opus" off the doubled name leaves text that is no UUID.
  const std::vector<Case> cases = {
      {fresh + ".opus", 86399s, true},
      {edge + ".opus", 86400s, false},
      {old + ".opus", 200000s, false},
      {future + ".opus", -3600s, true},
      {"notes.txt", 200000s, true},
      {"archive.opus.bak", 200000s, true},
      // Only the names the program gives its recordings are ever removed.
      {"song.opus", 200000s, true},
      {upper + ".opus", 200000s, true},
      {old + ".opus.opus", 200000s, true},
  };
  for (const Case& c : cases) {
    std::ofstream(dir() / c.name) << "x";
    age_file(dir() / c.name, c.age);
  }
  // Reads come before the expiry pass, so the expired file is still there and its age alone makes
  // the read fail.
  EXPECT_TRUE(read_recording(fresh).has_value());
  EXPECT_FALSE(read_recording(edge).has_value());
  EXPECT_TRUE(fs::exists(dir() / (edge + ".opus"))) << "a read leaves an expired file for the next pass";

  expire_recordings();
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir() / c.name), c.kept) << c.name;
}

TEST_F(Recordings, ASaveAlsoExpiresOldFiles) {
  fs::create_directories(dir());
  const std::string old = base::new_uuid_v4();
  std::ofstream(file_of(old)) << "x";
  // 90000 s is 25 hours, one hour past the limit.
  age_file(file_of(old), 90000s);
  ASSERT_TRUE(save_recording(RecordedAudio::of(AudioKind::Wav, tone_wav()), base::new_uuid_v4(),
                             recordings_generation()));
  EXPECT_FALSE(fs::exists(file_of(old)));
}

TEST_F(Recordings, DeleteRemovesOneRecordingAndIgnoresErrors) {
  const std::string a = base::new_uuid_v4(), b = base::new_uuid_v4();
  ASSERT_TRUE(save_recording(RecordedAudio::of(AudioKind::Wav, tone_wav()), a, recordings_generation()));
  ASSERT_TRUE(save_recording(RecordedAudio::of(AudioKind::Wav, tone_wav()), b, recordings_generation()));
  delete_recording(a);
  // Neither call has a file to remove: the first id gives no file name, and the second names a
  // recording that was never saved.
  delete_recording("not-a-uuid");
  delete_recording(base::new_uuid_v4());
  EXPECT_FALSE(fs::exists(file_of(a)));
  EXPECT_TRUE(fs::exists(file_of(b)));
}

// A recordings folder that is a link to a user's folder, or that belongs to
// someone else, is never cleaned, written or cleared; it is reported once.
TEST_F(Recordings, AFolderThatIsALinkOrAnotherUsersIsLeftAlone) {
  base::testing::TempDir music("music");
  // Only the parent is made, because the link itself has to take the place of the recordings
  // folder.
  fs::create_directories(dir().parent_path());
  fs::create_directory_symlink(music.path(), dir());
  const std::string old = base::new_uuid_v4();
  // The first name would be removed in an ordinary folder at this age, so its survival shows that
  // the folder was refused, not that the name was skipped.
  for (const std::string& name : {old + ".opus", std::string("song.opus")}) {
    std::ofstream(music.path() / name) << "x";
    age_file(music.path() / name, 200000s);
  }
  ::testing::internal::CaptureStderr();
  expire_recordings();
  // mkdir finds the link and gives EEXIST, so the save gets as far as open_folder and fails there.
  const auto saved =
      save_recording(RecordedAudio::of(AudioKind::Wav, tone_wav()), base::new_uuid_v4(), recordings_generation());
  delete_recording(old);
  EXPECT_FALSE(read_recording(old));
  clear_recordings();
  const std::string reported = ::testing::internal::GetCapturedStderr();

  EXPECT_FALSE(saved);
  EXPECT_TRUE(fs::exists(music.path() / (old + ".opus")));
  EXPECT_TRUE(fs::exists(music.path() / "song.opus"));
  // Still two entries: the save wrote nothing through the link.
  EXPECT_EQ(std::distance(fs::directory_iterator(music.path()), fs::directory_iterator()), 2);
  EXPECT_TRUE(fs::is_symlink(dir()));
  // Five calls met the refused folder, yet it is reported in one line.
  EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
  EXPECT_NE(reported.find(dir().string()), std::string::npos) << reported;
}

TEST_F(Recordings, AFolderOfAnotherUserIsLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder away needs root";
  fs::create_directories(dir());
  const std::string old = base::new_uuid_v4();
  std::ofstream(file_of(old)) << "x";
  age_file(file_of(old), 200000s);
  // Root could delete these files whoever owns them, so what keeps them is the owner check and not
  // a lack of permission.
  ASSERT_EQ(::chown(dir().c_str(), 12345, 12345), 0);
  ::testing::internal::CaptureStderr();
  expire_recordings();
  clear_recordings();
  const std::string reported = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(fs::exists(file_of(old)));
  EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
}

// A link inside the folder that carries a recording's name is not followed.
TEST_F(Recordings, ExpiryNeverFollowsALinkInTheFolder) {
  base::testing::TempDir elsewhere("elsewhere");
  fs::create_directories(dir());
  const std::string id = base::new_uuid_v4();
  std::ofstream(elsewhere.path() / "kept") << "x";
  age_file(elsewhere.path() / "kept", 200000s);
  // The link carries a valid recording name, so it passes the name filter and is kept only because
  // it is not a regular file. The read fails because the open refuses links.
  fs::create_symlink(elsewhere.path() / "kept", file_of(id));
  expire_recordings();
  EXPECT_TRUE(fs::exists(elsewhere.path() / "kept"));
  EXPECT_EQ(read_recording(id), std::nullopt);
}

TEST(RecordingsWithoutHome, ClearAndExpireAreSilentAndSaveFails) {
  // With HOME unset there is no data folder, so the clear and the expiry pass return before
  // touching any file.
  base::testing::ScopedEnv home("HOME", std::nullopt);
  clear_recordings();
  expire_recordings();
  // Ogg audio skips the encoder, so the bytes "ogg" raise no error of their own and the one
  // reported is that of the data folder.
  const auto saved = save_recording(RecordedAudio::of(AudioKind::Ogg, "ogg"), base::new_uuid_v4(),
                                    recordings_generation());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), "HOME is not set.");
}

}  // namespace
}  // namespace talvo::recordings
