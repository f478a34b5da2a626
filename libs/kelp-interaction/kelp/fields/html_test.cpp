// The HTML form of rich text: what a copy writes, what a paste reads, and
// that the one reads back what the other wrote.
#include <gtest/gtest.h>

#include "kelp/fields/edit_ops.h"
#include "kelp/fields/html_export.h"
#include "kelp/fields/html_import.h"

namespace kelp::edit::html {
namespace {

using el::BlockAttr;
using el::BlockKind;
using el::Mark;
using el::MarkKind;

// Builds a document directly, without the importer, so the export cases do not depend on it. Mark
// ranges are byte offsets, `blocks` needs one entry for each line of `text`, and `soft` lists the
// indexes of lines that continue the one before.
el::EditState html_doc(std::string text, std::vector<Mark> marks, std::vector<BlockAttr> blocks,
                  std::vector<std::uint32_t> soft = {}) {
  el::EditState s = el::EditState::from_text(text);
  s.rich = true;
  s.marks = std::move(marks);
  // Replaces the line kinds from from_text with the given ones; after_edit then runs on the
  // finished state.
  s.line_kinds.clear();
  for (const BlockAttr b : blocks) s.line_kinds.push_back(el::block_entry(b));
  s.soft_breaks = std::move(soft);
  s.after_edit();
  return s;
}

std::vector<BlockAttr> blocks_in(const el::EditState& s) {
  std::vector<BlockAttr> out;
  for (std::size_t l = 0; l < s.line_kinds.size(); ++l) out.push_back(s.block(l));
  return out;
}

// Writes each mark as kind number, optional value and half-open range, with a space after it, so a
// whole list compares as one string. The kind is the enum's number: in the expectations below 0 is
// bold, 5 a link and 6 a pill, and reordering MarkKind would break them.
std::string marks_in(const el::EditState& s) {
  std::string out;
  for (const Mark& m : s.marks) {
    out += std::to_string(static_cast<int>(m.kind)) + (m.value ? ":" + m.value->str() : "") + "[" +
           std::to_string(m.range.start) + "," + std::to_string(m.range.end) + ") ";
  }
  return out;
}

// The digit in a name is the list level, counted from 0.
const BlockAttr kPara{BlockKind::Paragraph, 0}, kBullet0{BlockKind::Bullet, 0}, kBullet1{BlockKind::Bullet, 1},
    kBullet2{BlockKind::Bullet, 2}, kNumbered0{BlockKind::Numbered, 0}, kQuoteLine{BlockKind::Quote, 0}, kCodeLine{BlockKind::Code, 0};

TEST(RichHtmlExport, WritesTheDialect) {
  struct Case {
    const char* name;
    el::EditState s;
    std::size_t start, end;
    std::string want;
  };
  // Start and end are byte offsets. The text is cut wherever a mark starts or ends: bold [0,3) and
  // a link [2,4) give three segments, and the link is written twice instead of overlapping the
  // bold tag. A nested list stands beside the li before it, not inside, and an item at level 2
  // alone still needs three ul tags. The pill over [3,6) loses its span when the range ends at 5,
  // because only part of its label is copied.
  const std::vector<Case> cases = {
      {"escaped paragraph", html_doc("a & b", {}, {kPara}), 0, 5, "<p>a &amp; b</p>"},
      {"marks nest per segment", html_doc("ab cd", {{MarkKind::Bold, {0, 5}, {}}, {MarkKind::Italic, {3, 5}, {}}}, {kPara}), 0,
       5, "<p><strong>ab </strong><strong><em>cd</em></strong></p>"},
      {"a link is outermost", html_doc("abcd", {{MarkKind::Bold, {0, 3}, {}}, {MarkKind::Link, {2, 4}, "/x"}}, {kPara}), 0, 4,
       "<p><strong>ab</strong><a href=\"/x\"><strong>c</strong></a><a href=\"/x\">d</a></p>"},
      {"a pill is a span", html_doc("hi Ann", {{MarkKind::Pill, {3, 6}, "user:7"}}, {kPara}), 0, 6,
       "<p>hi <span data-pill=\"user:7\">Ann</span></p>"},
      {"a cut pill is text", html_doc("hi Ann", {{MarkKind::Pill, {3, 6}, "user:7"}}, {kPara}), 0, 5, "<p>hi An</p>"},
      {"soft breaks", html_doc("one\ntwo\nthree", {}, {kPara, kPara, kPara}, {1}), 0, 13, "<p>one<br>two</p><p>three</p>"},
      {"nested lists", html_doc("a\nb\nc", {}, {kBullet0, kBullet1, kNumbered0}), 0, 5, "<ul><li>a</li><ul><li>b</li></ul></ul><ol><li>c</li></ol>"},
      {"a deep item", html_doc("a", {}, {kBullet2}), 0, 1, "<ul><ul><ul><li>a</li></ul></ul></ul>"},
      {"code lines", html_doc("let a;\n<b>", {}, {kCodeLine, kCodeLine}), 0, 10, "<pre><code>let a;\n&lt;b&gt;</code></pre>"},
      {"an empty range in a bullet line", html_doc("ab", {}, {kBullet0}), 1, 1, "<ul><li></li></ul>"},
      {"an empty range in a quote", html_doc("ab", {}, {kQuoteLine}), 1, 1, "<blockquote></blockquote>"},
      {"an empty range of paragraphs", html_doc("ab", {}, {kPara}), 1, 1, ""},
      {"an empty line at the end is taken", html_doc("a\n\nb", {}, {kPara, kPara, kPara}), 0, 3, "<p>a</p><p></p>"},
  };
  for (const Case& c : cases) EXPECT_EQ(export_range(c.s, c.start, c.end), c.want) << c.name;
}

// Checks all that the importer produces for each input: text, line kinds, soft lines and marks, so
// a case about one of them also pins the others.
TEST(RichHtmlImport, ReadsLinesBlocksAndMarks) {
  struct Case {
    const char* name;
    std::string html;
    std::string text;
    std::vector<BlockAttr> blocks;
    std::vector<std::uint32_t> soft;
    std::string marks;
  };
  // Several cases pin down when a line is created. A br counts only once text follows it, blank
  // text between blocks adds nothing, and text after an empty item uses that item's line. In the
  // link case the outer link pauses at 1 and resumes at 2, which gives three pieces. In the last
  // case each bad byte grows to the three bytes of U+FFFD, so the bold range ends at 4 and not at
  // 2.
  const std::vector<Case> cases = {
      {"a line break starts a soft line", "a<br>b", "a\nb", {kPara, kPara}, {1}, ""},
      {"two breaks", "a<br><br>b", "a\n\nb", {kPara, kPara, kPara}, {1, 2}, ""},
      {"a break before a block end is dropped", "<p>a<br></p><p>b</p>", "a\nb", {kPara, kPara}, {}, ""},
      {"blank between blocks vanishes", "<p>a</p> <p>b</p>", "a\nb", {kPara, kPara}, {}, ""},
      {"text after an empty item lands there", "x<ul><li></li></ul>y", "x\ny", {kPara, kBullet0}, {}, ""},
      {"nested lists", "<ol><li>a</li><ul><li>b</li></ul></ol>", "a\nb", {kNumbered0, kBullet1}, {}, ""},
      {"a pre block", "<pre>\nx\n</pre>", "x", {kCodeLine}, {}, ""},
      {"style turns bold off", "<b>a<span style=\"font-weight:400\">b</span>c</b>", "abc", {kPara}, {}, "0[0,1) 0[2,3) "},
      {"a link inside a link", "<a href=\"/a\">a<a href=\"/b\">b</a>c</a>", "abc", {kPara}, {},
       "5:/a[0,1) 5:/b[1,2) 5:/a[2,3) "},
      {"a script link is dropped", "<a href=\"javascript:x\">t</a>", "t", {kPara}, {}, ""},
      {"a pill", "<span data-pill=\"a&amp;b\">x</span>", "x", {kPara}, {}, "6:a&b[0,1) "},
      {"a lone less-than", "a <b c", "a <b c", {kPara}, {}, ""},
      {"references decode once", "&amp;lt; &#65;&#x41; &foo;", "&lt; AA &foo;", {kPara}, {}, ""},
      {"a script vanishes", "<script>x</script>y", "y", {kPara}, {}, ""},
      {"bytes that are not UTF-8 read as replacement characters", "<b>a\xAF</b>b\xC3", "a\uFFFDb\uFFFD", {kPara}, {},
       "0[0,4) "},
  };
  for (const Case& c : cases) {
    const el::EditState s = parse(c.html);
    EXPECT_EQ(s.text, c.text) << c.name;
    EXPECT_EQ(blocks_in(s), c.blocks) << c.name;
    EXPECT_EQ(s.soft_breaks, c.soft) << c.name;
    EXPECT_EQ(marks_in(s), c.marks) << c.name;
  }
  std::string deep;
  // None of the divs is closed, so each one read takes a place on the stack until it is full; the
  // b that follows is then ignored. The count must stay above the importer's limit for this to
  // test anything.
  for (int i = 0; i < 600; ++i) deep += "<div>";
  EXPECT_EQ(marks_in(parse(deep + "<b>x")), "") << "past 512 open elements a tag is ignored";
}

// The document holds each kind of line next to another kind, a link target with an ampersand and
// quotes that must survive escaping, and a pill and an underline over the same range.
TEST(RichHtml, ExportThenImportGivesTheSameStructure) {
  const el::EditState original =
      html_doc("Hello bold world\nitem one\nmore\nlet x;\nquoted Ann",
          {{MarkKind::Bold, {6, 10}, {}},
           {MarkKind::Link, {11, 16}, "https://example.org/a?b=1&c=\"2\""},
           {MarkKind::Italic, {17, 21}, {}},
           {MarkKind::Pill, {45, 48}, "user:7"},
           {MarkKind::Underline, {45, 48}, {}}},
          {kPara, kBullet0, kBullet1, kCodeLine, kQuoteLine}, {});
  const el::EditState back = parse(export_range(original, 0, original.text.size()));
  EXPECT_EQ(back.text, original.text);
  EXPECT_EQ(blocks_in(back), blocks_in(original));
  EXPECT_EQ(back.soft_breaks, original.soft_breaks);
  // Compares the marks in list order, so the import must also return the two marks over [45,48) in
  // the same sequence.
  EXPECT_EQ(marks_in(back), marks_in(original));
}

// Goes through paste, which receives both clipboard forms. The last argument tells whether the
// copy is one of our own, which decides if pills survive.
TEST(RichPaste, HtmlEntersAsRichTextOrFallsBackToPlain) {
  el::EditState s = el::EditState::from_text("");
  s.mode = el::LineMode::Multi;
  s.rich = true;
  paste(s, "<ul><li>a</li><li><strong>b</strong></li></ul>", "a\nb", false);
  EXPECT_EQ(s.text, "a\nb");
  EXPECT_EQ(blocks_in(s), (std::vector<BlockAttr>{kBullet0, kBullet0}));
  EXPECT_EQ(marks_in(s), "0[2,3) ");

  el::EditState plain = el::EditState::from_text("");
  plain.mode = el::LineMode::Multi;
  plain.rich = true;
  // The plain form has two spaces and the HTML one, so the result shows which of the two was used.
  paste(plain, "<p>just text</p>", "just  text", false);
  EXPECT_EQ(plain.text, "just  text") << "HTML without formatting pastes the plain form";

  el::EditState pills = el::EditState::from_text("");
  pills.mode = el::LineMode::Multi;
  pills.rich = true;
  paste(pills, "<span data-pill=\"v\">Ann</span><b>!</b>", "Ann!", false);
  EXPECT_EQ(marks_in(pills), "0[3,4) ") << "another program's pills arrive as plain labels";
  // The second paste lands after the first, so the new pill covers [4,6) and the bold mark from
  // before stays at [3,4).
  paste(pills, "<span data-pill=\"v\">Bo</span>", "Bo", true);
  EXPECT_EQ(marks_in(pills), "0[3,4) 6:v[4,6) ") << "our own copy keeps its pills";

  el::EditState line = el::EditState::from_text("");
  line.mode = el::LineMode::Single;
  line.rich = true;
  // The two paragraphs become one line: the newline turns into a space of the same length, and the
  // bold range stays [0,1).
  paste(line, "<p><b>a</b></p><p>b</p>", "a\nb", false);
  EXPECT_EQ(line.text, "a b") << "a single-line field joins pasted lines with spaces";
  EXPECT_EQ(marks_in(line), "0[0,1) ");
}

}  // namespace
}  // namespace kelp::edit::html
