/*
 * Turns a range of a field's text into HTML. The range is first cut into clipped lines with their
 * block kinds, then runs of lines go to a writer for paragraphs, quotes, code or lists. Each
 * writer moves the shared line index to the last line it consumed, and the loop in export_range
 * steps past it. Inline content goes through write_text, which places the pills and leaves the
 * stretches between and inside them to write_marks. The mark lookup needs marks sorted by start
 * and a state that stays unchanged while the index is in use.
 */
#include "kelp/fields/html_export.h"

#include <algorithm>
#include <vector>

namespace kelp::edit::html {
namespace {

using el::BlockKind;
using el::Mark;
using el::MarkKind;

struct ExportLine {
  std::size_t start = 0, end = 0;  // the clipped range
  BlockKind kind = BlockKind::Paragraph;
  std::uint8_t level = 0;
  bool soft = false;
};

// The marks that may overlap a range, found without a walk of the whole list:
// marks are sorted by start, and the running largest end tells where the
// marks that end after a point begin.
struct MarkIndex {
  const el::EditState& s;
  // Entry i is the largest end among marks 0 to i, so the list never decreases and can be searched
  // by halving even though the ends themselves are unordered.
  std::vector<std::uint32_t> max_end;

  explicit MarkIndex(const el::EditState& state) : s(state) {
    max_end.reserve(s.marks.size());
    std::uint32_t m = 0;
    for (const Mark& mark : s.marks) max_end.push_back(m = std::max(m, mark.range.end));
  }
  // [lo, hi): every mark with end > a and start < b lies in it.
  std::pair<std::size_t, std::size_t> around(std::size_t a, std::size_t b) const {
    // With marks [0, 10), [2, 4) and [12, 15) the running ends are 10, 10, 15, and around(5, 12)
    // gives [0, 2). The second mark lies in that result although it ends before 5, so callers
    // still test each mark.
    const auto lo = static_cast<std::size_t>(
        std::upper_bound(max_end.begin(), max_end.end(), a, [](std::size_t v, std::uint32_t e) { return v < e; }) -
        max_end.begin());
    const auto hi = static_cast<std::size_t>(
        std::lower_bound(s.marks.begin() + static_cast<std::ptrdiff_t>(lo), s.marks.end(), b,
                         [](const Mark& m, std::size_t v) { return m.range.start < v; }) -
        s.marks.begin());
    return {lo, std::max(lo, hi)};
  }
};

std::vector<ExportLine> export_lines(const el::EditState& s, std::size_t start, std::size_t end) {
  const std::size_t len = s.text.size();
  const std::size_t a = std::min(start, len);
  const std::size_t b = std::max(a, std::min(end, len));
  // Taken from the unclipped start, so a start at or past the end of the text counts as an empty
  // range too.
  const bool empty = start >= std::min(end, len);
  std::vector<ExportLine> out;
  const std::string_view t = s.text;
  std::size_t ls = 0;
  // Lines before the range are walked as well, because `line` must stay the index that block and
  // soft are asked with.
  for (std::size_t line = 0;; ++line) {
    const std::size_t nl = t.find('\n', ls);
    const bool last = nl == std::string_view::npos;
    const std::size_t le = last ? len : nl;
    if (ls > b) break;
    const std::size_t cs = std::max(a, ls), ce = std::min(le, b);
    bool takes = (le + (last ? 0 : 1)) >= a && cs <= ce;
    // An empty range takes just the line that holds the caret, including a caret right before its
    // line feed.
    if (takes && empty) takes = a >= ls && a <= le;
    else if (takes && cs == ce) takes = ls >= a && le <= b;
    if (takes) {
      const el::BlockAttr block = s.block(line);
      // A line that starts at or before the range start has no exported line to continue, so it is
      // never soft.
      out.push_back({cs, ce, block.kind, block.level, ls > a && s.soft(line)});
      if (empty) break;
    }
    if (last) break;
    ls = nl + 1;
  }
  return out;
}

// A lower rank is nested further out, which puts a link around all other formatting of the same
// segment.
int nesting_rank(MarkKind k) {
  switch (k) {
    case MarkKind::Link: return 0;
    case MarkKind::Bold: return 1;
    case MarkKind::Italic: return 2;
    case MarkKind::Underline: return 3;
    case MarkKind::Strike: return 4;
    default: return 5;
  }
}

void open_tag(const Mark& m, std::string& out) {
  switch (m.kind) {
    case MarkKind::Link:
      out += "<a href=\"";
      escape(m.value.value_or(std::string()), out);
      out += "\">";
      break;
    case MarkKind::Bold: out += "<strong>"; break;
    case MarkKind::Italic: out += "<em>"; break;
    case MarkKind::Underline: out += "<u>"; break;
    case MarkKind::Strike: out += "<s>"; break;
    default: out += "<code>"; break;
  }
}

void close_tag(const Mark& m, std::string& out) {
  switch (m.kind) {
    case MarkKind::Link: out += "</a>"; break;
    case MarkKind::Bold: out += "</strong>"; break;
    case MarkKind::Italic: out += "</em>"; break;
    case MarkKind::Underline: out += "</u>"; break;
    case MarkKind::Strike: out += "</s>"; break;
    default: out += "</code>"; break;
  }
}

// Every non-pill mark over [a, b) as nested tags, each segment between two
// mark edges opening and closing its own set.
void write_marks(const MarkIndex& x, std::size_t a, std::size_t b, std::string& out) {
  if (a >= b) return;
  const el::EditState& s = x.s;
  const std::string_view t = s.text;
  std::vector<const Mark*> over;
  const auto [lo, hi] = x.around(a, b);
  for (std::size_t i = lo; i < hi; ++i) {
    const Mark& m = s.marks[i];
    if (m.kind != MarkKind::Pill && m.range.start < b && m.range.end > a) over.push_back(&m);
  }
  if (over.empty()) {
    escape(t.substr(a, b - a), out);
    return;
  }
  // Marks may overlap without nesting, which tags cannot express, so the text is cut at each mark
  // edge. With bold over "abc" and italic over "bcd" in "abcd", the cuts 0, 1, 3, 4 give a bold
  // "a", a bold and italic "bc" and an italic "d".
  std::vector<std::size_t> points{a, b};
  for (const Mark* m : over) {
    points.push_back(std::clamp<std::size_t>(m->range.start, a, b));
    points.push_back(std::clamp<std::size_t>(m->range.end, a, b));
  }
  std::sort(points.begin(), points.end());
  // Without this, marks that share an edge would produce empty segments with tags around nothing.
  points.erase(std::unique(points.begin(), points.end()), points.end());
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const std::size_t p = points[i], q = points[i + 1];
    std::vector<const Mark*> active;
    for (const Mark* m : over) {
      if (m->range.start <= p && p < m->range.end) active.push_back(m);
    }
    std::stable_sort(active.begin(), active.end(),
                     [](const Mark* x, const Mark* y) { return nesting_rank(x->kind) < nesting_rank(y->kind); });
    for (const Mark* m : active) open_tag(*m, out);
    escape(t.substr(p, q - p), out);
    // Closing in reverse order keeps the tags properly nested.
    for (auto it = active.rbegin(); it != active.rend(); ++it) close_tag(**it, out);
  }
}

// One line's inline HTML: pills wholly inside as spans, the rest as marks.
void write_text(const MarkIndex& x, std::size_t a, std::size_t b, std::string& out) {
  // Everything before `d` has been written. A pill that starts before it overlaps one already
  // placed and is skipped, or its text would come out twice.
  std::size_t d = a;
  const auto [lo, hi] = x.around(a, b);
  for (std::size_t i = lo; i < hi; ++i) {
    const Mark& m = x.s.marks[i];
    // A pill that the range cuts gets no span; the part of its text inside the range is written
    // like any other text.
    if (m.kind != MarkKind::Pill || m.range.start < a || m.range.end > b || m.range.start < d) continue;
    write_marks(x, d, m.range.start, out);
    out += "<span data-pill=\"";
    escape(m.value.value_or(std::string()), out);
    out += "\">";
    write_marks(x, m.range.start, m.range.end, out);
    out += "</span>";
    d = m.range.end;
  }
  write_marks(x, d, b, out);
}

void write_run(const MarkIndex& s, const std::vector<ExportLine>& lines, std::size_t& i, const char* open,
               const char* close, std::string& out) {
  const BlockKind kind = lines[i].kind;
  out += open;
  write_text(s, lines[i].start, lines[i].end, out);
  // Soft lines of the same kind join the open block after a break; any other line ends it and
  // starts its own block.
  while (i + 1 < lines.size() && lines[i + 1].soft && lines[i + 1].kind == kind) {
    ++i;
    out += "<br>";
    write_text(s, lines[i].start, lines[i].end, out);
  }
  out += close;
}

void write_code(const el::EditState& s, const std::vector<ExportLine>& lines, std::size_t& i, std::string& out) {
  const std::string_view t = s.text;
  out += "<pre><code>";
  escape(t.substr(lines[i].start, lines[i].end - lines[i].start), out);
  // Adjacent code lines share one block whether soft or not, and are joined by a line feed. Marks
  // are not written in code.
  while (i + 1 < lines.size() && lines[i + 1].kind == BlockKind::Code) {
    ++i;
    out += '\n';
    escape(t.substr(lines[i].start, lines[i].end - lines[i].start), out);
  }
  out += "</code></pre>";
}

bool is_list_line(const ExportLine& l) { return l.kind == BlockKind::Bullet || l.kind == BlockKind::Numbered; }

void close_list(int type, std::string& out) { out += type == 1 ? "</ol>" : "</ul>"; }

void write_lists(const MarkIndex& s, const std::vector<ExportLine>& lines, std::size_t& i, std::string& out) {
  // The open lists from outermost to innermost, 1 for numbered and 0 for bullet. When an item is
  // written the depth is its level plus one.
  std::vector<int> stack;
  for (;;) {
    const ExportLine& line = lines[i];
    const std::size_t level = line.level;
    const int own = line.kind == BlockKind::Numbered ? 1 : 0;
    while (stack.size() > level + 1) {
      close_list(stack.back(), out);
      stack.pop_back();
    }
    // An item of the other type at the same level cannot join the open list, so that list is
    // closed and the loop below opens a new one.
    if (stack.size() == level + 1 && stack.back() != own) {
      close_list(stack.back(), out);
      stack.pop_back();
    }
    while (stack.size() <= level) {
      // Skipped levels are filled with the enclosing list's type, and only the item's own level
      // takes its type. A bullet at level 2 after a numbered item at level 0 opens a numbered
      // list, then a bullet list.
      const int type = stack.size() == level || stack.empty() ? own : stack.back();
      out += type == 1 ? "<ol>" : "<ul>";
      stack.push_back(type);
    }
    out += "<li>";
    write_text(s, line.start, line.end, out);
    // `line` still refers to the item's first line while `i` advances, so each continuation is
    // compared with that one.
    while (i + 1 < lines.size() && lines[i + 1].soft && lines[i + 1].kind == line.kind &&
           lines[i + 1].level == line.level) {
      ++i;
      out += "<br>";
      write_text(s, lines[i].start, lines[i].end, out);
    }
    out += "</li>";
    if (i + 1 < lines.size() && is_list_line(lines[i + 1])) {
      ++i;
      continue;
    }
    // The run of list lines is over: the remaining lists close from the innermost out, and `i`
    // stays on the last line written.
    while (!stack.empty()) {
      close_list(stack.back(), out);
      stack.pop_back();
    }
    return;
  }
}

}  // namespace

// The double quote is escaped as well because this also writes attribute values, which are
// enclosed in double quotes.
void escape(std::string_view text, std::string& out) {
  for (const char c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
}

std::string export_range(const el::EditState& s, std::size_t start, std::size_t end) {
  std::string out;
  const bool all_paragraphs = std::all_of(s.line_kinds.begin(), s.line_kinds.end(),
                                          [](std::uint16_t e) { return el::block_attr(e).kind == BlockKind::Paragraph; });
  // An empty range gives no output if the field has only paragraphs. With another block kind
  // anywhere in it, the line at the caret is exported even without text, so a caret in a bullet
  // line gives a list with one empty item.
  if (start >= std::min(end, s.text.size()) && all_paragraphs) return out;
  const std::vector<ExportLine> lines = export_lines(s, start, end);
  const MarkIndex index(s);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    switch (lines[i].kind) {
      case BlockKind::Paragraph: write_run(index, lines, i, "<p>", "</p>", out); break;
      case BlockKind::Quote: write_run(index, lines, i, "<blockquote>", "</blockquote>", out); break;
      case BlockKind::Code: write_code(s, lines, i, out); break;
      case BlockKind::Bullet:
      case BlockKind::Numbered: write_lists(index, lines, i, out); break;
    }
  }
  return out;
}

}  // namespace kelp::edit::html
