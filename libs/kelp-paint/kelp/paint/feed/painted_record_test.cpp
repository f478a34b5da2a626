// The per-node records written after a build (what input reads of the paint, what the
// next commit reads of it and where its flights start) are kept from build to build and
// only brought up to date: over a run of frames in which nodes come, go and move, a
// text changes and a node flies, each record holds what one written from nothing holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/id_index.h"
#include "kelp/commit/node_paint.h"
#include "kelp/paint/build/build.h"
#include "kelp/paint/build/visit_memo.h"
#include "kelp/paint/feed/effect_feed_flights.h"
#include "kelp/paint/feed/node_content.h"
#include "kelp/paint/feed/painted_input.h"
#include "kelp/text/layout.h"
#include "kelp/text/text_cx.h"

namespace kelp::paint::feed {
namespace {

// Three groups of labels under a root that clips them to the window: the first group
// shows whole, the second in part and the third not at all.
struct Window {
  text::TextCx cx{{}, "Inter", "Inter"};
  commit::FlatList nodes;
  kelp_motion::Scene scene;
  float scale = 2;
  std::vector<commit::NodeId> flying;

  Window() {
    el::Decoration clips;
    clips.clip = true;
    commit::paint_mut(add(1, std::nullopt, {0, 0, 200, 100})).decoration =
        el::Rc<el::Decoration>::make(std::move(clips));
    for (std::uint32_t g = 0; g < 3; ++g) {
      const float y = 80 * static_cast<float>(g);
      const auto group = static_cast<std::uint32_t>(nodes.size());
      add(10 * (g + 1), 0, {0, y, 200, y + 60});
      for (std::uint32_t k = 0; k < 2; ++k) {
        const float top = y + 8 + 24 * static_cast<float>(k);
        label(add(10 * (g + 1) + k + 1, group, {10, top, 150, top + 20}), "Label " + std::to_string(g * 2 + k));
      }
    }
  }
  commit::FlatNode node(commit::NodeId id, std::optional<std::uint32_t> parent, commit::Rect rect) {
    commit::FlatNode n;
    n.id = id;
    n.parent = parent;
    n.rect = rect;
    scene.insert(id, {.rect = {rect.x0, rect.y0, rect.x1 - rect.x0, rect.y1 - rect.y0}}, false, 0);
    return n;
  }
  commit::FlatNode& add(commit::NodeId id, std::optional<std::uint32_t> parent, commit::Rect rect) {
    nodes.push_back(node(id, parent, rect));
    return nodes.back();
  }
  // A node put in at `at`: the later nodes' parents move down with them.
  void insert(std::size_t at, commit::FlatNode n) {
    for (commit::FlatNode& m : nodes)
      if (m.parent && *m.parent >= at) ++*m.parent;
    nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(at), std::move(n));
  }
  // A leaf taken out.
  void erase(std::size_t at) {
    scene.remove_id(nodes[at].id);
    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(at));
    for (commit::FlatNode& m : nodes)
      if (m.parent && *m.parent > at) --*m.parent;
  }
  void move(std::size_t at, float dy) {
    commit::Rect& r = nodes[at].rect;
    r.y0 += dy;
    r.y1 += dy;
    scene.place(nodes[at].id, {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
  }
  // A new text record and layout, as a commit that changed the text makes.
  void label(commit::FlatNode& n, const std::string& s) {
    el::TextBody body(s);
    body.color = {0.1f, 0.1f, 0.2f, 1};
    n.text = el::Rc<el::TextBody>::make(std::move(body));
    text::TextStyle style;
    style.font_size = 13;
    n.text_layout = text::layout_plain(cx, s, {}, style, 0, scale, text::unbounded);
  }
  void build_into(paint::build::PaintTables& t) {
    scene.rebuild_order();
    scene.resolve();
    NodeContent content(nodes, {.device_scale = scale, .text = &cx});
    const paint::build::EffectInputs effects{.flights = flying};
    paint::build::build({.nodes = nodes,
                         .scene = &scene,
                         .scale = scale,
                         .viewport = {200, 100},
                         .content = &content,
                         .effects = &effects,
                         .text = &cx},
                        t);
  }
};

// The ids of the nodes to their positions, filled anew (and counted) when the ids change,
// as the paint feed keeps its index.
struct Index {
  commit::IdIndex ids;
  std::vector<commit::NodeId> filled_from;
  std::uint64_t fills = 0;
  void update(const commit::FlatList& nodes) {
    std::vector<commit::NodeId> now;
    for (const commit::FlatNode& n : nodes) now.push_back(n.id);
    if (now == filled_from) return;
    ids.clear();
    for (std::uint32_t i = 0; i < now.size(); ++i) ids.try_emplace(now[i], i);
    filled_from = std::move(now);
    ++fills;
  }
};

// The records as words, bit for bit.
struct Words {
  std::vector<std::uint32_t> w;
  void add(float f) { w.push_back(std::bit_cast<std::uint32_t>(f)); }
  void add(std::uint64_t v) {
    w.push_back(static_cast<std::uint32_t>(v));
    w.push_back(static_cast<std::uint32_t>(v >> 32));
  }
  void add(const draw::Vec4& v) {
    for (const float f : {v.x, v.y, v.z, v.w}) add(f);
  }
};

std::vector<std::uint32_t> words_of(const commit::apply::LastPaint& p) {
  Words out;
  out.add(std::uint64_t{p.valid});
  for (std::size_t i = 0; i < p.ids.size(); ++i) {
    const commit::Frame& r = p.rects[i];
    const commit::Rect& c = p.child_clips[i];
    out.add(p.ids[i]);
    out.add(std::uint64_t{p.visible[i]});
    for (const float f : {r.x, r.y, r.width, r.height, p.opacity[i], p.scales[i], c.x0, c.y0, c.x1, c.y1, p.clipped[i]})
      out.add(f);
  }
  return out.w;
}

std::vector<std::uint32_t> words_of(const window_state::PaintedInput& p, const commit::FlatList& nodes) {
  Words out;
  out.add(std::uint64_t{p.drawn.size()});
  for (const commit::FlatNode& n : nodes) {
    const auto at = p.index.find(n.id);
    out.add(at == p.index.end() ? ~std::uint64_t{0} : std::uint64_t{at->second});
  }
  for (std::size_t i = 0; i < p.drawn.size(); ++i) {
    const runtime::PaintEntry& d = p.drawn[i];
    const el::Rect& v = p.visual[i];
    for (const float f : {d.opacity, d.scale, v.x, v.y, v.width, v.height}) out.add(f);
    out.add(d.clip);
    out.add(std::uint64_t{d.layer});
  }
  for (const window_state::HitRegion& h : p.hit_regions) out.add(h.id);
  return out.w;
}

std::vector<std::uint32_t> words_of(const commit::apply::motion::FlightState& s) {
  Words out;
  out.add(std::uint64_t{s.painted_current});
  for (std::size_t i = 0; i < s.painted_ids.size(); ++i) {
    const commit::apply::motion::PaintedNode& p = s.painted[i];
    out.add(s.painted_ids[i]);
    for (const float f : {p.origin[0], p.origin[1], p.scale, p.translation[0], p.translation[1], p.displacement[0],
                          p.displacement[1], s.painted_shift[i]})
      out.add(f);
  }
  return out.w;
}

std::size_t taken_back(const paint::build::PaintTables& t) {
  return static_cast<std::size_t>(
      std::ranges::count(t.visit_memo.fates, static_cast<std::uint8_t>(paint::build::VisitFate::taken_back)));
}

TEST(PaintedRecord, RecordsBroughtUpToDateHoldWhatRecordsWrittenAfreshHold) {
  struct Frame {
    const char* what;
    std::function<void(Window&)> change;
    int builds = 1;  // builds before the records are written: only the last is recorded
  };
  const std::vector<Frame> frames{
      {"steady", [](Window&) {}},
      {"a text changed", [](Window& v) { v.label(v.nodes[2], "Changed label"); }},
      {"a label moved into view", [](Window& v) { v.move(6, -30); }},
      {"a group moved", [](Window& v) { v.move(1, 12); }},
      {"a node added",
       [](Window& v) {
         v.insert(3, v.node(99, 1, {10, 40, 150, 56}));
       }},
      {"a node removed", [](Window& v) { v.erase(2); }},
      // The new node's visit is made in the first build and taken back in the second.
      {"a node replaced, two builds, the last recorded",
       [](Window& v) {
         const commit::FlatNode old = v.nodes[3];
         v.erase(3);
         v.insert(3, v.node(77, old.parent, old.rect));
         v.label(v.nodes[3], "Replaced");
       },
       2},
      {"a node in flight", [](Window& v) { v.flying = {v.nodes[5].id}; }},
      {"the flight landed", [](Window& v) { v.flying.clear(); }},
      {"device scale", [](Window& v) { v.scale = 1.5f; }},
  };
  Window v;
  paint::build::PaintTables tables;
  commit::apply::LastPaint last;
  window_state::PaintedInput input;
  commit::apply::motion::FlightState flights;
  FlightFeed flight_feed;
  flight_feed.read(&flights);
  SinceBuild recorded, published;
  Index index;
  // Each change is followed by two steady frames: a build after a change of a frame
  // value keeps its visits, and the one after it takes them back.
  for (const Frame& f : frames) {
    for (const int after : {0, 1, 2}) {
      if (after == 0) f.change(v);
      for (int b = 0; b < (after == 0 ? f.builds : 1); ++b) v.build_into(tables);
      if (after == 2 && v.flying.empty()) {
        ASSERT_GT(taken_back(tables), v.nodes.size() / 2) << f.what;
      }
      index.update(v.nodes);
      record_last_paint(tables, v.nodes, v.scale, last, &recorded);
      publish_input(tables, v.nodes, index.ids, input, &published, index.fills);
      flight_feed.record(tables, v.nodes);

      commit::apply::LastPaint want_last;
      record_last_paint(tables, v.nodes, v.scale, want_last);
      window_state::PaintedInput want_input;
      publish_input(tables, v.nodes, index.ids, want_input);
      commit::apply::motion::FlightState want_flights;
      FlightFeed fresh;
      fresh.read(&want_flights);
      fresh.record(tables, v.nodes);
      const char* when = after == 0 ? "the frame of" : "a steady frame after";
      EXPECT_EQ(words_of(last), words_of(want_last)) << when << ": " << f.what;
      EXPECT_EQ(words_of(input, v.nodes), words_of(want_input, v.nodes)) << when << ": " << f.what;
      EXPECT_EQ(words_of(flights), words_of(want_flights)) << when << ": " << f.what;
    }
  }
  // The run covered visible and unseen nodes alike.
  EXPECT_NE(std::ranges::count(last.visible, 1), 0);
  EXPECT_NE(std::ranges::count(last.visible, 0), 0);
}

}  // namespace
}  // namespace kelp::paint::feed
