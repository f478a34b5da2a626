/*
 * Derives the accessible text of a flat node from its paragraph layout. runs() turns each line
 * into a Run of byte lengths, positions and widths, run_nodes() wraps those runs as tree nodes and
 * expresses a field's selection in them through locate(), and link_nodes() does the separate job
 * of exposing links. Offsets are bytes of the displayed text, which for a hidden secret is its
 * bullets and not the stored text. Layout units are divided by the scale to give window points.
 */
#include "kelp/a11y/text.h"

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/input/view.h"
#include "kelp/runtime/runtime.h"
#include "kelp/input/links/links.h"
#include "kelp/text/para.h"

namespace kelp::a11y::text {
namespace {

using commit::FlatNode;

// Saturates, because a plain cast would wrap: 300 would turn into 44.
std::uint8_t cap(std::uint64_t n) { return static_cast<std::uint8_t>(std::min<std::uint64_t>(n, 255)); }

// Credits bytes that have no character of their own to the character before them. For "ab" and a
// line break, the lengths {1, 1} become {1, 2}. Does nothing while the run is empty.
void grow_last(Run& run, std::uint32_t bytes) {
  if (!run.character_lengths.empty()) run.character_lengths.back() = cap(run.character_lengths.back() + bytes);
}

// The text the runs read: a field's display text (bullets for hidden secret
// text), else the text body's.
std::string text_of(const FlatNode& n) {
  if (n.edit) return n.edit->state.display_text().text;
  return n.text ? n.text->text : std::string();
}

// Fields qualify unless they are secure and revealed; other text must be selectable and not
// secure.
bool gets_runs(const FlatNode& n) {
  if (!n.text && !n.edit) return false;
  // A revealed secret shows its real text: it stays out of the tree.
  if (n.edit) return !n.edit->state.secure || n.edit->state.hidden();
  return n.text->selectable != 0 && !n.text->secure;
}

// Walks the line's clusters in run order. `pen` is the left edge of the next character in layout
// units, and `current` is the first byte not yet counted.
Run line_run(const ::kelp::text::ParaLayout& layout, const ::kelp::text::Line& line, float scale, float ox, float oy) {
  Run run{.start = line.text_start, .end = line.text_end};
  const float line_x = line.indent + line.offset;
  float pen = line_x;
  std::uint32_t current = line.text_start;
  for (const ::kelp::text::GlyphRun& g : line.runs) {
    for (std::uint32_t k = g.cluster_start; k < g.cluster_end && k < layout.cluster_count(); ++k) {
      const ::kelp::text::Cluster& c = layout.cluster(k);
      // Skips clusters that are empty, begin in bytes already counted, or reach past the line, so
      // no byte is counted twice.
      if (c.start < current || c.end > line.text_end || c.start >= c.end) continue;
      if (c.start > current) grow_last(run, c.start - current);
      const std::size_t count = run.character_lengths.size();
      // The first character is left out, and so are indices above 255, which the 8-bit entries
      // cannot hold.
      if (c.break_before && count >= 1 && count <= 255) run.word_starts.push_back(static_cast<std::uint8_t>(count));
      // Justification space belongs to the character before the gap, so the next position still
      // equals this position plus this width.
      const float advance = c.advance + (line.justify_gap(k, c.flags) ? line.justify_extra : 0.0f);
      run.character_lengths.push_back(cap(c.end - c.start));
      run.character_positions.push_back((pen - line_x) / scale);
      run.character_widths.push_back(advance / scale);
      pen += advance;
      current = c.end;
    }
  }
  // Bytes left after the last cluster, such as a line break, join the last character. A line with
  // bytes but no characters gets one of zero width, so a caret there still has a character to
  // refer to.
  if (current < line.text_end) {
    if (run.character_lengths.empty()) {
      run.character_lengths.push_back(cap(line.text_end - current));
      run.character_positions.push_back(0);
      run.character_widths.push_back(0);
    } else {
      grow_last(run, line.text_end - current);
    }
  }
  std::erase_if(run.word_starts, [&](std::uint8_t w) { return w >= run.character_lengths.size(); });
  run.x = line_x / scale + ox;
  run.y = line.top / scale + oy;
  run.width = (pen - line_x) / scale;
  run.height = (line.bottom - line.top) / scale;
  return run;
}

// True at the end of the string and at bytes that are not UTF-8 continuation bytes (10xxxxxx). In
// a string of one two-byte character, 0 and 2 are boundaries and 1 is not; offsets past the end
// are not either.
bool on_boundary(const std::string& s, std::uint32_t at) {
  return at == s.size() || (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80);
}

// A display offset of the field's text: hidden secret text shows one bullet
// (three bytes) per character.
std::uint32_t display_offset(const el::EditState& s, std::uint32_t offset) {
  // Counts the characters that begin before the offset. In a hidden "hunter2", offset 3 becomes 9,
  // the start of the fourth bullet.
  if (!s.hidden()) return offset;
  std::uint32_t chars = 0;
  for (std::uint32_t i = 0; i < offset && i < s.text.size(); ++i) {
    if ((static_cast<unsigned char>(s.text[i]) & 0xC0) != 0x80) ++chars;
  }
  return chars * 3;
}

// Anchor and caret are located separately and keep their roles, so a backward selection stays
// backward.
std::optional<node::TextSelection> selection(const el::EditState& s, const std::vector<Run>& runs, std::uint64_t id) {
  // No selection is reported while a composition is in progress.
  if (s.composition) return std::nullopt;
  const auto anchor = locate(runs, display_offset(s, s.anchor));
  const auto focus = locate(runs, display_offset(s, s.caret));
  if (!anchor || !focus) return std::nullopt;
  // The + 1 must match the numbering in run_nodes(), or the selection would name the wrong run.
  return node::TextSelection{.anchor = {.node = tree::run_id(id, anchor->run + 1), .character = anchor->character},
                             .focus = {.node = tree::run_id(id, focus->run + 1), .character = focus->character}};
}

// A link is named by its title, else by the words it covers.
std::string link_name(const el::TextBody& body, const el::TextLink& link) {
  if (link.details->title) return *link.details->title;
  const std::string& t = body.text;
  // Guards substr(): a start past the end would throw, a reversed range would underflow the
  // length, and an offset inside a character would give broken UTF-8.
  const bool whole = link.range.start <= link.range.end && on_boundary(t, link.range.start) &&
                     on_boundary(t, link.range.end);
  return whole ? t.substr(link.range.start, link.range.end - link.range.start) : std::string();
}

node::Node link_node(const el::TextBody& body, std::size_t k, const commit::Rect& r) {
  const el::TextLink& link = body.links[k];
  node::Node out{.role = node::Role::link, .key = link.target, .name = link_name(body, link)};
  // A target without "://", such as "settings", is carried only as the key.
  if (link.target.str().find("://") != std::string::npos) out.url = link.target.str();
  out.bounds = node::Bounds{
      .x0 = node::snap(r.x0), .y0 = node::snap(r.y0), .x1 = node::snap(r.x1), .y1 = node::snap(r.y1)};
  return out;
}

}  // namespace

// Secure text exposes no links, since their names could quote it.
std::vector<tree::Emitted> link_nodes(const runtime::Runtime& rt, std::uint32_t index, std::uint64_t id) {
  const FlatNode& n = rt.nodes[index];
  if (!n.text || n.text->links.empty() || n.text->secure) return {};
  const std::vector<input::links::LinkRect> rects = input::links::link_rects(input::hit_view(rt), index, n.rect);
  // Disabling the element does not take its links' actions away.
  const bool reachable = node::reachable(rt, index);
  const bool activated = static_cast<bool>(n.text->on_link);
  const bool has_menu = static_cast<bool>(n.text->on_link_secondary);
  const bool focus = node::can_focus(rt, index);
  std::vector<tree::Emitted> out;
  for (std::size_t k = 0; k < n.text->links.size(); ++k) {
    const std::optional<commit::Rect> r = input::links::span_bounds(rects, k);
    // A link without on-screen bounds is skipped. Ids come from k, the link's place in the text,
    // so a skipped link does not renumber those after it.
    if (!r) continue;
    node::Node link = link_node(*n.text, k, *r);
    if (reachable && activated) link.add(node::Action::click);
    if (reachable && focus) link.add(node::Action::focus);
    if (reachable && has_menu) link.add(node::Action::show_context_menu);
    out.push_back({.id = tree::link_id(id, k), .node = std::move(link), .fingerprint = 0});
  }
  return out;
}

// An absent result means the text cannot be described at all; an empty vector means that no lines
// were taken.
std::optional<std::vector<Run>> runs(const runtime::Runtime& rt, std::uint32_t index) {
  const FlatNode& n = rt.nodes[index];
  const ::kelp::text::ParaLayout* layout = n.text_layout.get();
  if (layout == nullptr) return std::nullopt;
  const std::string text = text_of(n);
  if (text.size() > kTextLimit) return std::nullopt;
  // A scale that is not positive falls back to 1, which keeps the divisions in line_run() valid.
  const float scale = rt.scale > 0 ? rt.scale : 1.0f;
  const float ox = n.rect.x0 + n.insets.left, oy = n.rect.y0 + n.insets.top;
  std::vector<Run> out;
  for (std::size_t i = 0; i < layout->line_count(); ++i) {
    const ::kelp::text::Line& line = layout->line(i);
    // Stops at the first line that reaches beyond the text, so the runs refer only to bytes that
    // exist.
    if (line.text_end > text.size()) break;
    out.push_back(line_run(*layout, line, scale, ox, oy));
  }
  return out;
}

// An offset equal to a run's end belongs to the next run. In the last run, an offset at or past
// the end gives the character count, the position after the last character.
std::optional<Located> locate(const std::vector<Run>& runs, std::uint32_t offset) {
  if (runs.empty()) return std::nullopt;
  std::uint32_t r = 0;
  while (r + 1 < runs.size() && runs[r].end <= offset) ++r;
  const Run& run = runs[r];
  std::uint32_t character = 0;
  std::uint32_t end = run.start;
  // Advances only past characters that end at or before the offset, so an offset inside a
  // character gives that character. With lengths {1, 2}, offset 2 is character 1.
  while (character < run.character_lengths.size() && offset >= end + run.character_lengths[character]) {
    end += run.character_lengths[character];
    ++character;
  }
  return Located{.run = r, .character = character};
}

// The early returns leave `element` untouched.
std::vector<tree::Emitted> run_nodes(const runtime::Runtime& rt, std::uint32_t index, std::uint64_t id,
                                     node::Node& element) {
  const FlatNode& n = rt.nodes[index];
  if (!gets_runs(n)) return {};
  const std::optional<std::vector<Run>> found = runs(rt, index);
  if (!found) return {};
  const std::string text = text_of(n);
  std::vector<tree::Emitted> out;
  out.reserve(found->size());
  for (std::size_t k = 0; k < found->size(); ++k) {
    const Run& run = (*found)[k];
    node::Node rn{.role = node::Role::text_run};
    // The same guard as in link_name(): a range that does not fall on character boundaries gives
    // an empty value but still yields a node.
    const bool whole = on_boundary(text, run.start) && on_boundary(text, run.end) && run.start <= run.end;
    rn.value = whole ? text.substr(run.start, run.end - run.start) : std::string();
    rn.bounds = node::Bounds{.x0 = node::snap(run.x),
                             .y0 = node::snap(run.y),
                             .x1 = node::snap(run.x + run.width),
                             .y1 = node::snap(run.y + run.height)};
    rn.character_lengths = run.character_lengths;
    rn.character_positions = run.character_positions;
    rn.character_widths = run.character_widths;
    rn.word_starts = run.word_starts;
    out.push_back({.id = tree::run_id(id, k + 1), .node = std::move(rn), .fingerprint = 0});
  }
  // Uses the same runs as the nodes above, so the run ids in the selection refer to nodes returned
  // here.
  if (n.edit) element.text_selection = selection(n.edit->state, *found, id);
  return out;
}

}  // namespace kelp::a11y::text
