// A text input built while a released field's lists and text are kept for reuse reads
// back exactly what one built over fresh lists gives: its state, its display and what
// input and accessibility read of it, over a table of edits after fields that differ
// from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "kelp/el/el.h"
#include "kelp/el/kept_text.h"
#include "kelp/el/spare_list.h"
#include "kelp/el/wipe.h"

namespace kelp::el {
namespace {

// `lines` lines, every fourth a bullet item, with a bold word, a link and a pill on each:
// enough marks that a released copy's list is kept.
EditState document(std::size_t lines, const std::string& link_prefix) {
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) {
    if (i > 0) text += '\n';
    std::string line = "line " + std::to_string(i) + " with a bold word, a link and Ann the pill ";
    line.resize(60, 'x');
    text += line;
  }
  EditState s = EditState::from_text(text);
  s.rich = true;
  for (std::size_t i = 0; i < lines; ++i) {
    const auto at = static_cast<std::uint32_t>(i * 61);
    s.marks.push_back({MarkKind::Bold, {at + 14, at + 18}, std::nullopt});
    s.marks.push_back({MarkKind::Link, {at + 27, at + 31}, link_prefix + std::to_string(i)});
    s.marks.push_back({MarkKind::Pill, {at + 36, at + 39}, "user:" + std::to_string(i)});
    if (i % 4 == 0) s.line_kinds[i] = block_entry(BlockAttr{BlockKind::Bullet, 0});
  }
  s.anchor = s.caret = static_cast<std::uint32_t>(s.text.size() / 2);
  s.after_edit();
  return s;
}

// `typed` inserted at the caret, the marks after it moved along.
EditState typed(EditState s, const std::string& typed) {
  const std::uint32_t at = s.caret;
  s.text.insert(at, typed);
  const auto n = static_cast<std::uint32_t>(typed.size());
  for (Mark& m : s.marks) {
    if (m.range.start >= at) m.range.start += n;
    if (m.range.end >= at) m.range.end += n;
  }
  s.anchor = s.caret = at + n;
  s.after_edit();
  return s;
}

using MarkRead = std::tuple<MarkKind, std::uint32_t, std::uint32_t, std::optional<std::string>>;
using LinkRead = std::tuple<std::string, std::optional<std::string>, std::optional<std::string>, TextRange>;
using PillRead = std::tuple<std::uint32_t, std::uint32_t, bool, std::optional<Color>>;

// What the rest of the system reads of a text input: its edit state, its text record and
// the element's own role and flags.
struct Reading {
  std::string role;
  bool secure_element = false;
  std::uint8_t rich = 0;
  std::string state_text;
  std::vector<MarkRead> marks;
  std::vector<std::uint16_t> state_lines;
  std::vector<std::uint32_t> state_soft_breaks;
  std::uint32_t anchor = 0, caret = 0;
  bool secure = false, revealed = false;
  std::optional<std::string> composition;
  std::optional<SyncStamp> synced;
  const EditHistory* history = nullptr;
  std::string shown;
  std::optional<std::string> copied;
  std::vector<TextSpan> spans;
  std::vector<LinkRead> links;
  std::vector<PillRead> pills;
  std::vector<WordRecord> edit_ranges;
  std::vector<std::uint16_t> line_kinds;
  std::vector<std::uint32_t> soft_breaks;
  std::vector<DecorationRun> decoration_runs;
  bool operator==(const Reading&) const = default;
};

Reading read(const El& input) {
  const EditState& s = input.edit()->state;
  const TextBody& b = *input.text_body();
  Reading r{.role = std::string(input.role()),
            .secure_element = input.secure(),
            .rich = input.edit()->rich,
            .state_text = s.text,
            .state_lines = s.line_kinds,
            .state_soft_breaks = s.soft_breaks,
            .anchor = s.anchor,
            .caret = s.caret,
            .secure = s.secure,
            .revealed = s.revealed,
            .synced = s.synced,
            .history = s.history.get(),
            .shown = b.text,
            .copied = b.copy_text(0, static_cast<std::uint32_t>(b.text.size())),
            .spans = b.spans,
            .edit_ranges = b.edit_ranges,
            .line_kinds = b.line_kinds,
            .soft_breaks = b.soft_breaks,
            .decoration_runs = b.decoration_runs};
  for (const Mark& m : s.marks) r.marks.emplace_back(m.kind, m.range.start, m.range.end, m.value);
  if (s.composition) r.composition = s.composition->text;
  for (const TextLink& l : b.links) r.links.emplace_back(l.target, l.details->title, l.details->tooltip, l.range);
  for (const TextPill& p : b.pills) r.pills.emplace_back(p.start, p.end, p.picture.has_value(), p.color);
  return r;
}

void drop_kept_lists() {
  SpareList<Mark>::drop();
  SpareList<TextLink>::drop();
  for (std::string text = take_kept_text(SIZE_MAX); !text.empty(); text = take_kept_text(SIZE_MAX)) wipe(text);
}

// The buffers of the kept texts, left kept.
std::vector<const char*> kept_text_buffers() {
  std::vector<std::string> texts;
  for (std::string text = take_kept_text(SIZE_MAX); !text.empty(); text = take_kept_text(SIZE_MAX)) {
    texts.push_back(std::move(text));
  }
  std::vector<const char*> buffers;
  // Put back the older first: the newer stays the first taken.
  for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
    buffers.push_back(it->data());
    keep_released_text(*it);
  }
  return buffers;
}

bool one_of(const std::vector<const char*>& buffers, const char* p) {
  return std::find(buffers.begin(), buffers.end(), p) != buffers.end();
}

struct Case {
  const char* name;
  EditState state;
};

std::vector<Case> edits() {
  const EditState doc = document(300, "https://example.org/");
  std::vector<Case> cases;
  cases.push_back({"typed in the middle", typed(doc, "a")});
  EditState deleted = doc;
  deleted.text.erase(deleted.caret - 3, 3);
  for (Mark& m : deleted.marks) {
    if (m.range.start >= deleted.caret) m.range.start -= 3;
    if (m.range.end >= deleted.caret) m.range.end -= 3;
  }
  deleted.anchor = deleted.caret -= 3;
  deleted.after_edit();
  cases.push_back({"deleted in the middle", std::move(deleted)});
  // The application's own writes, with no sync after them: the copy syncs them.
  EditState written = doc;
  written.text.replace(5, 4, "LINE");
  written.text += " and more";
  for (Mark& m : written.marks) {
    if (m.kind == MarkKind::Link) m.value = "https://written.example/";
  }
  cases.push_back({"written by the application", std::move(written)});
  EditState added = doc;
  added.marks.push_back({MarkKind::Italic, {0, 4}, std::nullopt});
  added.after_edit();
  cases.push_back({"a mark added", std::move(added)});
  EditState unlinked = doc;
  std::erase_if(unlinked.marks, [](const Mark& m) { return m.kind == MarkKind::Link; });
  unlinked.after_edit();
  cases.push_back({"the links removed", std::move(unlinked)});
  EditState untargeted = doc;
  for (Mark& m : untargeted.marks) {
    if (m.kind == MarkKind::Link) m.value.reset();
  }
  untargeted.after_edit();
  cases.push_back({"links without targets", std::move(untargeted)});
  cases.push_back({"links with longer targets", document(300, "https://a.much.longer.example.org/path/")});
  cases.push_back({"fewer lines than the field before", document(260, "https://example.org/")});
  EditState pills = doc;
  std::erase_if(pills.marks, [](const Mark& m) { return m.kind != MarkKind::Pill; });
  pills.after_edit();
  cases.push_back({"pills only", std::move(pills)});
  EditState composing = doc;
  composing.anchor = composing.caret - 20;
  composing.composition = Composition{.text = "IME", .cursor = std::nullopt};
  cases.push_back({"a pre-edit over a selection", std::move(composing)});
  for (const bool revealed : {false, true}) {
    EditState secure = doc;
    secure.set_secure(true);
    secure.revealed = revealed;
    cases.push_back({revealed ? "secure, revealed" : "secure, hidden", std::move(secure)});
  }
  cases.push_back({"plain text", EditState::from_text(doc.text)});
  return cases;
}

TEST(ReusedLists, AFieldBuiltOverAReleasedFieldsListsReadsAsOneBuiltFresh) {
  const TextStyle style{.size = 15};
  // As a view builds it, and recoloured after, which syncs its display again.
  using Build = El (*)(const EditState&, const TextStyle&);
  const Build builds[] = {
      [](const EditState& s, const TextStyle& t) { return El::text_input(s, t); },
      [](const EditState& s, const TextStyle& t) {
        return El::text_input(s, t).color(Color{1, 0, 0, 1});
      },
  };
  const std::vector<Case> cases = edits();
  // The fields released before: the same document, one with more and longer marks, and
  // a copy of the first case, whose values most cases share (held, not copied again).
  const EditState before[] = {document(300, "https://example.org/"),
                              document(400, "https://another.example.net/a/longer/path/"), cases.front().state};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A secure state keeps no marks, and a plain one's display is made without them.
    const bool styled = !c.state.secure && !c.state.marks.empty();
    for (const Build build : builds) {
      drop_kept_lists();
      const Reading fresh = read(build(c.state, style));
      for (const EditState& released : before) {
        drop_kept_lists();
        { const El field = El::text_input(released, style); }
        ASSERT_GT(SpareList<Mark>::kept_capacity(), 0u) << "the released field's marks are kept";
        ASSERT_GT(SpareList<TextLink>::kept_capacity(), 0u) << "and its links";
        const std::vector<const char*> kept = kept_text_buffers();
        ASSERT_EQ(kept.size(), 2u) << "and its state's and display's texts";
        const El input = build(c.state, style);
        EXPECT_EQ(SpareList<Mark>::kept_capacity(), 0u) << "the copy took the marks";
        // A secret is copied apart from the kept texts, and a pre-edit's display too.
        EXPECT_EQ(one_of(kept, input.edit()->state.text.data()), !c.state.secure) << "the copy took a text";
        EXPECT_EQ(one_of(kept, input.text_body()->text.data()), !c.state.secure && !c.state.composition)
            << "the display took a text";
        EXPECT_EQ(SpareList<TextLink>::kept_capacity() == 0, styled) << "the display took the links";
        EXPECT_TRUE(read(input) == fresh);
      }
    }
  }
}

// A frame that runs its view twice builds the field twice: each build takes the lists of
// one released field, and both read as fields built fresh.
TEST(ReusedLists, TwoFieldsBuiltInARowEachTakeAReleasedFieldsLists) {
  const TextStyle style{.size = 15};
  const std::vector<Case> cases = edits();
  const EditState smaller = document(300, "https://example.org/");
  const EditState larger = document(400, "https://another.example.net/a/longer/path/");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool styled = !c.state.secure && !c.state.marks.empty();
    drop_kept_lists();
    const Reading fresh = read(El::text_input(c.state, style));
    drop_kept_lists();
    {
      const El first = El::text_input(smaller, style);
      const El second = El::text_input(larger, style);
    }
    const std::size_t larger_marks = SpareList<Mark>::kept_capacity();
    ASSERT_GT(larger_marks, 0u) << "both released fields' lists are kept";
    const El one = El::text_input(c.state, style);
    ASSERT_GT(SpareList<Mark>::kept_capacity(), 0u) << "the first build took one list of marks";
    EXPECT_LT(SpareList<Mark>::kept_capacity(), larger_marks) << "the larger one";
    EXPECT_GT(SpareList<TextLink>::kept_capacity(), 0u) << "the links of one field at least are left";
    const El two = El::text_input(c.state, style);
    EXPECT_EQ(SpareList<Mark>::kept_capacity(), 0u) << "the second build took the other";
    EXPECT_EQ(SpareList<TextLink>::kept_capacity() == 0, styled);
    EXPECT_TRUE(read(one) == fresh);
    EXPECT_TRUE(read(two) == fresh);
  }
}

// A secret's text is zero-filled on release, never kept: neither a secure field's copy
// nor the application's own state.
TEST(ReusedLists, AReleasedSecretsTextIsNotKept) {
  for (const bool revealed : {false, true}) {
    SCOPED_TRACE(revealed ? "revealed" : "hidden");
    drop_kept_lists();
    {
      EditState secret = document(300, "https://example.org/");
      secret.set_secure(true);
      secret.revealed = revealed;
      const El field = El::text_input(secret, TextStyle{});
    }
    EXPECT_TRUE(kept_text_buffers().empty());
  }
}

// A third released list is kept only in place of a smaller one.
TEST(ReusedLists, TheTwoLargestReleasedListsAreKept) {
  SpareList<Mark>::drop();
  for (const std::size_t n : {std::size_t{300}, std::size_t{500}, std::size_t{400}}) {
    std::vector<Mark> list;
    list.reserve(n);
    SpareList<Mark>::park(list);
  }
  EXPECT_EQ(SpareList<Mark>::take().capacity(), 500u);
  EXPECT_EQ(SpareList<Mark>::take().capacity(), 400u);
  EXPECT_EQ(SpareList<Mark>::take().capacity(), 0u);
}

TEST(ReusedLists, OnlyLargeListsAreKept) {
  const std::size_t kept = SpareList<Mark>::kMinKept;
  for (const std::size_t lines : {kept / 3 - 1, kept / 3 + 1}) {
    const EditState doc = document(lines, "https://example.org/");
    drop_kept_lists();
    { const El field = El::text_input(doc, TextStyle{}); }
    EXPECT_EQ(SpareList<Mark>::kept_capacity() > 0, lines * 3 >= kept) << lines;
  }
}

}  // namespace
}  // namespace kelp::el
