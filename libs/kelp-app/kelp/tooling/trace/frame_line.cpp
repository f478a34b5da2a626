/*
 * Writes one JSON line of a trace per frame, holding mostly what changed since the lines before.
 * write_frame takes the runtime's element snapshots and compares each with what the TraceWriter
 * remembers under that element's trace id: declaration, channels, scroll offset and state. Ids not
 * seen in the frame are then reported gone, and scene starts and layout retargets are added for
 * the elements that have ids. The lists gathered on the way become members of the line, and the
 * motion trace appends its own sections before the writer takes the text. trace_window connects a
 * runtime's scene to that motion trace.
 */
#include "kelp/tooling/trace/frame_line.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "json/value.h"
#include "kelp/commit/flat_node.h"
#include "kelp/paint/pass/anim_why.h"
#include "kelp/runtime/reads/layout_read.h"
#include "kelp/runtime/reads/tooling_elements.h"
#include "kelp/runtime/reads/trace_reads.h"
#include "kelp/runtime/runtime.h"
#include "kelp/tooling/trace/json_text.h"
#include "kelp_motion/trace.h"

// Built alone at -O2, g++ 12 follows the JSON values made here into the
// variant and tree code it inlines and reports reads of uninitialised members
// and past an initialiser list's end that cannot happen (the values are whole
// before they are moved; the sanitizer runs read them all).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif

namespace kelp::tooling::trace {
namespace {

using runtime::ElementSnapshot;
using Array = json::Value::Array;

namespace flag {
// These bits sit below the reasons, which start at bit 8, so a new flag has to stay under 256. A
// displaced empty leaf has 8 + 64 = 72.
inline constexpr std::uint32_t moving = 1, hint_c = 4, displaced = 8, loop = 32, empty_leaf = 64;
}

// An untraced element stays out even with trace_all, which only lifts the need for a key or an
// alternative name.
bool traceable(const ElementSnapshot& s, bool trace_all) {
  return !s.untraced && (trace_all || s.key || s.alt_name);
}

// Drawn away from its laid-out place by the rule paint tells drawn places apart with.
bool displaced(const ElementSnapshot& s) { return runtime::moved(s.rect, s.layout_rect); }

// What the frame as a whole says of every element.
struct FrameFacts {
  bool reduced_motion = false;
  bool video_frame = false;  // a video played: everything may have moved under it
};

// Adds bits to the element's own reasons and never clears one. hint_b takes precedence over
// hint_a. With no reasons of its own, an element with hint_a alone under reduced motion gets 0x3 |
// 0x20 = 0x23.
std::uint32_t reasons_of(const ElementSnapshot& s, const FrameFacts& frame) {
  std::uint32_t r = s.reasons;
  if (frame.video_frame) r |= 0x33;
  if (frame.reduced_motion) r |= 0x3;
  if (s.hint_b)
    r |= 0x22;
  else if (s.hint_a)
    r |= 0x20;
  return r;
}

std::uint32_t flags_of(const ElementSnapshot& s, bool is_displaced, bool empty_leaf, const FrameFacts& frame) {
  std::uint32_t f = 0;
  // hint_b marks an element as moving even when its own moving member is false.
  if (s.moving || s.hint_b) f |= flag::moving;
  if (s.hint_c) f |= flag::hint_c;
  if (is_displaced) f |= flag::displaced;
  if (s.loop_phase) f |= flag::loop;
  if (empty_leaf) f |= flag::empty_leaf;
  // A moving element with reasons 0x23 and no other flag gives 0x2300 | 1 = 0x2301.
  return f | (reasons_of(s, frame) << 8);
}

std::int64_t q32(float v, float scale) { return quantise(static_cast<double>(v * scale), 1.0); }

// This is the form in which states are compared, at the precision state_entry writes: hundredths,
// and thousandths for opacity. An x going from 10.001 to 10.004 stays at 1000 and causes no new
// entry, while a change of flags alone does.
QuantState quant_state(const ElementSnapshot& s, std::uint32_t flags, bool is_displaced) {
  QuantState q{.values = {quantise(s.rect.x, 100), quantise(s.rect.y, 100), quantise(s.rect.width, 100),
                          quantise(s.rect.height, 100), quantise(s.opacity, 1000), quantise(s.scene_scalar, 100)},
               .flags = flags};
  if (is_displaced)
    q.box = {q32(s.layout_rect.x, 100), q32(s.layout_rect.y, 100), q32(s.layout_rect.width, 100),
             q32(s.layout_rect.height, 100)};
  return q;
}

// Has eight members, or twelve when the element is displaced, so the length tells whether a layout
// rectangle follows the flags. Readers take members by index; new ones belong at the end.
json::Value state_entry(std::uint32_t id, const ElementSnapshot& s, std::uint32_t flags, bool is_displaced) {
  Array e{json::Value(static_cast<std::uint64_t>(id)), rounded(s.rect.x, 2), rounded(s.rect.y, 2),
          rounded(s.rect.width, 2), rounded(s.rect.height, 2), rounded(s.opacity, 3), rounded(s.scene_scalar, 2),
          json::Value(static_cast<std::uint64_t>(flags))};
  if (is_displaced) {
    for (const float v : {s.layout_rect.x, s.layout_rect.y, s.layout_rect.width, s.layout_rect.height})
      e.push_back(rounded(v, 2));
  }
  return json::Value(std::move(e));
}

// The two motion-trace channels of an element, renamed with it.
void sample_channels(TraceWriter& w, std::uint32_t id, const std::string& nm, const ElementSnapshot& s) {
  // A new id gets two empty names here, which never match below, so the first sight of an element
  // takes the same path as a rename.
  std::array<std::string, 2>& names = w.channel_names[id];
  // Recognises the current name without building a string. The 6 is the length of ".scale": for
  // "box" the stored name must have 9 characters and begin with "box".
  if (names[0].size() != nm.size() + 6 || names[0].compare(0, nm.size(), nm) != 0) {
    const std::array<std::string, 2> fresh{nm + ".scale", nm + ".blur"};
    // Channels under the old names are cleared before the names are replaced, as nothing else
    // remembers them.
    for (const std::string& old : names)
      if (!old.empty() && old != fresh[0] && old != fresh[1]) w.motion_trace->clear(old);
    names = fresh;
    // New channels are sampled at once, even if the values equal those last sampled under the old
    // names.
    w.motion_trace->sample(names[0], "position", s.paint_scale);
    w.motion_trace->sample(names[1], "position", s.blur);
    w.motion_trace->set_owner(names[0], id, "ratio");
    w.motion_trace->set_owner(names[1], id, "pt");
    w.channel_values[id] = {s.paint_scale, s.blur};
    return;
  }
  const std::array<float, 2> now{s.paint_scale, s.blur};
  // Unchanged values are not sampled again; the comparison is exact, without rounding.
  if (const auto last = w.channel_values.find(id); last != w.channel_values.end() && last->second == now) return;
  w.motion_trace->sample(names[0], "position", s.paint_scale);
  w.motion_trace->sample(names[1], "position", s.blur);
  w.channel_values[id] = now;
}

struct Lists {
  // Apart from seen, each list is written under the key of its own name.
  Array m, e, sc, g, ai, retarget;
  // The ids traced in this frame. vanished and retargets treat every other id as gone, so it must
  // be complete before they run.
  std::unordered_set<std::uint32_t> seen;
};

void trace_element(TraceWriter& w, const std::vector<ElementSnapshot>& list, std::size_t i,
                   const std::unordered_set<std::string>& empty_leaves, const FrameFacts& frame, Lists& out) {
  const ElementSnapshot& s = list[i];
  const std::uint32_t id = w.element_id(s.key_path);
  out.seen.insert(id);
  // The id comes from the key path and the name may come from alt_name, so a new alternative name
  // keeps the id and only declares it again.
  const std::string& nm = s.alt_name ? *s.alt_name : s.key_path;
  Declaration decl{.nm = nm,
                   .cls = s.owner_names ? s.owner_names->first : "kelp",
                   .host = s.owner_names ? s.owner_names->second : "kelp"};
  const auto known = w.decls.find(id);
  // Compares name, class and host. A change of role or parent alone does not declare the element
  // again.
  if (known == w.decls.end() || !(known->second == decl)) {
    json::Value::Object m{{"cls", json::Value(decl.cls)},
                          {"host", json::Value(decl.host)},
                          {"id", json::Value(static_cast<std::uint64_t>(id))},
                          {"nm", json::Value(decl.nm)},
                          {"role", json::Value(std::string(s.role))}};
    // An untraceable parent is left out, and no ancestor further up takes its place.
    if (s.parent && *s.parent < list.size() && traceable(list[*s.parent], w.trace_all))
      m.emplace("pv", json::Value(static_cast<std::uint64_t>(w.element_id(list[*s.parent].key_path))));
    out.m.push_back(json::Value(std::move(m)));
    w.decls[id] = std::move(decl);
  }
  sample_channels(w, id, nm, s);
  const bool is_displaced = displaced(s);
  const std::uint32_t flags = flags_of(s, is_displaced, empty_leaves.contains(s.key_path), frame);
  const std::array<std::int64_t, 2> q{quantise(s.scroll[0], 100), quantise(s.scroll[1], 100)};
  const auto scrolled = w.scrolls.find(id);
  // No stored offset means zero, so an element that never scrolled writes nothing. Scrolling down
  // to 12.5 and back writes [id, 0, 12.5] and then [id, 0, 0], after which the entry is dropped.
  const std::array<std::int64_t, 2> before = scrolled == w.scrolls.end() ? std::array<std::int64_t, 2>{} : scrolled->second;
  if (q != before) {
    out.sc.push_back(json::Value(Array{json::Value(static_cast<std::uint64_t>(id)), rounded(s.scroll[0], 2),
                                       rounded(s.scroll[1], 2)}));
    if (q == std::array<std::int64_t, 2>{})
      w.scrolls.erase(id);
    else
      w.scrolls[id] = q;
  }
  const QuantState state = quant_state(s, flags, is_displaced);
  const auto stored = w.states.find(id);
  // The first sight of an id always writes a state, which also gives vanished its record that the
  // element existed.
  if (stored == w.states.end() || !(stored->second == state)) {
    w.states[id] = state;
    out.e.push_back(state_entry(id, s, flags, is_displaced));
  }
}

// Where a vanished element was last written: a playing video leaves its image
// there for a moment.
json::Value after_image(std::uint32_t id, const QuantState& last) {
  Array a{json::Value(static_cast<std::uint64_t>(id))};
  // The stored values are hundredths of a point, so 1050 is written as 10.5. The first four are x,
  // y, width and height.
  for (std::size_t k = 0; k < 4; ++k) a.push_back(rounded(static_cast<double>(last.values[k]) / 100.0, 2));
  a.push_back(json::Value(std::uint64_t{20}));
  a.push_back(json::Value(std::uint64_t{0}));
  return json::Value(std::move(a));
}

void vanished(TraceWriter& w, const FrameFacts& frame, Lists& out) {
  // Ids are collected first because the loop below erases from w.states, which must not happen
  // while iterating over it.
  std::vector<std::uint32_t> gone;
  for (const auto& [id, state] : w.states)
    if (!out.seen.contains(id)) gone.push_back(id);
  for (const std::uint32_t id : gone) {
    // The image is made from the stored state, so this has to come before that state is erased.
    if (frame.video_frame) out.ai.push_back(after_image(id, w.states.at(id)));
    w.scrolls.erase(id);
    if (const auto names = w.channel_names.find(id); names != w.channel_names.end()) {
      for (const std::string& n : names->second) w.motion_trace->clear(n);
      w.channel_names.erase(names);
    }
    w.channel_values.erase(id);
    // The declaration is kept. An element that returns under the same id gets a new state, but is
    // declared again only if its declaration differs.
    w.states.erase(id);
    out.g.push_back(json::Value(static_cast<std::uint64_t>(id)));
  }
}

// The layout values of every traced node against the previous frame's.
void retargets(TraceWriter& w, const runtime::Runtime& rt, Lists& out) {
  for (const commit::FlatNode& n : rt.nodes) {
    // Looks the id up without creating one, so nodes that were never traced stay without.
    const auto known = w.ids.find(n.key_path);
    if (known == w.ids.end()) continue;
    const std::uint32_t id = known->second;
    const std::array<std::int64_t, 7> v{quantise(n.rect.x0, 1e4),          quantise(n.rect.y0, 1e4),
                                        quantise(n.rect.x1 - n.rect.x0, 1e4), quantise(n.rect.y1 - n.rect.y0, 1e4),
                                        quantise(n.frame.x, 1e4),           quantise(n.frame.y, 1e4),
                                        quantise(n.scale, 1e4)};
    const auto before = w.retargets.find(id);
    if (before != w.retargets.end()) {
      const std::array<std::int64_t, 7>& b = before->second;
      std::uint32_t mask = 0;
      // Bits 1, 2, 4 and 8 stand for x, y, width and height. Horizontal and vertical position each
      // count as changed if either the rectangle's corner or the frame's does.
      if (v[0] != b[0] || v[4] != b[4]) mask |= 1;
      if (v[1] != b[1] || v[5] != b[5]) mask |= 2;
      if (v[2] != b[2]) mask |= 4;
      if (v[3] != b[3]) mask |= 8;
      const bool scaled = v[6] != b[6];
      // A node that moves right and widens gets mask 5 and position 1. A change of scale sets all
      // four bits in both, whatever else changed.
      const std::uint32_t position = scaled ? 15 : (mask & 3);
      if (scaled) mask |= 15;
      if (mask != 0)
        out.retarget.push_back(json::Value(Array{json::Value(static_cast<std::uint64_t>(id)),
                                                 json::Value(static_cast<std::uint64_t>(mask)),
                                                 json::Value(static_cast<std::uint64_t>(position))}));
    }
    // Stored even without a change, so a node's first frame only sets the values that later frames
    // compare with.
    w.retargets[id] = v;
  }
  // An element that leaves the trace loses its old values, so its return is not reported as a
  // retarget.
  std::erase_if(w.retargets, [&](const auto& entry) { return !out.seen.contains(entry.first); });
}

// How far the scene's resolved window rectangles are from where the layout
// placed their nodes, in device pixels: 0 once the motion has settled.
std::pair<double, std::uint64_t> scene_error(const runtime::Runtime& rt) {
  const kelp_motion::Scene* scene = rt.motion.get();
  if (scene == nullptr) return {0.0, 0};
  double worst = 0;
  std::uint64_t edges = 0;
  for (const commit::FlatNode& n : rt.nodes) {
    // Nodes the scene does not resolve are skipped, and the edge count tells how many took part:
    // three nodes give 12.
    const std::optional<kelp_motion::ResolvedNode> r = scene->resolved(n.id);
    if (!r) continue;
    const std::array<double, 4> a{n.rect.x0, n.rect.y0, n.rect.x1, n.rect.y1};
    // The scene gives origin and size while the layout gives corners, so the size is added to
    // compare like edges. An edge 0.5 points off at scale 2 counts as 1 pixel.
    const std::array<double, 4> b{r->rect[0], r->rect[1], r->rect[0] + r->rect[2], r->rect[1] + r->rect[3]};
    for (int k = 0; k < 4; ++k) worst = std::max(worst, std::fabs(a[k] - b[k]) * rt.scale);
    edges += 4;
  }
  return {worst, edges};
}

json::Value quality(runtime::Runtime& rt, double cpu_ms, std::uint16_t reasons) {
  const auto [error_px, edges] = scene_error(rt);
  Array why;
  // The reasons are named only while the runtime animates, so a resting line has an empty list
  // whatever bits were passed in.
  if (rt.animating)
    for (std::string& name : paint::pass::anim_why_names(reasons)) why.push_back(json::Value(std::move(name)));
  const runtime::trace_reads::Retargets retargets = runtime::trace_reads::take_retargets(rt).value_or(runtime::trace_reads::Retargets{});
  return json::Value(json::Value::Object{
      {"animating", json::Value(rt.animating)},
      {"cpu_ms", finite_or_null(cpu_ms)},
      {"position_error_px", finite_or_null(error_px)},
      {"retarget_lanes", json::Value(retargets.lanes)},
      {"scene_edges", json::Value(edges)},
      {"velocity_error_pt_s", finite_or_null(retargets.velocity_error)},
      {"why", json::Value(std::move(why))},
  });
}

// The tracks the frame sampled, each element by its trace id when it has one.
Array track_values(const std::vector<kelp_motion::tracks::Listing>& tracks,
                   const std::unordered_map<std::string, std::uint32_t>& ids) {
  // Relies on the frame's elements having their ids already; a node without one is written by its
  // own name.
  Array out;
  for (const kelp_motion::tracks::Listing& t : tracks) {
    const auto id = ids.find(t.node);
    json::Value element = id == ids.end() ? json::Value(t.node) : json::Value(static_cast<std::uint64_t>(id->second));
    out.push_back(json::Value(Array{std::move(element), json::Value(std::string(t.prop)),
                                    json::Value(std::uint64_t{t.running ? 1u : 0u})}));
  }
  return out;
}

// The motions the scene started since the previous line, each on its element:
// the same seven members as an after-image, with the motion's change bits and
// its duration in milliseconds. A node without a traced element is left out.
void scene_starts(const TraceWriter& w, const runtime::Runtime& rt,
                  const std::vector<kelp_motion::trace::SceneStart>& starts, Lists& out) {
  for (const kelp_motion::trace::SceneStart& s : starts) {
    // Goes from the scene's node number to the key path and from there to the trace id. A start
    // whose node has left the tree is dropped.
    const auto node = std::ranges::find(rt.nodes, s.node, &commit::FlatNode::id);
    if (node == rt.nodes.end()) continue;
    const auto id = w.ids.find(node->key_path);
    if (id == w.ids.end()) continue;
    Array a{json::Value(static_cast<std::uint64_t>(id->second))};
    for (const float v : s.rect) a.push_back(rounded(v, 2));
    a.push_back(json::Value(static_cast<std::uint64_t>(s.bits)));
    a.push_back(json::Value(static_cast<std::uint64_t>(s.duration_ms)));
    out.ai.push_back(json::Value(std::move(a)));
  }
}

}  // namespace

void trace_window(TraceWriter& w, runtime::Runtime& rt) {
  rt.trace_attached = true;
  // The runtime must already have its motion scene here, whereas scene_error also accepts none.
  rt.motion->attach_trace(w.motion_trace);
}

std::expected<void, std::string> write_frame(TraceWriter& w, runtime::Runtime& rt, const FrameTimes& times,
                                             double t_ms, double cpu_ms) {
  const std::vector<ElementSnapshot> list = runtime::snapshot_list(rt);
  const std::unordered_set<std::string> empty_leaves = runtime::empty_leaf_paths(rt);
  const std::uint16_t reasons = runtime::trace_reads::anim_reasons(rt);
  const FrameFacts frame{.reduced_motion = rt.reduced_motion, .video_frame = runtime::trace_reads::video_frame(rt)};
  Lists lists;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (traceable(list[i], w.trace_all)) trace_element(w, list, i, empty_leaves, frame, lists);
  // Needs the seen set that the loop above has just filled.
  vanished(w, frame, lists);
  // Taken once per line and used twice: its starts go to the elements here, and its events join
  // the log further down.
  kelp_motion::trace::SceneRecord scene = w.motion_trace->take_scene_record();
  scene_starts(w, rt, scene.starts, lists);
  retargets(w, rt, lists);
  json::Value::Object line{{"t", json::Value(round_to(t_ms, 3))},
                           {"n", json::Value(std::uint64_t{1})},
                           {"quality", quality(rt, cpu_ms, reasons)}};
  // An empty list leaves its key out, so readers must take a missing key as nothing to report. The
  // items are moved out, so each list can be put only once.
  const auto put = [&](const char* key, Array& items) {
    if (!items.empty()) line.emplace(key, json::Value(std::move(items)));
  };
  put("retarget", lists.retarget);
  Array tk = track_values(runtime::trace_reads::sampled_tracks(rt), w.ids);
  put("tk", tk);
  if (rt.input.pointer.press) line.emplace("k", json::Value(std::uint64_t{1}));
  Array ev;
  for (std::string& text : rt.interaction_log.take()) ev.push_back(json::Value(std::move(text)));
  // Scene events follow the interaction log's entries in the same list.
  for (std::string& text : scene.events) ev.push_back(json::Value(std::move(text)));
  put("ev", ev);
  put("m", lists.m);
  put("e", lists.e);
  put("g", lists.g);
  put("sc", lists.sc);
  put("ai", lists.ai);
  std::string text;
  write_compact(text, json::Value(std::move(line)));
  text.pop_back();  // the closing brace comes after the appended sections
  w.motion_trace->write_json(text);
  // Written as raw text with a leading comma, which is valid because the object already holds "t",
  // "n" and "quality".
  if (times.target_ms) text += ",\"target_ms\":" + plain_number(*times.target_ms);
  // By now the writer's maps describe this frame, so if writing the line fails, the next call does
  // not repeat its changes.
  return w.write_line(std::move(text), times.present_id, times.continuous);
}

}  // namespace kelp::tooling::trace

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
