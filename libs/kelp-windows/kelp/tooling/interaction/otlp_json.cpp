/*
 * Turns interaction, frame and rollup records into OTLP spans and writes a batch of them as one
 * JSON request. Each span builder collects its attributes, draws ids and hands both to a common
 * function that converts steady-clock instants to Unix nanoseconds; an interaction yields a parent
 * and its stage children in one trace, while a frame or rollup entry yields a single root span.
 * The finished spans are then wrapped together with the process's resource. The state shared
 * between calls is the id generator's keys and counter, set up on first use and usable from
 * several threads.
 */
#include "kelp/tooling/interaction/otlp_json.h"

#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "base/utf8.h"
#include "kelp/tooling/interaction/clock_anchor.h"

namespace kelp::tooling::interaction {

// The switch has no default, so a compiler can warn when an enumerator is added without a name.
// The return after it covers a value outside the enumeration.
std::string_view cause_name(InteractionCause cause) {
  switch (cause) {
    case InteractionCause::Cpu: return "cpu";
    case InteractionCause::Blocked: return "blocked";
    case InteractionCause::SchedulerWait: return "scheduler_wait";
    case InteractionCause::Queued: return "queued";
  }
  return "queued";
}

// Bit i selects kNames[i], so the table's order must follow the bit values of the commit reasons.
// Names come out lowest bit first: bits 1 and 5 (value 34) with "," give "input,relayout". Bits
// from 10 up have no name and are skipped, and 0 gives an empty string.
std::string commit_reason_names(CommitReasons reasons, std::string_view separator) {
  static constexpr std::array<std::string_view, 10> kNames{"poll",     "input",  "layout",  "read",  "dirty",
                                                           "relayout", "settle", "virtual", "route", "instant"};
  std::string out;
  for (std::size_t bit = 0; bit < kNames.size(); ++bit) {
    if ((reasons & (1u << bit)) == 0) continue;
    if (!out.empty()) out += separator;
    out += kNames[bit];
  }
  return out;
}

namespace exporter {
namespace {

// Rotates left. b must lie between 1 and 63, because with 0 the right shift would be by the full
// 64 bits, which is undefined.
std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// SipHash-1-3 of one 8-byte message.
std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::uint64_t message) {
  std::uint64_t v0 = 0x736f6d6570736575ull ^ k0, v1 = 0x646f72616e646f6dull ^ k1;
  std::uint64_t v2 = 0x6c7967656e657261ull ^ k0, v3 = 0x7465646279746573ull ^ k1;
  auto round = [&] {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  };
  // Each word is mixed into v3 before its round and into v0 after it. One round per word is the 1
  // in SipHash-1-3; the words here are the message and the closing length word.
  v3 ^= message;
  round();
  v0 ^= message;
  const std::uint64_t last = std::uint64_t{8} << 56;  // the length, no bytes left over
  v3 ^= last;
  round();
  v0 ^= last;
  // Starts the finalization, whose three rounds are the 3 in the name.
  v2 ^= 0xff;
  round();
  round();
  round();
  return v0 ^ v1 ^ v2 ^ v3;
}

// The keys are written once, before id_keys hands out the first reference, and only read
// afterwards, so they need no lock. The counter changes with each id and is atomic for that
// reason.
struct IdKeys {
  std::uint64_t k0 = 0, k1 = 0;
  std::atomic<std::uint64_t> counter{0};
};

std::array<std::uint64_t, 2> random_keys() {
  std::array<std::uint64_t, 2> random{};
  // A failed or short read falls back to the clock and the process id, so ids can still be made
  // and tend to differ between processes.
  if (getrandom(random.data(), sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    random = {static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
              static_cast<std::uint64_t>(::getpid())};
  }
  return random;
}

IdKeys& id_keys() {
  static IdKeys keys;
  static std::once_flag drawn;
  // Callers that arrive together wait here until the keys are filled, so none of them hashes with
  // half-set keys. The object is static, so the returned reference stays valid after the call.
  std::call_once(drawn, [] {
    const auto random = random_keys();
    keys.k0 = random[0];
    keys.k1 = random[1];
  });
  return keys;
}

// Writes from the right into a string of zeros, which gives the padding: hex(0x1f, 4) is "001f".
// Digits that don't fit are lost at the high end; 16 digits hold any 64-bit value.
std::string hex(std::uint64_t value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0 && value != 0; --i) {
    out[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    value >>= 4;
  }
  return out;
}

// std::to_string has no 128-bit overload, so the digits are taken off one at a time and put in
// front: 405 grows as "5", "05", "405". Zero needs its own answer, since the loop would leave the
// string empty.
std::string decimal(U128 value) {
  if (value == 0) return "0";
  std::string out;
  while (value != 0) {
    out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  }
  return out;
}

// Attributes whose kind is known need no look at the written value.
json::Value typed_attribute(std::string key, const char* member, json::Value value) {
  return json::Value::Object{{"key", std::move(key)}, {"value", json::Value::Object{{member, std::move(value)}}}};
}
// OTLP's JSON form carries 64-bit integers as strings, because many JSON readers keep numbers as
// doubles and would lose digits above 2^53.
json::Value int_attribute(std::string key, std::uint64_t n) {
  return typed_attribute(std::move(key), "intValue", std::to_string(n));
}
// Rounding happens here, so callers pass their raw milliseconds.
json::Value ms_attribute(std::string key, double ms) {
  return typed_attribute(std::move(key), "doubleValue", round_ms(ms));
}
json::Value text_attribute(std::string key, std::string text) {
  return typed_attribute(std::move(key), "stringValue", std::move(text));
}

// Gives "a (5)" for the name "a" and a count of 5; a null name leaves " (5)".
std::string counted(const SharedText& name, std::uint64_t count) {
  return (name ? *name : std::string()) + " (" + std::to_string(count) + ")";
}

// Ids for a root span in a new trace: two draws make up the 128-bit trace id and a third the span
// id.
SpanIds fresh_trace() {
  const std::uint64_t hi = new_id();
  const std::uint64_t lo = new_id();
  return {.trace_hi = hi, .trace_lo = lo, .span = new_id(), .parent = std::nullopt};
}

}  // namespace

// Scales to whole thousandths and back: 1.0758 becomes 1075.8, then 1076, then 1.076.
double round_ms(double value) { return std::round(value * 1000.0) / 1000.0; }

double span_ms(Instant from, Instant to) {
  // A reversed pair, such as a present stamped before its input, counts as no time, so no negative
  // duration reaches an attribute.
  if (to <= from) return 0.0;
  return std::chrono::duration<double, std::milli>(to - from).count();
}

std::uint64_t new_id() {
  IdKeys& keys = id_keys();
  // fetch_add gives each caller its own counter value, even across threads. Hashing it with the
  // process's keys spreads consecutive values over all 64 bits.
  const std::uint64_t taken = keys.counter.fetch_add(1);
  const std::uint64_t hash = siphash13(keys.k0, keys.k1, taken);
  // OTLP treats an all-zero id as invalid, so a hash of 0 is replaced by 1.
  return hash == 0 ? 1 : hash;
}

// Picks the OTLP member from the kind of the value. Whatever is neither a boolean, a string nor a
// number is written out as JSON text, so the array [1] becomes the string "[1]".
json::Value attribute_json(std::string key, json::Value value) {
  json::Value::Object typed;
  if (const bool* b = value.as_bool()) {
    typed["boolValue"] = *b;
  } else if (const std::string* s = value.as_string()) {
    typed["stringValue"] = *s;
  } else if (value.is_number()) {
    std::string written;
    value.to_json(written);
    // The written form tells the two number kinds apart: 2.0 is written with a point and stays a
    // double, while 1234 has neither point nor exponent and becomes the string "1234". NaN is
    // written as null, which has no digits at all, and is kept as a double too.
    if (written.find_first_of(".eE") != std::string::npos || written == "null") {
      typed["doubleValue"] = std::move(value);
    } else {
      typed["intValue"] = std::move(written);
    }
  } else {
    std::string written;
    value.to_json(written);
    typed["stringValue"] = std::move(written);
  }
  return json::Value::Object{{"key", std::move(key)}, {"value", std::move(typed)}};
}

json::Value span_json(const SpanIds& ids, std::string name, Instant start, Instant end, json::Value::Array attributes) {
  // An end before the start is pulled up to the start, matching the 0 that span_ms gives for the
  // same pair.
  const Instant last = end < start ? start : end;
  // Ids have a fixed width, leading zeros included: 16 hex digits for a span and 32 for a trace,
  // the high half first.
  json::Value::Object span{
      {"attributes", std::move(attributes)},
      {"endTimeUnixNano", decimal(unix_nanos(last))},
      {"kind", std::uint64_t{1}},
      {"name", std::move(name)},
      {"spanId", hex(ids.span, 16)},
      {"startTimeUnixNano", decimal(unix_nanos(start))},
      {"traceId", hex(ids.trace_hi, 16) + hex(ids.trace_lo, 16)},
  };
  // A root span gets no parentSpanId member at all, rather than an empty one.
  if (ids.parent) span["parentSpanId"] = hex(*ids.parent, 16);
  return span;
}

std::string service_name(std::optional<std::string_view> otel_service_name, std::optional<std::string_view> executable) {
  // The variable is used unchanged when it is valid UTF-8 and not blank, so " talvo " keeps its
  // spaces. Otherwise the executable's name decides.
  if (otel_service_name && base::is_valid_utf8(*otel_service_name) &&
      otel_service_name->find_first_not_of(" \t\n\v\f\r") != std::string_view::npos) {
    return std::string(*otel_service_name);
  }
  if (!executable) return "kelp-app";
  const std::filesystem::path path(*executable);
  std::string file = path.filename().string();
  // A path that ends in a slash has no file name.
  if (file.empty()) return "kelp-app";
  const std::size_t dot = file.rfind('.');
  // Cuts only the last extension: "app.tar.gz" becomes "app.tar". A leading dot belongs to the
  // name, so ".hidden" stays whole, and ".." is excepted because its last dot would otherwise
  // count as an extension.
  if (dot != std::string::npos && dot != 0 && file != "..") file.resize(dot);
  // File names on Linux may hold any bytes, while JSON text has to be valid UTF-8.
  return base::lossy_utf8(file);
}

json::Value resource_json() {
  const char* otel = std::getenv("OTEL_SERVICE_NAME");
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // service_name gets a view of this string, so it needs a variable that outlives the call. When
  // the link can't be read, the error code prevents an exception and the name is passed as absent.
  const std::string exe_text = ec ? std::string() : exe.string();
  const std::string name = service_name(otel ? std::optional<std::string_view>(otel) : std::nullopt,
                                        ec ? std::nullopt : std::optional<std::string_view>(exe_text));
  return json::Value::Object{{"attributes", json::Value::Array{
                                                attribute_json("service.name", name),
                                                int_attribute("process.pid", static_cast<std::uint64_t>(::getpid())),
                                                attribute_json("kelp.version", "0.0.1"),
                                            }}};
}

// Appends to the caller's attributes. Both counts are written even when they are 0; the hot
// entries and the stack appear only when there are some.
void samples(const SampleSummary& summary, json::Value::Array& a) {
  a.push_back(int_attribute("kelp.samples", summary.samples));
  a.push_back(int_attribute("kelp.samples_waiting", summary.samples_waiting));
  // Takes the first three entries in the order the summary holds them, so ranking is the summary's
  // business. Seven hits out of 20 samples read "layout (7/20)".
  for (std::size_t i = 0; i < summary.hot.size() && i < 3; ++i) {
    const auto& [name, count] = summary.hot[i];
    a.push_back(attribute_json("kelp.hot." + std::to_string(i), (name ? *name : std::string()) + " (" +
                                                                    std::to_string(count) + "/" +
                                                                    std::to_string(summary.samples) + ")"));
  }
  if (!summary.stack.empty()) {
    std::string stack;
    for (std::size_t i = 0; i < summary.stack.size(); ++i) {
      if (i > 0) stack += '\n';
      // A null frame still takes up its line, so the frames after it keep their positions.
      if (summary.stack[i]) stack += *summary.stack[i];
    }
    a.push_back(attribute_json("kelp.stack", std::move(stack)));
  }
}

// The parent comes first, followed by its stages in time order. Where the instants increase, the
// stages lie end to end and together cover the parent from input to present.
std::vector<json::Value> interaction_span(const InteractionRecord& r) {
  const SpanIds parent = fresh_trace();
  json::Value::Array a;
  const std::string route = r.route ? *r.route : std::string();
  const std::string control = r.control ? *r.control : std::string();
  a.push_back(text_attribute("kelp.route", route));
  a.push_back(text_attribute("kelp.control", control));
  a.push_back(text_attribute("kelp.action", std::string(r.action)));
  a.push_back(attribute_json("kelp.signature", route + " " + control + " " + std::string(r.action)));
  a.push_back(ms_attribute("kelp.input_to_present_ms", span_ms(r.input, r.present)));
  // Leaves out the waits at both ends. With handling from 2 to 5 ms after the input and the
  // present at 16 ms, the work is 3 ms and the input-to-present time 16 ms.
  a.push_back(ms_attribute("kelp.work_ms", span_ms(r.handle_start, r.encode_end)));
  a.push_back(int_attribute("kelp.nodes", r.nodes));
  a.push_back(int_attribute("kelp.reused_nodes", r.reused_nodes));
  a.push_back(int_attribute("kelp.commits", r.commits));
  a.push_back(int_attribute("kelp.shaped", r.shaped));
  if (r.commit_why != 0) a.push_back(attribute_json("kelp.commit_why", commit_reason_names(r.commit_why, ",")));
  for (std::size_t i = 0; i < r.rebuilt.size() && i < 3; ++i) {
    a.push_back(attribute_json("kelp.rebuilt." + std::to_string(i), counted(r.rebuilt[i].first, r.rebuilt[i].second)));
  }
  a.push_back(text_attribute("kelp.cause", std::string(cause_name(r.cause))));
  // Missing when it wasn't measured, so a reader can tell that from a measured 0.
  if (r.cpu_ms) a.push_back(ms_attribute("kelp.cpu_ms", *r.cpu_ms));
  if (r.samples) samples(*r.samples, a);

  std::vector<json::Value> spans;
  // The attributes are moved away here, so additions to the parent have to come before this line.
  spans.push_back(span_json(parent, "ui.interaction", r.input, r.present, std::move(a)));
  auto child = [&](const char* name, Instant start, Instant end, json::Value::Array attributes) {
    // A stage that took no time, or whose instants are reversed, gets no span.
    if (end <= start) return;
    // Each child has its own span id but takes over the parent's trace and names the parent's
    // span, which is what ties the stages together.
    const SpanIds ids{.trace_hi = parent.trace_hi, .trace_lo = parent.trace_lo, .span = new_id(), .parent = parent.span};
    spans.push_back(span_json(ids, name, start, end, std::move(attributes)));
  };
  child("queue_wait", r.input, r.handle_start, {});
  // child would drop an empty update anyway; testing first saves building its attributes.
  if (r.update_end > r.handle_start) {
    json::Value::Array update{ms_attribute("kelp.handler_ms", r.handler_ms)};
    const std::array<std::pair<const char*, double>, 6> phases{{{"kelp.view_ms", r.view_ms},
                                                               {"kelp.commit_ms", r.commit_ms},
                                                               {"kelp.layout_ms", r.layout_ms},
                                                               {"kelp.text_ms", r.text_ms},
                                                               {"kelp.paint_ms", r.paint_ms},
                                                               {"kelp.apply_ms", r.apply_ms}}};
    for (const auto& [key, value] : phases) {
      // A phase that didn't run is left out, whereas the handler's time above is written even when
      // it is 0.
      if (value > 0.0) update.push_back(ms_attribute(key, value));
    }
    child("update", r.handle_start, r.update_end, std::move(update));
  }
  child("encode", r.update_end, r.encode_end, {});
  child("present_wait", r.encode_end, r.present, {});
  return spans;
}

// A single root span without children. Unlike an interaction's, a frame's sample summary is not
// optional, so kelp.samples is present even at 0.
json::Value frame_span(const FrameRecord& r) {
  const std::uint64_t hi = new_id();
  const std::uint64_t lo = new_id();
  json::Value::Array a{ms_attribute("kelp.work_ms", span_ms(r.start, r.end)),
                       int_attribute("kelp.nodes", r.nodes),
                       text_attribute("kelp.cause", std::string(cause_name(r.cause)))};
  if (r.commit_why != 0) a.push_back(attribute_json("kelp.commit_why", commit_reason_names(r.commit_why, ",")));
  samples(r.samples, a);
  const SpanIds ids{.trace_hi = hi, .trace_lo = lo, .span = new_id(), .parent = std::nullopt};
  return span_json(ids, "ui.frame", r.start, r.end, std::move(a));
}

// The span covers the whole window the entry was counted over, not one interaction, and stands in
// a trace of its own.
json::Value rollup_span(const RollupEntry& e, Instant window_start, Instant window_end) {
  const SpanIds ids = fresh_trace();
  json::Value::Array a{attribute_json("kelp.route", e.route),
                       attribute_json("kelp.control", e.control),
                       attribute_json("kelp.action", e.action),
                       int_attribute("kelp.count", e.count),
                       int_attribute("kelp.slow", e.slow),
                       int_attribute("kelp.scheduler_wait", e.scheduler_wait),
                       ms_attribute("kelp.p50_ms", e.p50_ms),
                       ms_attribute("kelp.p98_ms", e.p98_ms),
                       ms_attribute("kelp.max_ms", e.max_ms)};
  return span_json(ids, "ui.rollup", window_start, window_end, std::move(a));
}

// Takes the spans by value and moves them element by element into the array, which avoids copying
// each tree. The resource is only read, so one value can serve batch after batch.
std::string request_json(const json::Value& resource, std::vector<json::Value> spans) {
  const json::Value scope_spans = json::Value::Object{
      {"scope", json::Value::Object{{"name", "kelp.interaction"}}},
      {"spans", json::Value::Array(std::make_move_iterator(spans.begin()), std::make_move_iterator(spans.end()))}};
  const json::Value body = json::Value::Object{
      {"resourceSpans",
       json::Value::Array{json::Value::Object{{"resource", resource}, {"scopeSpans", json::Value::Array{scope_spans}}}}}};
  std::string out;
  body.to_json(out);
  return out;
}

}  // namespace exporter
}  // namespace kelp::tooling::interaction
