/*
 * Drives LatencyWriter directly on the test's thread, with hand-moved clocks, a recording service
 * and a real folder. Tests feed it commands through handle() and call finish_round() where the
 * thread loop would, then compare three views: the entries in memory, the file read back, and the
 * batches the service saw. The first half covers storing, uploading and retention; the second half
 * covers what start() does with files it cannot use and what remains when a save fails.
 */
#include "latency/writer.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "base/testing/file_size_limit.h"
#include "base/testing/temp_dir.h"
#include "latency/testing/latency_fixtures.h"

namespace talvo::latency {
namespace {

using testing::kNow;
using testing::sample_at;
using testing::scope_of;

// A missing file reads as an empty string, so a wrong expectation shows up as a failed comparison.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_file(const std::filesystem::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A list that does not parse is reported as a failure and then treated as empty, so the calling
// test can run on.
std::vector<Stored> stored_in(const std::filesystem::path& path) {
  auto list = read_stored_list(read_file(path));
  EXPECT_TRUE(list) << path;
  return list ? *list : std::vector<Stored>{};
}

StoreCommand store(const std::string& scope, Sample s) { return {scope, std::make_unique<Sample>(std::move(s))}; }

class LatencyStore : public ::testing::Test {
 protected:
  // The "data" folder does not exist at first. Saving creates it; a test that puts a file there by
  // hand must create it itself.
  std::filesystem::path file() const { return dir.path() / "data" / "latency.json"; }
  std::vector<std::string> names_in_folder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(file().parent_path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
  // The writer reads the time through the fixture's `clocks`, so it must not outlive the fixture.
  LatencyWriter started() {
    LatencyWriter w(file(), clocks.get());
    w.start();
    return w;
  }
  // Handling a target also makes an upload due at once, so the next finish_round() sends without
  // any clock change.
  void target(LatencyWriter& w, const std::string& scope, std::optional<std::string> account = "user_1") {
    w.handle(TargetCommand{UploadTarget{scope, service}, std::move(account)});
  }

  base::testing::TempDir dir{"latency"};
  testing::Clocks clocks;
  std::shared_ptr<testing::RecordingService> service = std::make_shared<testing::RecordingService>();
};

TEST_F(LatencyStore, StoresAndReplacesBySameScopeAndAttempt) {
  LatencyWriter w = started();
  // start() saves only when it has loaded an existing list.
  EXPECT_FALSE(std::filesystem::exists(file()));  // nothing to clean at start
  Sample first = sample_at(kNow, "1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b");
  w.handle(store(scope_of('a'), first));
  w.handle(store(scope_of('b'), first));  // the same attempt under another account is another entry
  target(w, scope_of('a'));
  w.finish_round();
  // One batch, holding just the entry of scope a; the entry of scope b stays pending although its
  // attempt_id is the same.
  ASSERT_EQ(service->batches.size(), 1u);
  ASSERT_TRUE(w.entries()[0].uploaded);

  Sample later = first;
  later.attempt_ms = 1234;
  // Replacing keeps the entry's place in the list but clears its uploaded mark, so the new content
  // will be sent again.
  w.handle(store(scope_of('a'), later));
  ASSERT_EQ(w.entries().size(), 2u);
  EXPECT_EQ(w.entries()[0].sample, later);
  EXPECT_FALSE(w.entries()[0].uploaded);
  EXPECT_EQ(stored_in(file()), w.entries());
}

TEST_F(LatencyStore, UploadsPendingSamplesInBatchesOfFiftyOldestFirst) {
  LatencyWriter w = started();
  std::vector<std::string> ids;
  // Batches follow list order, which is the order of storing; the recorded times rise with it
  // here, so oldest first holds for both.
  for (int i = 0; i < 130; ++i) {
    Sample s = sample_at(kNow - 1000 + i);
    ids.push_back(s.attempt_id);
    w.handle(store(scope_of('a'), s));
  }
  // Stored last, so that it is the final entry in the saved file checked below.
  w.handle(store(scope_of('b'), sample_at(kNow)));
  target(w, scope_of('a'));
  // One batch goes out per round: 50, 50, then 30. The fourth round finds nothing pending and
  // returns without calling the service, so three batches are recorded.
  for (int round = 0; round < 4; ++round) w.finish_round();
  ASSERT_EQ(service->batches.size(), 3u);
  std::vector<std::size_t> sizes;
  std::vector<std::string> sent;
  for (const auto& batch : service->batches) {
    sizes.push_back(batch.size());
    for (const auto& s : batch) sent.push_back(s.attempt_id);
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{50, 50, 30}));
  EXPECT_EQ(sent, ids);
  EXPECT_EQ(service->accounts.front(), "user_1");
  const auto saved = stored_in(file());
  EXPECT_EQ(std::count_if(saved.begin(), saved.end(), [](const Stored& s) { return s.uploaded; }), 130);
  EXPECT_FALSE(saved.back().uploaded);  // the other account's sample stays pending
}

TEST_F(LatencyStore, FailedUploadWaitsThirtySecondsUnlessTheTargetChanges) {
  LatencyWriter w = started();
  w.handle(store(scope_of('a'), sample_at(kNow)));
  service->fail = true;
  target(w, scope_of('a'));
  w.finish_round();
  // The failed call is recorded too. It sets the next attempt to 30 seconds from now.
  ASSERT_EQ(service->batches.size(), 1u);

  service->fail = false;
  // Storing a sample does not shorten the wait; only a new target does.
  w.handle(store(scope_of('a'), sample_at(kNow)));
  clocks.mono += std::chrono::seconds(29);
  w.finish_round();
  EXPECT_EQ(service->batches.size(), 1u);
  // Now exactly 30 seconds after the failure, which is enough because the due time itself counts
  // as reached.
  clocks.mono += std::chrono::seconds(1);
  w.finish_round();
  ASSERT_EQ(service->batches.size(), 2u);
  // The sample whose upload failed was never marked, so it goes out again together with the newer
  // one.
  EXPECT_EQ(service->batches[1].size(), 2u);

  // Another account's target uploads its own samples at once, even after a failure.
  w.handle(store(scope_of('b'), sample_at(kNow)));
  service->fail = true;
  w.handle(store(scope_of('a'), sample_at(kNow)));
  // The success before this set no wait, so this round uploads at once, fails as the third batch
  // and starts a new 30 second wait.
  w.finish_round();
  target(w, scope_of('b'), "user_2");
  // The clock has not moved since that failure; the target change alone makes this fourth batch
  // due. It fails as well, but its content and account are still recorded.
  w.finish_round();
  ASSERT_EQ(service->batches.size(), 4u);
  ASSERT_EQ(service->batches[3].size(), 1u);
  EXPECT_EQ(service->accounts[3], "user_2");
}

// Both limits are inclusive. Each store runs retention at once, so a sample outside the window is
// gone again before the next one is stored.
TEST_F(LatencyStore, RetentionKeepsSevenDaysBackAndOneDayAhead) {
  struct Case {
    std::string name;
    std::int64_t at;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"eight days ago", kNow - 8 * 86400000LL, false},
      {"exactly seven days ago", kNow - 7 * 86400000LL, true},
      {"now", kNow, true},
      {"exactly one day ahead", kNow + 86400000LL, true},
      {"two days ahead", kNow + 2 * 86400000LL, false},
  };
  LatencyWriter w = started();
  for (const auto& c : cases) w.handle(store(scope_of('a'), sample_at(c.at)));
  ASSERT_EQ(w.entries().size(), 3u);
  for (const auto& c : cases) {
    const bool found = std::any_of(w.entries().begin(), w.entries().end(),
                                   [&](const Stored& s) { return s.sample.recorded_at_ms == c.at; });
    EXPECT_EQ(found, c.kept) << c.name;
  }
  // A day later the sample of exactly seven days ago ages out at the next pass and the file follows.
  clocks.wall += 86400000LL;
  // That sample is now eight days old and is dropped, while those recorded at kNow and one day
  // ahead remain. No command is handled here: finish_round() saves by itself when retention
  // shortens the list.
  w.finish_round();
  EXPECT_EQ(w.entries().size(), 2u);
  EXPECT_EQ(stored_in(file()).size(), 2u);
}

TEST_F(LatencyStore, KeepsTheNewestThousand) {
  std::vector<Stored> full;
  // All have the same recorded time, so what counts as newest is the place in the list: entries
  // are dropped from the front.
  for (int i = 0; i < 1000; ++i) full.push_back({scope_of('a'), sample_at(kNow), false});
  ASSERT_TRUE(write_latency_file(file(), full));
  LatencyWriter w = started();
  ASSERT_EQ(w.entries(), full);
  // Makes 1001 entries, so one is erased and full[1] becomes the first.
  w.handle(store(scope_of('a'), sample_at(kNow)));
  ASSERT_EQ(w.entries().size(), 1000u);
  EXPECT_EQ(w.entries().front(), full[1]);
  EXPECT_EQ(stored_in(file()).size(), 1000u);
}

TEST_F(LatencyStore, StartKeepsAnUnreadableFileAsideAndCleansAReadableOne) {
  std::string good_list;
  const Stored keep{scope_of('a'), sample_at(kNow), true};
  // One character short of the 64 that start() demands of a scope.
  Stored bad_scope{std::string(63, 'a'), sample_at(kNow), false};
  Stored invalid{scope_of('a'), sample_at(kNow), false};
  invalid.sample.attempt_id = "not-a-uuid";
  write_stored_list(good_list, std::vector<Stored>{keep, bad_scope, invalid});
  std::string unknown_key = good_list;
  // Puts the extra key into the last object only, yet the whole list is refused: entries are
  // dropped singly only once the list has parsed.
  unknown_key.insert(unknown_key.rfind('}'), ",\"extra\":1");

  struct Case {
    std::string name;
    std::string content;
    std::vector<Stored> expected;
    bool set_aside;
  };
  const std::vector<Case> cases = {
      {"readable with bad entries", good_list, {keep}, false},
      {"an entry with an unknown key", unknown_key, {}, true},
      {"not JSON", "{{{", {}, true},
      {"two megabytes", "[" + std::string(2 * 1024 * 1024, ' ') + "]", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before left; an earlier .corrupt copy would push this one to the name
    // .corrupt.2.
    std::filesystem::remove_all(file().parent_path());
    std::filesystem::create_directories(file().parent_path());
    write_file(file(), c.content);
    LatencyWriter w = started();
    EXPECT_EQ(w.entries(), c.expected);
    auto aside = file();
    aside += ".corrupt";
    if (c.set_aside) {
      EXPECT_EQ(read_file(aside), c.content);
      // After setting a file aside, start() writes nothing; a new file appears with the first
      // stored sample.
      EXPECT_FALSE(std::filesystem::exists(file()));
      w.handle(store(scope_of('a'), sample_at(kNow)));  // diagnostics go on in a fresh file
      EXPECT_EQ(stored_in(file()).size(), 1u);
      EXPECT_EQ(read_file(aside), c.content);
    } else {
      EXPECT_FALSE(std::filesystem::exists(aside));
      // A list that did load is saved again by start(), so the two bad entries are gone from the
      // file as well.
      EXPECT_EQ(stored_in(file()), c.expected);
    }
  }
}

// Things at the path that cannot be opened or read, made so that this holds
// for any user, root included: root reads a mode-000 file, so that case only
// counts for other users.
TEST_F(LatencyStore, StartNeverReplacesWhatItCouldNotRead) {
  namespace fs = std::filesystem;
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> make;
    // Called with the .corrupt path after the move, to show that the thing itself was renamed and
    // not copied or followed.
    std::function<bool(const fs::path&)> is_the_one_made;
    bool only_without_root;
  };
  const std::vector<Case> cases = {
      {"a link that leads to itself",
       [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
       [](const fs::path& p) { return fs::is_symlink(p) && fs::read_symlink(p) == "latency.json"; }, false},
      {"a socket",
       [](const fs::path& p) {
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(fd, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // sun_path is a small fixed array; the strict comparison leaves room for the closing null
         // that strcpy writes.
         ASSERT_LT(p.native().size(), sizeof(address.sun_path));
         std::strcpy(address.sun_path, p.c_str());
         // Binding creates the socket's entry in the folder, and it stays there after the
         // descriptor is closed. Opening it as a file then fails.
         ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
         ::close(fd);
       },
       [](const fs::path& p) { return fs::is_socket(fs::symlink_status(p)); }, false},
      {"a folder",
       [](const fs::path& p) {
         // A folder can be opened for reading, but read() on it fails, so this case goes through
         // the read error and not the open error. The note shows that the contents moved along.
         fs::create_directory(p);
         write_file(p / "note", "mine");
       },
       [](const fs::path& p) { return read_file(p / "note") == "mine"; }, false},
      {"a file without read permission",
       [](const fs::path& p) {
         write_file(p, "[]");
         // Opening fails for lack of permission, but a rename depends on the rights of the parent
         // folder, so the file can still be moved.
         fs::permissions(p, fs::perms::none);
       },
       [](const fs::path& p) { return fs::status(p).permissions() == fs::perms::none && fs::file_size(p) == 2; },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.only_without_root && ::geteuid() == 0) continue;
    fs::remove_all(file().parent_path());
    fs::create_directories(file().parent_path());
    c.make(file());
    LatencyWriter w = started();
    EXPECT_TRUE(w.entries().empty());
    w.handle(store(scope_of('a'), sample_at(kNow)));
    auto aside = file();
    aside += ".corrupt";
    EXPECT_TRUE(c.is_the_one_made(aside));
    EXPECT_EQ(stored_in(file()).size(), 1u);  // diagnostics go on in a fresh file
  }
}

TEST_F(LatencyStore, EachFileKeptAsideHasItsOwnName) {
  std::filesystem::create_directories(file().parent_path());
  // The second one is JSON, but its element is a number and not a stored entry.
  const std::string unreadable[] = {"{{{", "[1]", "not JSON"};
  for (const std::string& content : unreadable) {
    write_file(file(), content);
    // start() moves the unreadable file to the next free name, and the store below writes a new
    // latency.json, which the next pass overwrites with its own content.
    LatencyWriter w = started();
    w.handle(store(scope_of('a'), sample_at(kNow)));
  }
  const auto kept = [&](const std::string& suffix) { return read_file(file().string() + suffix); };
  EXPECT_EQ(kept(".corrupt"), "{{{");
  EXPECT_EQ(kept(".corrupt.2"), "[1]");
  EXPECT_EQ(kept(".corrupt.3"), "not JSON");
  // The last pass began with an empty list, so the file holds just that pass's sample.
  EXPECT_EQ(stored_in(file()).size(), 1u);
}

TEST_F(LatencyStore, WriteFailuresKeepTheListAndTheOldFile) {
  EXPECT_EQ(write_latency_file(std::nullopt, {}).error().message(), "no metrics folder");

  std::vector<Stored> huge;
  // write_latency_file does not apply the limit of 1000 entries, so all 3000 reach the size check.
  // That check comes before the replacement, which is why the old "[]" survives.
  for (int i = 0; i < 3000; ++i) huge.push_back({scope_of('a'), sample_at(kNow), false});
  std::filesystem::create_directories(file().parent_path());
  write_file(file(), "[]");
  auto result = write_latency_file(file(), huge);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "metrics file limit");
  EXPECT_EQ(read_file(file()), "[]");

  ::testing::internal::CaptureStderr();
  // Without a path, start() loads nothing and each save fails with one message; the sample is
  // still kept in the list.
  LatencyWriter memory_only(std::nullopt, clocks.get());
  memory_only.start();
  memory_only.handle(store(scope_of('a'), sample_at(kNow)));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Could not save local latency diagnostics.\n");
  EXPECT_EQ(memory_only.entries().size(), 1u);
}

// A full disk in the middle of a save: the old file stays whole, the samples
// stay in memory and no temporary is left beside the file.
TEST_F(LatencyStore, AFullDiskKeepsTheOldFileWhole) {
  LatencyWriter w = started();
  w.handle(store(scope_of('a'), sample_at(kNow)));
  const std::string before = read_file(file());
  ::testing::internal::CaptureStderr();
  {
    // The second save holds two entries and so needs more bytes than the first file had: the write
    // fails part way. The limit ends with this block, before the checks read the folder.
    const base::testing::FileSizeLimit full_disk(before.size());  // binds root too, unlike permission bits
    w.handle(store(scope_of('b'), sample_at(kNow)));
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Could not save local latency diagnostics.\n");
  EXPECT_EQ(read_file(file()), before);
  // The entry is added to the list before the save, and a failed save does not take it back.
  EXPECT_EQ(w.entries().size(), 2u);
  EXPECT_EQ(names_in_folder(), std::vector<std::string>{"latency.json"});
}

TEST_F(LatencyStore, FileIsWrittenPrivatelyAndNothingIsLeftBesideIt) {
  LatencyWriter w = started();
  w.handle(store(scope_of('a'), sample_at(kNow)));
  EXPECT_EQ(names_in_folder(), std::vector<std::string>{"latency.json"});
  // The mask covers all permission bits, so any right for group or others would fail the
  // comparison, not just a missing owner right.
  EXPECT_EQ(std::filesystem::status(file()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace talvo::latency
