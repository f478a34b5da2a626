#pragma once
// The latency writer: owns the stored samples and latency.json, and uploads
// pending samples for the current account.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/channel.h"
#include "base/error.h"
#include "latency/attempt.h"
#include "latency/records.h"
#include "latency/upload.h"

namespace talvo::latency {

struct UploadTarget {
  std::string scope;
  std::shared_ptr<LatencyService> service;
};

struct StoreCommand {
  std::string scope;
  std::unique_ptr<Sample> sample;
};

struct TargetCommand {
  std::optional<UploadTarget> target;
  std::optional<std::string> account_id;
};

using LatencyCommand = std::variant<StoreCommand, TargetCommand>;

// The clocks the writer reads; tests move them by hand.
struct WriterClocks {
  std::function<std::int64_t()> wall_ms;  // milliseconds since the Unix epoch
  std::function<MonoClock::time_point()> monotonic;
  static WriterClocks system();
};

// Replaces the file at `path` whole with the list, readable by the user only:
// a failed write leaves the old file as it was.
std::expected<void, base::Error> write_latency_file(const std::optional<std::filesystem::path>& path,
                                                    const std::vector<Stored>& list);

class LatencyWriter {
 public:
  LatencyWriter(std::optional<std::filesystem::path> path, WriterClocks clocks);

  // Loads and cleans the list. Anything at the path that does not read (a file
  // that cannot be opened included) is moved aside to the first free name of
  // latency.json.corrupt, latency.json.corrupt.2, ..., and the list starts
  // empty; when it cannot be moved, nothing is ever written over it.
  void start();
  void handle(LatencyCommand command);
  // Retention with the current time, then an upload when one is due.
  void finish_round();

  const std::vector<Stored>& entries() const { return list_; }

 private:
  void retain();
  void save();
  void upload();

  std::optional<std::filesystem::path> path_;
  WriterClocks clocks_;
  std::vector<Stored> list_;
  std::optional<UploadTarget> target_;
  std::optional<std::string> account_id_;
  MonoClock::time_point next_upload_at_{};
};

// The writer thread's body: runs until every sender is gone.
void run_latency_writer(base::Receiver<LatencyCommand> commands, LatencyWriter writer);

}  // namespace talvo::latency
