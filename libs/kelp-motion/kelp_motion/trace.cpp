/*
 * Gathers scalar channels and scene motion records between trace lines and writes the channels as
 * JSON fragments. Channels are sampled, owned and cleared by name; write_json compares them with
 * the state it last saw and appends just the differences. A channel's id is its position in
 * channels_ plus one, and entries are never removed, so an id stays valid for the whole run. Scene
 * records go another way: frame_samples adds to scene_ until take_scene_record empties it.
 */
#include "kelp_motion/trace.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/fatal.h"

namespace kelp_motion::trace {
namespace {

template <class F>
std::string format(F v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // The smallest doubles need about 330 characters in fixed notation, so 512 leaves room.
  char buf[512];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc()) return "NaN";
  return std::string(buf, end);
}

double round_to(double v, double scale) { return std::round(v * scale) / scale; }

// Appends every part in order (one call instead of chains of temporaries).
template <class... Parts>
void cat(std::string& out, const Parts&... parts) {
  (out.append(std::string_view(parts)), ...);
}

}  // namespace

std::string number(double v) { return format(v); }
std::string number(float v) { return format(v); }

std::string json_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (char ch : text) {
    // Where char is signed, UTF-8 bytes would be negative without this cast and be escaped as
    // control characters below.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
  return out;
}

Trace::Channel* Trace::find(std::string_view name) {
  auto it = channel_index_.find(std::string(name));
  return it == channel_index_.end() ? nullptr : &channels_[it->second];
}

void Trace::sample(std::string_view name, std::string_view kind, float value) {
  // A NaN or infinity leaves the channel as it was, still present with its last value.
  if (!std::isfinite(value)) return;
  if (kind != "level" && kind != "phase" && kind != "position") base::fatal("unknown trace channel kind");
  Channel* c = find(name);
  if (c == nullptr) {
    channel_index_.emplace(std::string(name), channels_.size());
    channels_.push_back(Channel{});
    // The push may move the vector's storage, so the pointer is taken after it.
    c = &channels_.back();
    c->name = std::string(name);
    c->kind = std::string(kind);
  }
  if (c->kind != kind) {
    c->kind = std::string(kind);
    c->declared = false;
  }
  c->present = true;
  // Four decimals decide what counts as a change: 0.123449 is stored as 0.1234, and a later sample
  // rounding to the same number writes nothing.
  c->value = round_to(static_cast<double>(value), 10000.0);
}

// A channel must have been sampled before it can get an owner; an unknown name is ignored. A new
// owner or unit drops the declared mark, so write_json declares the channel again.
void Trace::set_owner(std::string_view name, std::uint32_t owner, std::string_view unit) {
  Channel* c = find(name);
  if (c == nullptr) return;
  if (c->unit && *c->unit == unit && c->owner == owner) return;
  c->owner = owner;
  c->unit = std::string(unit);
  c->declared = false;
}

void Trace::clear(std::string_view name) {
  // The entry keeps its id and declaration, so a later sample can revive it without a new "cm"
  // record.
  if (Channel* c = find(name)) c->present = false;
}

void Trace::write_json(std::string& line) {
  std::string cm, cv, cg;
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    Channel& c = channels_[i];
    const std::string id = std::to_string(i + 1);
    if (c.present && !c.declared) {
      if (!cm.empty()) cm.push_back(',');
      cat(cm, "{\"id\":", id, ",\"name\":", json_string(c.name), ",\"kind\":", json_string(c.kind));
      if (c.unit) cat(cm, ", \"owner\":", std::to_string(c.owner), ",\"unit\":", json_string(*c.unit));
      cm.push_back('}');
      c.declared = true;
    }
    // A channel that comes back is written even if its value equals prev_value, since "cg" has
    // reported it gone.
    if (c.present && (!c.prev_present || c.prev_value != c.value)) {
      if (!cv.empty()) cv.push_back(',');
      cat(cv, "[", id, ",", number(c.value), "]");
    } else if (!c.present && c.prev_present) {
      if (!cg.empty()) cg.push_back(',');
      cg += id;
    }
    c.prev_present = c.present;
    c.prev_value = c.value;
  }
  // Each group starts with a comma, so the open object must already hold a key.
  if (!cm.empty()) cat(line, ",\"cm\":[", cm, "]");
  if (!cv.empty()) cat(line, ",\"c\":[", cv, "]");
  if (!cg.empty()) cat(line, ",\"cg\":[", cg, "]");
}

void Trace::frame_samples(std::span<const ResolvedNode> nodes, std::span<const MotionEvent> events,
                          std::span<const TraceEvent> started) {
  for (const MotionEvent& e : events) {
    std::string text;
    if (e.kind == MotionEvent::Settled) {
      cat(text, "settled ", std::to_string(e.node), ":", std::to_string(e.prop));
    } else {
      cat(text, "completed #", std::to_string(e.token), e.completed == 0 ? " (replaced)" : "");
    }
    scene_.events.push_back(std::move(text));
  }
  for (const TraceEvent& s : started) {
    SceneStart start{.node = s.node, .bits = s.bits, .duration_ms = std::round(s.duration * 1000.0f)};
    for (const ResolvedNode& r : nodes)
      if (r.id == s.node) start.rect = r.rect;
    scene_.starts.push_back(start);
  }
}

SceneRecord Trace::take_scene_record() { return std::exchange(scene_, {}); }

}  // namespace kelp_motion::trace
