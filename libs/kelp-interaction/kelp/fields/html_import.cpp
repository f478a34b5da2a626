/*
 * Turns HTML into a rich edit state in one forward scan that builds the text, the line kinds, the
 * soft breaks and the mark pieces side by side. The scan hands text between tags to text_run and
 * tags to tag, which may go on to open_tag, close_tag or line_break. These share a stack of open
 * elements, a list of open marks and a few flags about the current line. The end of a block, or a
 * br outside pre, is first only noted, and the newline is written when later content needs it. At
 * the end run closes what is still open and assembles the state. The helpers for character
 * references, attributes and link targets follow the importer.
 */
#include "kelp/fields/html_import.h"

#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "kelp/el/wipe.h"

namespace kelp::edit {
namespace {

using el::BlockAttr;
using el::BlockKind;
using el::Mark;
using el::MarkKind;

// Limit on the depth of stack_. Past it open_tag ignores a non-void tag altogether, so it gives no
// line and no mark, while the text inside is still read.
constexpr std::size_t kMaxOpenElements = 512;

// Works on ASCII letters only and ignores the locale, so the bytes of a multi-byte character pass
// through unchanged.
char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower_ascii(c);
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower_ascii(x) == lower_ascii(y); });
}

// Decodes one UTF-8 character at `i`; its length goes to `len`. A byte that
// does not start a well-formed sequence reads as U+FFFD of length 1.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& len) {
  const auto b = static_cast<unsigned char>(s[i]);
  len = 1;
  if (b < 0x80) return b;
  // The lead byte fixes the length. C0, C1 and F5 upwards start no valid character and give 0, as
  // does a stray continuation byte.
  const std::size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0xFFFD;
  // The shift leaves just the payload bits of the lead byte: for n = 2 the mask is 0x1F, so C3 A9
  // gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
  char32_t c = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto cont = static_cast<unsigned char>(s[i + k]);
    // len is still 1 here, so the caller steps over the lead byte alone and reads the next byte
    // afresh.
    if ((cont & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (cont & 0x3F);
  }
  len = n;
  return c;
}

// Appends the character read at `i`: its own bytes, or U+FFFD for a byte
// that starts no well-formed sequence, so the text stays UTF-8.
void append_char(std::string_view run, std::size_t i, std::size_t n, char32_t c, std::string& out) {
  // The length tells a bad byte from a real U+FFFD in the input, which is three bytes long and is
  // copied as it stands.
  if (c == 0xFFFD && n == 1) out += "\xEF\xBF\xBD";
  else out.append(run.substr(i, n));
}


// Includes the no-break space, so a run holding nothing else counts as blank. Code that must keep
// that character has to test for 0xA0 before calling this.
bool unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Tab, newline and U+0085 are in this range too, so the order of tests in the callers decides what
// becomes of them: text_run asks unicode_space first, pre_text lets tab and line ends through
// first.
bool control_char(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool markup_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

std::string_view trim_unicode(std::string_view s) {
  std::size_t a = 0;
  while (a < s.size()) {
    std::size_t n = 0;
    if (!unicode_space(decode_at(s, a, n))) break;
    a += n;
  }
  std::size_t b = s.size();
  while (b > a) {
    // Walks back over continuation bytes to the lead byte, since decode_at reads forwards only.
    std::size_t k = b - 1;
    while (k > a && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
    std::size_t n = 0;
    if (!unicode_space(decode_at(s, k, n))) break;
    b = k;
  }
  return s.substr(a, b - a);
}

bool blank(std::string_view s) { return trim_unicode(s).empty(); }

bool is_block_name(std::string_view n) {
  static constexpr std::array<std::string_view, 13> names = {"p", "div", "ul", "ol", "li", "blockquote", "pre",
                                                             "h1", "h2", "h3", "h4", "h5", "h6"};
  return std::find(names.begin(), names.end(), n) != names.end();
}

bool is_heading(std::string_view n) { return n.size() == 2 && n[0] == 'h' && n[1] >= '1' && n[1] <= '6'; }

// br is not listed because tag handles it before asking.
bool is_void(std::string_view n) {
  static constexpr std::array<std::string_view, 12> names = {"hr", "col", "img", "wbr", "area", "base",
                                                             "link", "meta", "embed", "input", "track", "source"};
  return std::find(names.begin(), names.end(), n) != names.end();
}

// A mark that is on at the current point of the scan. start is the byte offset in text_ where its
// unrecorded piece begins, and it moves forward each time a piece is recorded or a line starts.
struct OpenMark {
  MarkKind kind = MarkKind::Bold;
  std::optional<std::string> value;
  std::size_t start = 0;
};

struct MarkOn {
  MarkKind kind = MarkKind::Bold;
  std::optional<std::string> value;
};

// An open element with what its end must undo: opened holds the marks it turned on itself,
// suspended the marks of outer elements that it switched off and that come back when it closes.
struct Element {
  std::string name;
  std::vector<MarkOn> opened;
  std::vector<MarkOn> suspended;
};

// A br that has been read but not written, with the text length and line count at that moment. It
// stays valid only while both are unchanged.
struct PendingBreak {
  std::size_t length = 0, lines = 0;
};

class Importer {
 public:
  explicit Importer(std::string_view html) : in_(html) {}

  el::EditState run();

 private:
  std::string_view in_;
  std::string text_;
  // Starts with one entry because an empty text already has one line; new_line adds an entry with
  // each newline it writes.
  std::vector<BlockAttr> blocks_{BlockAttr{}};
  // Indexes of the lines that begin after a soft break. Lines are only appended during the scan,
  // so the list is ascending, which the binary search in run relies on.
  std::vector<std::uint32_t> soft_;
  std::vector<Mark> pieces_;
  // Holds at most one mark of a kind: turn_on ends the old one first, and close_tag restores one
  // only if none of its kind is open.
  std::vector<OpenMark> open_;
  std::vector<Element> stack_;
  // Number of open elements by name, so that close_tag can reject an end tag without a partner
  // before it pops anything.
  std::unordered_map<std::string, std::size_t> counts_;
  // One entry for each open list, 0 for ul and 1 for ol; the last one decides between bullet and
  // number, the size gives the level.
  std::vector<int> lists_;
  std::size_t quote_ = 0, item_ = 0, pre_ = 0;
  // started_ says that something has claimed the first line. line_open_ says that the current line
  // may still take more text, line_has_text_ that it is filled. A line can be closed and still
  // empty, as after an empty list item.
  bool started_ = false, line_open_ = false, line_has_text_ = false;
  std::optional<PendingBreak> pending_break_;

  // The kind of a new line, innermost meaning first: code, then list item, then quote, so a list
  // inside a quote gives list lines. The level is capped, so five nested lists give level 3, not
  // 4.
  BlockAttr context(bool block_tag) const {
    if (block_tag && pre_ > 0) return {BlockKind::Code, 0};
    if (item_ > 0 && !lists_.empty()) {
      return {lists_.back() == 0 ? BlockKind::Bullet : BlockKind::Numbered,
              static_cast<std::uint8_t>(std::min<std::size_t>(lists_.size() - 1, 3))};
    }
    if (quote_ > 0) return {BlockKind::Quote, 0};
    return {};
  }

  // Drops empty pieces, and drops everything while a pre is open.
  void record(const OpenMark& m, std::size_t end) {
    if (pre_ > 0 || end <= m.start) return;
    pieces_.push_back({m.kind, {static_cast<std::uint32_t>(m.start), static_cast<std::uint32_t>(end)}, m.value});
  }

  void split_marks(std::size_t p) {
    for (OpenMark& m : open_) {
      if (m.start < p) record(m, p);
      m.start = p;
    }
  }

  // Open marks are cut before the newline and go on after it, so the newline byte itself belongs
  // to no piece: a bold a, br, b gives [0,1) and [2,3).
  void new_line(BlockAttr attr) {
    split_marks(text_.size());
    text_ += '\n';
    blocks_.push_back(attr);
    for (OpenMark& m : open_) m.start = text_.size();
  }

  void start_block(BlockAttr attr) {
    // An empty line that is still open is given the new kind instead of being followed by another.
    // A p directly inside a li therefore shares its line, while a second p after an empty, closed
    // one starts a new line.
    if ((!started_ || line_open_) && !line_has_text_) {
      blocks_.back() = attr;
    } else {
      new_line(attr);
      line_has_text_ = false;
    }
    started_ = line_open_ = true;
  }

  // The new line keeps the kind and level of the one it continues, and its index goes into soft_
  // unless it is a code line.
  void soft_break() {
    new_line(blocks_.back());
    if (pre_ == 0) soft_.push_back(static_cast<std::uint32_t>(blocks_.size() - 1));
  }

  // Any text or line added since the br makes it stale. In "<p>a<br></p><p>b</p>" the second p
  // raises the line count from 1 to 2, so the br before the block end leaves nothing behind.
  bool pending_still() const {
    return pending_break_ && pending_break_->length == text_.size() && pending_break_->lines == blocks_.size();
  }

  void text_run(std::string_view raw, std::size_t after);
  void pre_text(std::string_view run);
  bool tag(std::string_view content, std::size_t& i);
  void open_tag(const std::string& name, std::string_view attrs, bool is_void_tag);
  void close_tag(const std::string& name);
  void line_break();
  void end_mark(MarkKind kind, Element* into);
  void turn_on(MarkOn on, Element& el);
  void style_marks(std::string_view attrs, std::vector<MarkOn>& on, std::vector<MarkKind>& off);
};

// Records the piece up to here and switches the mark off. With `into` given, the mark is
// remembered there and resumes when that element closes.
void Importer::end_mark(MarkKind kind, Element* into) {
  auto it = std::find_if(open_.begin(), open_.end(), [&](const OpenMark& m) { return m.kind == kind; });
  if (it == open_.end()) return;
  record(*it, text_.size());
  if (into != nullptr) into->suspended.push_back({it->kind, it->value});
  open_.erase(it);
}

void Importer::turn_on(MarkOn on, Element& el) {
  auto it = std::find_if(open_.begin(), open_.end(), [&](const OpenMark& m) { return m.kind == on.kind; });
  if (it != open_.end()) {
    // The mark already runs with the same value, so the element does not list it as its own;
    // otherwise the inner end tag would end the outer mark.
    if (it->value == on.value) return;
    // Same kind, other value, such as a link inside a link: the outer link pauses for the length
    // of the inner one and gets a second piece afterwards.
    end_mark(on.kind, &el);
  }
  open_.push_back({on.kind, on.value, text_.size()});
  el.opened.push_back(std::move(on));
}

// Only collects what the style attribute asks for. open_tag applies the lists, since the marks
// that the tag name implies must be weighed against them.
void Importer::style_marks(std::string_view attrs, std::vector<MarkOn>& on, std::vector<MarkKind>& off) {
  const std::optional<std::string> style = html::attr_value(attrs, "style");
  if (!style) return;
  std::string_view rest = *style;
  const auto words = [](std::string_view v) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < v.size()) {
      std::size_t n = 0;
      while (i < v.size() && unicode_space(decode_at(v, i, n))) i += n;
      const std::size_t a = i;
      while (i < v.size() && !unicode_space(decode_at(v, i, n))) i += n;
      if (i > a) out.push_back(lowered(v.substr(a, i - a)));
    }
    return out;
  };
  while (!rest.empty()) {
    const std::size_t semi = rest.find(';');
    const std::string_view decl = rest.substr(0, semi);
    rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    const std::size_t colon = decl.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string prop = lowered(trim_unicode(decl.substr(0, colon)));
    // For font-style and font-weight the first word decides, so "bold !important" reads as bold;
    // text-decoration looks at all its words, so "underline dotted" still underlines.
    const std::vector<std::string> w = words(trim_unicode(decl.substr(colon + 1)));
    if (w.empty()) continue;
    if (prop == "font-style") {
      if (w[0] == "italic" || w[0] == "oblique") on.push_back({MarkKind::Italic, std::nullopt});
      else if (w[0] == "normal") off.push_back(MarkKind::Italic);
    } else if (prop == "font-weight") {
      if (w[0] == "bold" || w[0] == "bolder") on.push_back({MarkKind::Bold, std::nullopt});
      else if (w[0] == "normal" || w[0] == "lighter") off.push_back(MarkKind::Bold);
      else {
        float v = 0;
        const auto [p, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), v);
        // The whole word must be a number, so "600px" changes nothing. from_chars also accepts
        // "nan", which would fail the comparison below and turn bold off.
        if (ec == std::errc() && p == w[0].data() + w[0].size() && !std::isnan(v)) {
          if (v >= 600) on.push_back({MarkKind::Bold, std::nullopt});
          else off.push_back(MarkKind::Bold);
        }
      }
    } else if (prop == "text-decoration" || prop == "text-decoration-line") {
      for (const std::string& word : w) {
        if (word == "underline") on.push_back({MarkKind::Underline, std::nullopt});
        else if (word == "line-through") on.push_back({MarkKind::Strike, std::nullopt});
        else if (word == "none") {
          off.push_back(MarkKind::Underline);
          off.push_back(MarkKind::Strike);
        }
      }
    }
  }
}

void Importer::open_tag(const std::string& name, std::string_view attrs, bool void_tag) {
  if (!void_tag && stack_.size() >= kMaxOpenElements) return;
  if (name == "p" || name == "div" || is_heading(name)) {
    start_block(context(true));
  } else if (name == "pre") {
    ++pre_;
    start_block({BlockKind::Code, 0});
  } else if (name == "ul" || name == "ol") {
    lists_.push_back(name == "ol" ? 1 : 0);
    // A filled line ends here, so that later text does not run on in it. An empty open line stays
    // open and the first li takes it over: in "<li><ul><li>x" there is one line, of the inner
    // level.
    if (line_has_text_) line_open_ = false;
  } else if (name == "li") {
    // Counted before context runs, as the new line must already see itself inside the item.
    ++item_;
    start_block(context(true));
  } else if (name == "blockquote") {
    ++quote_;
    start_block(context(true));
  }
  std::vector<MarkOn> on;
  if (name == "a") {
    if (std::optional<std::string> href = html::attr_value(attrs, "href")) {
      const std::string target(trim_unicode(*href));
      // A refused or empty target costs only the mark; the text of the link is still imported.
      if (link_ok(target)) on.push_back({MarkKind::Link, target});
    }
  } else if (name == "b" || name == "strong" || is_heading(name)) {
    // A heading has no line kind of its own here: it becomes an ordinary line whose text is bold.
    on.push_back({MarkKind::Bold, std::nullopt});
  } else if (name == "i" || name == "em") {
    on.push_back({MarkKind::Italic, std::nullopt});
  } else if (name == "u" || name == "ins") {
    on.push_back({MarkKind::Underline, std::nullopt});
  } else if (name == "s" || name == "strike" || name == "del") {
    on.push_back({MarkKind::Strike, std::nullopt});
  } else if (name == "code") {
    if (pre_ == 0) on.push_back({MarkKind::Code, std::nullopt});
  } else if (name == "span") {
    if (std::optional<std::string> pill = html::attr_value(attrs, "data-pill")) on.push_back({MarkKind::Pill, *pill});
  }
  std::vector<MarkKind> off;
  style_marks(attrs, on, off);
  // Off wins over on, so "<b style=\"font-weight:normal\">" leaves its text plain.
  std::erase_if(on, [&](const MarkOn& m) { return std::find(off.begin(), off.end(), m.kind) != off.end(); });
  Element el{.name = name, .opened = {}, .suspended = {}};
  for (const MarkKind k : off) end_mark(k, &el);
  for (MarkOn& m : on) turn_on(std::move(m), el);
  if (void_tag) return;
  stack_.push_back(std::move(el));
  ++counts_[name];
}

// Pops elements until the named one is closed, taking unclosed inner elements with it: in
// "<b><i>x</b>" the i ends too. An end tag that matches no open element changes nothing.
void Importer::close_tag(const std::string& name) {
  const auto count = counts_.find(name);
  if (count == counts_.end() || count->second == 0) return;
  bool closed_line = false;
  while (!stack_.empty()) {
    Element el = std::move(stack_.back());
    stack_.pop_back();
    --counts_[el.name];
    for (auto it = el.opened.rbegin(); it != el.opened.rend(); ++it) {
      auto open = std::find_if(open_.begin(), open_.end(), [&](const OpenMark& m) {
        return m.kind == it->kind && m.value == it->value;
      });
      if (open != open_.end()) {
        record(*open, text_.size());
        open_.erase(open);
      }
    }
    // Runs after the element's own marks are gone; a suspended link could not return while the
    // inner link still counted as open.
    for (MarkOn& m : el.suspended) {
      if (std::none_of(open_.begin(), open_.end(), [&](const OpenMark& o) { return o.kind == m.kind; })) {
        open_.push_back({m.kind, std::move(m.value), text_.size()});
      }
    }
    const std::string& n = el.name;
    const auto down = [](std::size_t& v) { v = v > 0 ? v - 1 : 0; };
    if (n == "p" || n == "div" || is_heading(n)) closed_line = true;
    else if (n == "pre") { down(pre_); closed_line = true; }
    else if (n == "ul" || n == "ol") { if (!lists_.empty()) lists_.pop_back(); closed_line = true; }
    else if (n == "li") { down(item_); closed_line = true; }
    else if (n == "blockquote") { down(quote_); closed_line = true; }
    if (el.name == name) break;
  }
  // Only closes the line. The newline waits for the next text or block, so "<p>a</p>" gives "a"
  // with no empty line after it.
  if (closed_line) line_open_ = false;
}

void Importer::line_break() {
  if (pending_still()) {
    soft_break();
    started_ = line_open_ = true;
  }
  if (pre_ > 0) {
    new_line(blocks_.back());
    line_has_text_ = false;
    pending_break_.reset();
    return;
  }
  pending_break_ = PendingBreak{text_.size(), blocks_.size()};
  // The line counts as filled even if the br is all it holds, so a block that follows starts a new
  // line.
  started_ = line_open_ = line_has_text_ = true;
}

// Text in a pre keeps its spaces and tabs; each line end starts a new code line, and other control
// characters are dropped.
void Importer::pre_text(std::string_view run) {
  for (std::size_t i = 0; i < run.size();) {
    std::size_t n = 0;
    const char32_t c = decode_at(run, i, n);
    if (c == '\n' || (c == '\r' && i + 1 < run.size() && run[i + 1] == '\n')) {
      // Steps over both bytes of CR LF, which count as one line end.
      if (c == '\r') ++n;
      // The line end right after the pre tag is swallowed. Closing the line makes this happen
      // once, so a further line end gives an empty code line.
      if (line_open_ && !line_has_text_) {
        line_open_ = false;
      } else {
        new_line({BlockKind::Code, 0});
        line_open_ = line_has_text_ = false;
      }
      started_ = true;
    } else if (c == '\r') {
      new_line({BlockKind::Code, 0});
      line_open_ = line_has_text_ = false;
      started_ = true;
    } else if (c == '\t' || !control_char(c)) {
      append_char(run, i, n, c, text_);
      started_ = line_has_text_ = true;
      line_open_ = false;
    }
    i += n;
  }
}

void Importer::text_run(std::string_view raw, std::size_t after) {
  std::string run = html::decode_entity(raw);
  if (pre_ > 0) {
    pre_text(run);
    el::wipe(run);
    return;
  }
  const bool is_blank = blank(run);
  // Space between closed blocks is layout of the source and must not start a line.
  if (is_blank && !line_open_ && (!started_ || line_has_text_)) return;
  // Blank text at the start of an open line, right before the start tag of a block, is dropped.
  // Otherwise the no-break space in "<li>&nbsp;<p>x" would fill the line and push the p onto a new
  // one. An end tag does not match, so "<p>&nbsp;</p>" keeps its space.
  if (is_blank && line_open_ && !line_has_text_ && after < in_.size() && in_[after] == '<') {
    std::size_t k = after + 1;
    while (k < in_.size() && markup_space(in_[k])) ++k;
    std::size_t e = k;
    while (e < in_.size() && std::isalnum(static_cast<unsigned char>(in_[e]))) ++e;
    if (e > k && is_block_name(lowered(in_.substr(k, e - k))) &&
        (e == in_.size() || markup_space(in_[e]) || in_[e] == '/' || in_[e] == '>')) {
      return;
    }
  }
  // If the closed line is empty, neither branch applies and the text lands in that line.
  if (!line_open_) {
    if (!started_) {
      blocks_.back() = context(false);
      started_ = line_open_ = true;
    } else if (line_has_text_) {
      new_line(context(false));
      line_open_ = true;
      line_has_text_ = false;
    }
  }
  if (pending_break_) {
    if (pending_still()) {
      // Blank text leaves the br waiting, so it is still dropped if a block end comes next.
      if (is_blank) return;
      split_marks(pending_break_->length);
      soft_break();
      pending_break_.reset();
    } else {
      pending_break_.reset();
    }
  }
  // The state carries over from earlier runs, so spaces collapse across tags: "a <b> b</b>" gives
  // "a b". At the start of a line they vanish.
  bool after_space = text_.empty() || text_.back() == ' ' || text_.back() == '\n';
  for (std::size_t i = 0; i < run.size();) {
    std::size_t n = 0;
    const char32_t c = decode_at(run, i, n);
    // Must come before the unicode_space test, which matches this character too and would fold it
    // into a plain space.
    if (c == 0xA0) {
      text_.append(run.substr(i, n));
      after_space = false;
      started_ = line_open_ = line_has_text_ = true;
    } else if (unicode_space(c)) {
      if (!after_space) {
        text_ += ' ';
        started_ = line_open_ = line_has_text_ = true;
      }
      after_space = true;
    } else if (!control_char(c)) {
      append_char(run, i, n, c, text_);
      after_space = false;
      started_ = line_open_ = line_has_text_ = true;
    }
    i += n;
  }
  el::wipe(run);
}

// Handles the tag whose content is `content`; `i` is just after its '>'.
// False: the scan stops.
bool Importer::tag(std::string_view content, std::size_t& i) {
  std::string_view t = trim_unicode(content);
  if (t.empty()) return true;
  const bool closing = t.front() == '/';
  const bool self_closing = t.back() == '/';
  while (!t.empty() && t.front() == '/') t.remove_prefix(1);
  while (!t.empty() && t.back() == '/') t.remove_suffix(1);
  t = trim_unicode(t);
  std::size_t e = 0;
  while (e < t.size()) {
    std::size_t n = 0;
    const char32_t c = decode_at(t, e, n);
    if (unicode_space(c) || c == '/') break;
    e += n;
  }
  const std::string name = lowered(t.substr(0, e));
  const std::string_view attrs = t.substr(e);
  if (name.empty()) return true;
  if (closing) {
    close_tag(name);
    return true;
  }
  if (name == "br") {
    line_break();
    return true;
  }
  const bool void_tag = self_closing || is_void(name);
  // The content of these elements is skipped unread, since a < or > inside a script is not markup.
  // Without an end tag the scan stops and what was read so far is the result.
  if (name == "style" || name == "head" || name == "script") {
    if (void_tag) return true;
    for (std::size_t k = in_.find("</", i); k != std::string_view::npos; k = in_.find("</", k + 2)) {
      if (iequals(in_.substr(k + 2, name.size()), name)) {
        const std::size_t gt = in_.find('>', k + 2 + name.size());
        if (gt == std::string_view::npos) return false;
        i = gt + 1;
        return true;
      }
    }
    return false;
  }
  open_tag(name, attrs, void_tag);
  return true;
}

el::EditState Importer::run() {
  std::size_t i = 0;
  while (i < in_.size()) {
    if (in_[i] != '<') {
      std::size_t e = in_.find('<', i);
      if (e == std::string_view::npos) e = in_.size();
      text_run(in_.substr(i, e - i), e);
      i = e;
      continue;
    }
    const std::string_view rest = in_.substr(i);
    // Comes before the \"<!\" case because a comment may contain a >, which would end it too early
    // there.
    if (rest.starts_with("<!--")) {
      const std::size_t end = in_.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    if (rest.starts_with("<!") || rest.starts_with("<?")) {
      const std::size_t end = in_.find('>', i + 2);
      if (end == std::string_view::npos) break;
      i = end + 1;
      continue;
    }
    const std::size_t gt = in_.find('>', i + 1);
    if (gt == std::string_view::npos) {
      // No > follows anywhere, so the rest is text: "a <b c" stays whole.
      std::string literal = html::decode_entity(rest);
      for (std::size_t k = 0; k < literal.size();) {
        std::size_t n = 0;
        const char32_t c = decode_at(literal, k, n);
        append_char(literal, k, n, c, text_);
        k += n;
      }
      el::wipe(literal);
      break;
    }
    std::size_t next = gt + 1;
    if (!tag(in_.substr(i + 1, gt - i - 1), next)) break;
    i = next;
  }
  // Marks whose elements were never closed are recorded up to the end of the text.
  split_marks(text_.size());
  // The line end before "</pre>" has opened one empty code line too many. For "<pre>\\nx\\n</pre>"
  // the text is "x\\n" with two lines, and this leaves "x" with one.
  if (blocks_.size() > 1 && blocks_.back().kind == BlockKind::Code && !text_.empty() && text_.back() == '\n' &&
      !std::binary_search(soft_.begin(), soft_.end(), static_cast<std::uint32_t>(blocks_.size() - 1))) {
    text_.pop_back();
    blocks_.pop_back();
  }
  el::EditState s = el::EditState::from_text(text_);
  el::wipe(text_);
  s.line_kinds.clear();
  for (BlockAttr b : blocks_) {
    if (b.kind == BlockKind::Bullet || b.kind == BlockKind::Numbered) b.level = std::min<std::uint8_t>(b.level, 3);
    s.line_kinds.push_back(el::block_entry(b));
  }
  s.soft_breaks = std::move(soft_);
  s.marks = std::move(pieces_);
  s.rich = true;
  // Runs last, when text, line kinds, soft breaks and marks are all in place.
  s.after_edit();
  return s;
}

struct Named {
  std::string_view name;
  char32_t c;
};

// Names match by exact case. A name that is not in this table leaves the reference in the text as
// written.
constexpr std::array<Named, 23> kEntities = {{
    {"lt", '<'}, {"LT", '<'}, {"gt", '>'}, {"GT", '>'}, {"amp", '&'}, {"AMP", '&'}, {"quot", '"'},
    {"QUOT", '"'}, {"apos", '\''}, {"nbsp", 0xA0}, {"NBSP", 0xA0}, {"Tab", '\t'}, {"NewLine", '\n'},
    {"colon", ':'}, {"copy", 0xA9}, {"bull", 0x2022}, {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018},
    {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"hellip", 0x2026},
}};

// Reads \"#65\" and \"#x41\" alike as 65. A single plus sign is removed first because from_chars
// does not accept one.
std::optional<char32_t> numeric(std::string_view name) {
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  std::string_view digits = name.substr(1);
  int base = 10;
  if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
    base = 16;
    digits.remove_prefix(1);
  }
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t v = 0;
  const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
  if (ec != std::errc() || p != digits.data() + digits.size()) return std::nullopt;
  // Surrogates and values past the last code point are no characters and cannot be written as
  // UTF-8.
  if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(v);
}

}  // namespace

bool link_ok(std::string_view target) {
  std::string t;
  for (std::size_t i = 0; i < target.size() && t.size() < 64;) {
    std::size_t n = 0;
    const char32_t c = decode_at(target, i, n);
    // Spaces and control characters are left out and letters lowered before the scheme is
    // compared, so a tab inside a scheme name does not disguise it.
    if (!unicode_space(c) && !control_char(c)) t += lowered(target.substr(i, n));
    i += n;
  }
  if (t.empty()) return false;
  std::size_t k = 0;
  while (k < t.size() && (std::isalnum(static_cast<unsigned char>(t[k])) || t[k] == '+' || t[k] == '-' || t[k] == '.')) ++k;
  // No colon directly after the leading name characters means a relative target: \"/a:b\" stops at
  // the slash and passes.
  if (k == t.size() || t[k] != ':') return true;
  if (k == 0) return false;
  const std::string_view scheme = std::string_view(t).substr(0, k);
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

namespace html {

std::string decode_entity(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    // semi is the length of the name, at most 32. Without a semicolon in that window the ampersand
    // is plain text.
    const std::size_t semi = text.substr(i + 1, 33).find(';');
    if (semi == std::string_view::npos || semi == 0 || semi > 32) {
      out += text[i++];
      continue;
    }
    const std::string_view name = text.substr(i + 1, semi);
    if (std::any_of(name.begin(), name.end(), [](char c) { return markup_space(c) || c == '\v'; })) {
      out += text[i++];
      continue;
    }
    std::optional<char32_t> c = numeric(name);
    if (!c) {
      const auto it = std::find_if(kEntities.begin(), kEntities.end(), [&](const Named& e) { return e.name == name; });
      if (it != kEntities.end()) c = it->c;
    }
    if (!c) {
      out += text[i++];
      continue;
    }
    base::append_utf8(out, *c);
    // Skips ampersand, name and semicolon, 4 bytes for "&lt;". The output is not read again, so
    // "&amp;lt;" becomes "&lt;" and stays that way.
    i += semi + 2;
  }
  return out;
}

// The first attribute of that name wins, in any ASCII case. Quoted values are passed over as a
// whole, so \"href=\" inside a title is not taken for an attribute.
std::optional<std::string> attr_value(std::string_view a, std::string_view name) {
  std::size_t i = 0;
  const auto name_char = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ':' || c == '_'; };
  for (;;) {
    while (i < a.size() && markup_space(a[i])) ++i;
    if (i >= a.size()) return std::nullopt;
    const std::size_t ns = i;
    while (i < a.size() && name_char(a[i])) ++i;
    if (i == ns) {
      ++i;
      continue;
    }
    if (i >= a.size()) return std::nullopt;
    const std::string_view found = a.substr(ns, i - ns);
    while (i < a.size() && markup_space(a[i])) ++i;
    if (i >= a.size()) return std::nullopt;
    // An attribute without a value is skipped; the scan already stands at the next name.
    if (a[i] != '=') continue;
    ++i;
    while (i < a.size() && markup_space(a[i])) ++i;
    if (i >= a.size()) return std::nullopt;
    std::string_view value;
    if (a[i] == '"' || a[i] == '\'') {
      const std::size_t close = a.find(a[i], i + 1);
      // A quote that is never closed takes the rest of the tag as its value.
      const std::size_t end = close == std::string_view::npos ? a.size() : close;
      value = a.substr(i + 1, end - i - 1);
      i = close == std::string_view::npos ? a.size() : close + 1;
    } else {
      const std::size_t vs = i;
      while (i < a.size() && !markup_space(a[i]) && a[i] != '/' && a[i] != '>') ++i;
      value = a.substr(vs, i - vs);
    }
    if (iequals(found, name)) return decode_entity(value);
  }
}

// An Importer serves one call, as run moves its collected lists into the result.
el::EditState parse(std::string_view html) { return Importer(html).run(); }

}  // namespace html
}  // namespace kelp::edit
