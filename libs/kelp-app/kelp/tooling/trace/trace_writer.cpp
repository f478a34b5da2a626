/*
 * Creates a trace file with its header, adds JSON lines to it and closes it, printing what
 * statistics it has on standard error. Without a present log a line goes straight to the buffered
 * file; with one, the log keeps the line and writes it later through a callback. Closing drains
 * the log, flushes the file and then reads it back by path to summarise the presents, so these
 * steps must keep their order.
 */
#include "kelp/tooling/trace/trace_writer.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "json/value.h"
#include "kelp/present_time/summary.h"
#include "kelp/tooling/exit_with_message.h"
#include "kelp/tooling/trace/json_text.h"

namespace kelp::tooling::trace {
namespace {

constexpr std::chrono::milliseconds kCloseGrace{150};
constexpr std::chrono::milliseconds kPoll{2};

std::optional<std::string> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

}  // namespace

TraceWriter::TraceWriter(TraceFile file, std::shared_ptr<kelp_motion::trace::Trace> trace)
    : motion_trace(std::move(trace)), file_(std::move(file)) {}

TraceWriter::~TraceWriter() {
  // A move copies closed_ but empties the shared pointer, so a null motion_trace marks a
  // moved-from writer, which has nothing to close.
  if (!closed_ && motion_trace) (void)close();
}

std::uint32_t TraceWriter::element_id(const std::string& path) {
  const auto found = ids.find(path);
  if (found != ids.end()) return found->second;
  // The map's size serves as the counter: with two paths stored the next id is 3. This holds only
  // while nothing is erased from ids.
  const auto id = static_cast<std::uint32_t>(ids.size() + 1);
  ids.emplace(path, id);
  return id;
}

std::expected<void, std::string> TraceWriter::write_line(std::string line, std::optional<std::uint64_t> present_id,
                                                         bool continuous) {
  if (!present_log_) {
    // Callers leave the object open so that a present log can add fields; with no log the brace
    // and newline are added here.
    line += "}\n";
    return file_.write(line);
  }
  // The log hands over text without a line end, so the newline is written here. The first failed
  // write is returned and the newline skipped.
  const present_time::LineWriter out = [this](std::string_view text) -> std::expected<void, std::string> {
    if (auto written = file_.write(text); !written) return written;
    return file_.write("\n");
  };
  return present_log_->push(std::move(line), present_id, continuous, out);
}

std::expected<void, std::string> TraceWriter::finish(std::chrono::milliseconds timeout) {
  if (!present_log_) return {};
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const present_time::LineWriter out = [this](std::string_view text) -> std::expected<void, std::string> {
    if (auto written = file_.write(text); !written) return written;
    return file_.write("\n");
  };
  for (;;) {
    // Polled before the clock is read, so even a zero timeout collects feedback that has already
    // arrived.
    present_log_->poll();
    if (!present_log_->waiting() || std::chrono::steady_clock::now() >= deadline) return present_log_->flush(out, true);
    std::this_thread::sleep_for(kPoll);
  }
}

void TraceWriter::attach_stats(std::shared_ptr<windows::SurfaceShared> stats, std::function<std::string()> app_summary) {
  stats_ = std::move(stats);
  app_summary_ = std::move(app_summary);
}

std::expected<void, std::string> TraceWriter::close() {
  if (closed_) return {};
  // Set before any work, so a close that fails is not repeated by a later call or by the
  // destructor.
  closed_ = true;
  if (stats_) {
    const windows::SurfaceSnapshot snapshot = windows::SurfaceStats::snapshot(*stats_, std::chrono::steady_clock::now());
    std::string lines = "kelp: frames " + snapshot.text() + "\n";
    if (app_summary_) lines += "kelp: app " + app_summary_() + "\n";
    std::fputs(lines.c_str(), stderr);
  }
  if (auto finished = finish(kCloseGrace); !finished) return finished;
  // The read below opens the file anew and sees only what has left the buffer, so the flush must
  // come first.
  if (auto flushed = file_.flush(); !flushed) return flushed;
  if (!present_log_) return {};
  const std::optional<std::string> text = read_whole(file_.path());
  if (!text) return {};  // a file that cannot be read back gives no summary
  if (const std::optional<present_time::PresentSummary> s = present_time::read_log(*text)) {
    const std::string line = present_time::summary_text(*s) + "\n";
    std::fputs(line.c_str(), stderr);
  }
  return {};
}

TraceWriter write_header(const std::string& path, std::string_view clock, float width, float height, double hz,
                         float scale) {
  std::expected<TraceFile, std::string> file = TraceFile::create(path);
  if (!file) exit_with_message(file.error());
  json::Value::Object header{
      {"clock", json::Value(std::string(clock))},
      {"height", finite_or_null(height)},
      {"hz", finite_or_null(hz)},
      {"launch", json::Value("kelp")},
      {"platform", json::Value("kelp")},
      {"scale", finite_or_null(scale)},
      {"type", json::Value("header")},
      {"unit", json::Value("pt")},
      {"width", finite_or_null(width)},
  };
  // A window's frame times are when the CPU submitted them.
  if (clock == "wall") header.emplace("timestamp", json::Value("cpu-submit"));
  std::string line;
  write_compact(line, json::Value(std::move(header)));
  line += '\n';
  // A header shorter than the buffer is only stored here, so a full disk shows in a later flush
  // rather than at this point.
  if (auto written = file->write(line); !written) exit_with_message(written.error());
  return TraceWriter(std::move(*file), std::make_shared<kelp_motion::trace::Trace>());
}

}  // namespace kelp::tooling::trace
