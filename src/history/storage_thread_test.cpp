/*
 * Runs the history load, save and storage thread code against a real file in a temporary
 * directory. The load tests put a text on disk, then compare what load_history returns with a
 * fixed sentence or with repaired values. The thread tests talk to run_storage_thread_at through
 * two channels, sending requests on one and reading events from the other. They close the request
 * channel before joining the thread.
 */
#include "history/storage_thread.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "base/testing/file_size_limit.h"
#include "base/testing/temp_dir.h"

namespace talvo::history {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so no test sees another's file. The "talvo"
// folder does not exist until put or the code under test creates it.
class StorageThread : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "talvo" / "history.json";
  }
  void put(const std::string& text) {
    fs::create_directories(path_.parent_path());
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
    // file closed before a test loads it.
    std::ofstream(path_, std::ios::binary) << text;
  }
  std::string contents() const {
    // A missing file reads as an empty string here, not as an error.
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Members are initialised in declaration order, so temp_ must stay above dir_, which is built
  // from its path.
  base::testing::TempDir temp_{"storage"};
  const std::filesystem::path dir_ = temp_.path();
  fs::path path_;
};

// Splices members in after the three fixed ones. They need no leading comma, and the closing brace
// is added here.
std::string file_with(const std::string& members) {
  return R"({"version":1,"theme":"light","save_history":true,)" + members + "}";
}

TEST_F(StorageThread, LoadOutcomes) {
  struct Case {
    std::string name;
    std::string text;
    const char* sentence;  // nullptr: loads
  };
  // One case carries both an unsupported version and a bad shortcut: the sentence it expects fixes
  // which of the two is reported.
  const Case cases[] = {
      {"not JSON", "x", "Saved history is unreadable. The file was kept. Changes are in memory only."},
      {"version 2", R"({"version":2,"theme":"light","save_history":true,"entries":[]})",
       "Saved history has an unsupported version. The file was kept. Changes are in memory only."},
      {"shortcut without a key", file_with(R"("shortcut":{"control":true,"alt":true,"shift":false,"platform":false},"entries":[])"),
       "Saved shortcut is invalid. The file was kept."},
      {"shortcut checked before version",
       R"({"version":3,"theme":"light","save_history":true,"shortcut":{"control":false,"alt":false,"shift":true,"platform":false,"key":"a"},"entries":[]})",
       "Saved shortcut is invalid. The file was kept."},
      {"date outside the calendar",
       file_with(R"("entries":[{"id":"a","timestamp_ms":9223372036854775807,"duration_ms":1,"text":"t","scope":"s"}])"),
       "Saved history has an invalid date. The file was kept. Changes are in memory only."},
      {"lower level out of range", file_with(R"("lower_level":1.5,"entries":[])"), nullptr},
  };
  for (const Case& c : cases) {
    put(c.text);
    auto loaded = load_history(path_);
    if (c.sentence == nullptr) {
      EXPECT_TRUE(loaded) << c.name;
    } else {
      // Stops the test on an unexpected success, because calling error() on an expected that holds
      // a value is undefined.
      ASSERT_FALSE(loaded) << c.name;
      EXPECT_EQ(loaded.error(), c.sentence) << c.name;
    }
    // This holds for the case that loads too: a value repaired while loading is not written back
    // to disk.
    EXPECT_EQ(contents(), c.text) << c.name << ": the file is left as it was";
  }
  // Having no path at all is a failure, while a path without a file, checked below, is a new
  // installation.
  EXPECT_EQ(load_history(std::nullopt).error(), "Could not find the history folder. Changes are in memory only.");
  fs::remove(path_);
  EXPECT_EQ(load_history(path_).value(), Saved::new_installation());
}

TEST_F(StorageThread, LoadRepairsAndSorts) {
  put(file_with(
      R"("lower_level":1.5,"snippet_cache":{"a":{"revision":-1,"snippets":[],"imported":true},)"
      R"("b":{"revision":4,"snippets":[{"id":"1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b","phrase":"hi","text":"Hello"}]}},)"
      R"("entries":[{"id":"old","timestamp_ms":10,"duration_ms":1,"text":"t","scope":"s"},)"
      R"({"id":"new","timestamp_ms":30,"duration_ms":1,"text":"t","scope":"s"},)"
      R"({"id":"mid1","timestamp_ms":20,"duration_ms":1,"text":"t","scope":"s"},)"
      R"({"id":"mid2","timestamp_ms":20,"duration_ms":1,"text":"t","scope":"s"}])"));
  auto saved = load_history(path_);
  ASSERT_TRUE(saved) << saved.error();
  // The out-of-range 1.5 is replaced by 0.2. The 0.75 saved in the thread test below is read back
  // unchanged.
  EXPECT_EQ(saved->lower_level, 0.2f);
  // The negative revision becomes 0 while the rest of that cache entry, such as imported, is kept.
  EXPECT_EQ(saved->snippet_cache.at("a"), (SnippetCache{0, {}, true}));
  EXPECT_EQ(saved->snippet_cache.at("b").revision, 4);
  std::vector<std::string> order;
  for (const auto& e : saved->entries) order.push_back(e.id);
  // Newest first: 30, 20, 20, 10. The two entries stamped 20 keep their order in the file, so the
  // sort has to be stable.
  EXPECT_EQ(order, (std::vector<std::string>{"new", "mid1", "mid2", "old"}));
}

TEST_F(StorageThread, WritesInOrderAndAnswersFlushAfterThem) {
  auto [requests_tx, requests_rx] = base::channel<StorageRequest>();
  auto [events_tx, events_rx] = base::channel<StoreEvent>();
  std::thread thread(run_storage_thread_at, path_, std::move(requests_rx), std::move(events_tx));
  // Taking the load event off the channel first leaves the Written events at its front for the
  // loop below.
  auto first = events_rx.recv();
  ASSERT_TRUE(first && std::holds_alternative<Loaded>(*first)) << "no file: a new installation";
  for (std::uint64_t seq = 1; seq <= 3; ++seq) {
    auto snapshot = std::make_unique<Saved>(Saved::new_installation());
    // Gives 0.25, 0.5 and 0.75, which a float holds exactly, so the equality check at the end
    // needs no tolerance.
    snapshot->lower_level = 0.25f * static_cast<float>(seq);
    requests_tx.send(Save{seq, std::move(snapshot)});
  }
  auto [reply_tx, reply_rx] = base::channel<std::monostate>();
  // Queued behind the three saves, so its reply shows that they have been dealt with.
  requests_tx.send(Flush{reply_tx});
  ASSERT_TRUE(reply_rx.recv_for(std::chrono::seconds(5)));
  for (std::uint64_t seq = 1; seq <= 3; ++seq) {
    // try_recv does not wait: each Written event must already be in the channel when the flush is
    // answered.
    auto event = events_rx.try_recv();
    ASSERT_TRUE(event);
    const auto& written = std::get<Written>(*event);
    EXPECT_EQ(written.seq, seq);
    EXPECT_FALSE(written.failure);
  }
  EXPECT_EQ(load_history(path_)->lower_level, 0.75f);
  for (const auto& entry : fs::directory_iterator(path_.parent_path())) {
    EXPECT_EQ(entry.path(), path_) << "the temporary was renamed away";
  }
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  { auto drop = std::move(requests_tx); }
  // Destroying the sender in the block above closes the request channel, which is what lets the
  // thread finish. Were requests_tx still alive, this join would wait.
  thread.join();
}

TEST_F(StorageThread, AFailedWriteKeepsTheOldFile) {
  put(file_with(R"("entries":[])"));
  // Set after put, whose own write would hit the limit too. Any saved document is longer than 8
  // bytes, so the write under test cannot complete.
  const base::testing::FileSizeLimit full_disk(8);  // binds root too, unlike permission bits
  const std::string before = contents();
  EXPECT_EQ(write_history(path_, Saved::new_installation()),
            "Could not save local data. New changes are in memory only.");
  EXPECT_EQ(contents(), before);
}

TEST_F(StorageThread, WithoutADataFolderNothingIsWritten) {
  auto [requests_tx, requests_rx] = base::channel<StorageRequest>();
  auto [events_tx, events_rx] = base::channel<StoreEvent>();
  std::thread thread(run_storage_thread_at, std::nullopt, std::move(requests_rx), std::move(events_tx));
  // The save is queued before the sender goes away, and it must still be answered after the
  // channel has closed.
  requests_tx.send(Save{7, std::make_unique<Saved>()});
  { auto drop = std::move(requests_tx); }
  thread.join();
  auto first = events_rx.recv();
  ASSERT_TRUE(first);
  EXPECT_EQ(std::get<LoadFailed>(*first).sentence, "Could not find the history folder. Changes are in memory only.");
  auto written = events_rx.recv();
  ASSERT_TRUE(written);
  EXPECT_EQ(std::get<Written>(*written).seq, 7u);
  // A save that cannot be stored still gets its Written event with its own seq, so the sender
  // learns the fate of request 7.
  EXPECT_EQ(std::get<Written>(*written).failure, "Could not save local data. New changes are in memory only.");
}

}  // namespace
}  // namespace talvo::history
