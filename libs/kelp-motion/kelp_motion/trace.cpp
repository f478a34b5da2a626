#include "kelp_motion/trace.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/fatal.h"

namespace kelp_motion::trace {
namespace {

template <class F>
std::string format(F v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[512];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (ec != std::errc()) return "NaN";
  return std::string(buf, end);
}

double round_to(double v, double scale) { return std::round(v * scale) / scale; }
float round2f(float v) { return std::round(v * 100.0f) / 100.0f; }

// Appends every part in order (one call instead of chains of temporaries).
template <class... Parts>
void cat(std::string& out, const Parts&... parts) {
  (out.append(std::string_view(parts)), ...);
}

// Equal as samples: NaN equals NaN here.
bool same_sample(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

std::string number(double v) { return format(v); }
std::string number(float v) { return format(v); }

std::string json_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (char ch : text) {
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

Trace::Trace(Sink sink, double rate, float scale, std::string default_cls, std::string default_host)
    : sink_(std::move(sink)),
      rate_(rate),
      scale_(scale),
      default_cls_(std::move(default_cls)),
      default_host_(std::move(default_host)) {}

Trace::Channel* Trace::find(std::string_view name) {
  auto it = channel_index_.find(std::string(name));
  return it == channel_index_.end() ? nullptr : &channels_[it->second];
}

void Trace::sample(std::string_view name, std::string_view kind, float value) {
  if (!std::isfinite(value)) return;
  if (kind != "level" && kind != "phase" && kind != "position") base::fatal("unknown trace channel kind");
  Channel* c = find(name);
  if (c == nullptr) {
    channel_index_.emplace(std::string(name), channels_.size());
    channels_.push_back(Channel{});
    c = &channels_.back();
    c->name = std::string(name);
    c->kind = std::string(kind);
  }
  if (c->kind != kind) {
    c->kind = std::string(kind);
    c->declared = false;
  }
  c->present = true;
  c->value = round_to(static_cast<double>(value), 10000.0);
}

void Trace::set_owner(std::string_view name, std::uint32_t owner, std::string_view unit) {
  Channel* c = find(name);
  if (c == nullptr) return;
  if (c->unit && *c->unit == unit && c->owner == owner) return;
  c->owner = owner;
  c->unit = std::string(unit);
  c->declared = false;
}

void Trace::clear(std::string_view name) {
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
  if (!cm.empty()) cat(line, ",\"cm\":[", cm, "]");
  if (!cv.empty()) cat(line, ",\"c\":[", cv, "]");
  if (!cg.empty()) cat(line, ",\"cg\":[", cg, "]");
}

void Trace::set_name(NodeId id, std::optional<std::string> name) {
  if (name) {
    names_[id] = std::move(*name);
  } else {
    names_.erase(id);
  }
}

bool Trace::set_names(NodeId id, std::optional<std::pair<std::string, std::string>> names) {
  if (!names) return info_.erase(id) > 0;
  auto it = info_.find(id);
  if (it != info_.end() && it->second == *names) return false;
  info_[id] = std::move(*names);
  return true;
}

std::uint32_t Trace::number_of(NodeId id) {
  auto [it, fresh] = numbers_.try_emplace(id, static_cast<std::uint32_t>(numbers_.size()));
  return it->second;
}

void Trace::frame_samples(double t, std::span<const ResolvedNode> nodes, std::span<const NodeId> removed,
                          std::span<const MotionEvent> events, std::span<const TraceEvent> started) {
  const double now = t * 1000.0;
  std::uint64_t n = 1;
  if (started_) {
    const double frames = std::round((now - last_time_) / (1000.0 / rate_));
    if (std::isnan(frames) || frames < 1.0) {
      n = 1;
    } else if (frames >= static_cast<double>(std::numeric_limits<std::uint64_t>::max())) {
      n = std::numeric_limits<std::uint64_t>::max();
    } else {
      n = static_cast<std::uint64_t>(frames);
    }
  }
  started_ = true;
  last_time_ = now;

  line_.clear();
  cat(line_, "{\"t\":", number(round_to(now, 1000.0)), ",\"n\":", std::to_string(n), ",\"sc\":", number(scale_));

  if (!events.empty() || !notes_.empty()) {
    line_ += ",\"ev\":[";
    bool first = true;
    auto put = [&](const std::string& s) {
      if (!first) line_.push_back(',');
      first = false;
      line_.append(json_string(s));
    };
    for (const MotionEvent& e : events) {
      std::string text;
      if (e.kind == MotionEvent::Settled) {
        cat(text, "settled ", std::to_string(e.node), ":", std::to_string(e.prop));
      } else {
        cat(text, "completed #", std::to_string(e.token), e.completed == 0 ? " (replaced)" : "");
      }
      put(text);
    }
    for (const std::string& note : notes_) put(note);
    notes_.clear();
    line_.push_back(']');
  }

  std::string m, e;
  for (const ResolvedNode& r : nodes) {
    const std::uint32_t num = number_of(r.id);
    Identity ident;
    if (auto it = names_.find(r.id); it != names_.end()) ident.name = it->second;
    if (auto it = info_.find(r.id); it != info_.end()) ident.info = it->second;
    auto [it, fresh] = identities_.try_emplace(r.id, ident);
    const bool changed = fresh || !(it->second == ident);
    it->second = ident;
    if (changed) {
      if (!m.empty()) m.push_back(',');
      const std::string& cls = ident.info ? ident.info->first : default_cls_;
      const std::string& host = ident.info ? ident.info->second : default_host_;
      cat(m, "{\"id\":", std::to_string(num), ",\"cls\":", json_string(cls), ",\"nm\":",
          json_string(ident.name ? *ident.name : std::to_string(r.id)), ",\"host\":", json_string(host));
      if (r.parent) cat(m, ",\"pv\":", std::to_string(number_of(*r.parent)));
      m.push_back('}');
    }
    const float x = r.rect[0], y = r.rect[1], w = r.rect[2], h = r.rect[3];
    const bool clipped = r.mask[0] > 0.25f || r.mask[1] > 0.25f || r.mask[2] > 0.25f || r.mask[3] > 0.25f;
    float inner[4] = {std::nanf(""), 0, 0, 0};
    if (clipped) {
      inner[0] = x + r.mask[0];
      inner[1] = y + r.mask[1];
      inner[2] = std::fmax(w - r.mask[0] - r.mask[2], 0.0f);
      inner[3] = std::fmax(h - r.mask[1] - r.mask[3], 0.0f);
    }
    const std::array<float, 12> raw{x, y, w, h, r.opacity, r.radii[0], static_cast<float>(r.flags),
                                    inner[0], inner[1], inner[2], inner[3], 0.0f};
    std::array<float, 12> rounded;
    for (std::size_t i = 0; i < 12; ++i) rounded[i] = round2f(raw[i]);
    auto last = last_samples_.find(num);
    bool same = last != last_samples_.end();
    for (std::size_t i = 0; same && i < 12; ++i) same = same_sample(last->second[i], rounded[i]);
    if (same) continue;
    last_samples_[num] = rounded;
    if (!e.empty()) e.push_back(',');
    auto r2 = [](float v) { return number(round_to(static_cast<double>(v), 100.0)); };
    cat(e, "[", std::to_string(num), ",", r2(x), ",", r2(y), ",", r2(w), ",", r2(h), ",",
        number(round_to(static_cast<double>(r.opacity), 1000.0)), ",", r2(r.radii[0]), ",", std::to_string(r.flags));
    if (clipped) cat(e, ",", r2(inner[0]), ",", r2(inner[1]), ",", r2(inner[2]), ",", r2(inner[3]));
    e.push_back(']');
  }

  if (!started.empty()) {
    line_ += ",\"ai\":[";
    bool first = true;
    for (const TraceEvent& s : started) {
      const ResolvedNode* rec = nullptr;
      for (const ResolvedNode& r : nodes) {
        if (r.id == s.node) rec = &r;
      }
      std::array<float, 4> rect{};
      if (rec != nullptr) rect = rec->rect;
      if (!first) line_.push_back(',');
      first = false;
      cat(line_, "[", std::to_string(number_of(s.node)));
      for (float v : rect) cat(line_, ",", number(round_to(static_cast<double>(v), 100.0)));
      cat(line_, ",", std::to_string(s.bits), ",", number(std::round(s.duration * 1000.0f)), "]");
    }
    line_.push_back(']');
  }
  if (!m.empty()) cat(line_, ",\"m\":[", m, "]");
  if (!e.empty()) cat(line_, ",\"e\":[", e, "]");
  if (!removed.empty()) {
    line_ += ",\"g\":[";
    for (std::size_t i = 0; i < removed.size(); ++i) {
      const std::uint32_t num = number_of(removed[i]);
      last_samples_.erase(num);
      if (i > 0) line_.push_back(',');
      line_.append(std::to_string(num));
    }
    line_.push_back(']');
  }
  write_json(line_);
  line_.push_back('}');
  (void)sink_(line_);  // a failed write drops this line; tracing continues
}

}  // namespace kelp_motion::trace
