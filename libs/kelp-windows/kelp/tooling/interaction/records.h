#pragma once
// What the UI thread hands the telemetry exporter: one measured interaction,
// one frame, or a window's rollup, moved into the exporter's channel and
// encoded there as OTLP spans.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/channel.h"

namespace kelp::tooling::interaction {

using Instant = std::chrono::steady_clock::time_point;

// Where the time of a slow interaction went.
enum class InteractionCause : std::uint8_t { Cpu = 0, Blocked = 1, SchedulerWait = 2, Queued = 3 };
std::string_view cause_name(InteractionCause cause);

// Why commits ran: bit i is reason i.
using CommitReasons = std::uint16_t;
// The names of the set bits in bit order, joined by `separator`.
std::string commit_reason_names(CommitReasons reasons, std::string_view separator);

using SharedText = std::shared_ptr<const std::string>;

struct SampleSummary {
  std::vector<std::pair<SharedText, std::uint64_t>> hot;
  std::vector<SharedText> stack;
  std::uint32_t samples = 0;
  std::uint32_t samples_waiting = 0;
};

struct InteractionRecord {
  std::optional<double> cpu_ms;
  std::optional<SampleSummary> samples;
  std::vector<std::pair<SharedText, std::uint64_t>> rebuilt;
  Instant input, handle_start, update_end, encode_end, present;
  SharedText route;
  SharedText control;
  std::string_view action;
  double handler_ms = 0.0, view_ms = 0.0, commit_ms = 0.0, layout_ms = 0.0, text_ms = 0.0, paint_ms = 0.0,
         apply_ms = 0.0;
  std::uint64_t nodes = 0;
  std::uint64_t reused_nodes = 0;
  std::uint32_t commits = 0;
  std::uint32_t shaped = 0;
  CommitReasons commit_why = 0;
  InteractionCause cause = InteractionCause::Queued;
};

struct FrameRecord {
  SampleSummary samples;
  Instant start, end;
  std::uint64_t nodes = 0;
  CommitReasons commit_why = 0;
  InteractionCause cause = InteractionCause::Queued;
};

// One (route, control, action) of a window's rollup, with its statistics.
struct RollupEntry {
  std::string route;
  std::string control;
  std::string action;
  std::uint64_t count = 0;
  std::uint64_t slow = 0;
  std::uint64_t scheduler_wait = 0;
  double p50_ms = 0.0;
  double p98_ms = 0.0;
  double max_ms = 0.0;
};

struct RollupMessage {
  std::vector<RollupEntry> entries;
  Instant start, end;
};

struct FlushMessage {
  base::Sender<std::monostate> reply;
};

using ExportMessage =
    std::variant<std::unique_ptr<InteractionRecord>, std::unique_ptr<FrameRecord>, RollupMessage, FlushMessage>;

}  // namespace kelp::tooling::interaction
