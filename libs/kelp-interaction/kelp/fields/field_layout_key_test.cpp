// The layout key of a field's text record made from the digest of what the field's build
// made it from: it tells apart exactly the states the key over the text and spans
// themselves tells apart, and no change of the record after the build keeps the digest.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/commit/node_text.h"
#include "kelp/el/el.h"
#include "kelp/el/text_spec.h"
#include "kelp/fields/edit_ops.h"

namespace kelp::edit::layout_key_test {
namespace {

using el::MarkKind;

// Four lines, each with a bold word, a link and a pill; the second a bullet item.
el::EditState rich_state() {
  el::EditState s = el::EditState::from_text(
      "line zero bold link Ann tail\nline one bold link Bob tail\nline two bold link Cid tail\nline three");
  s.mode = el::LineMode::Multi;
  s.rich = true;
  s.format_kinds = 0x7F;  // every kind: the formatting shortcuts act
  std::uint32_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t line_end = s.text.find('\n', start);
    const auto bold = static_cast<std::uint32_t>(s.text.find("bold", start));
    s.marks.push_back({MarkKind::Bold, {bold, bold + 4}, std::nullopt});
    s.marks.push_back({MarkKind::Link, {bold + 5, bold + 9}, "https://example.org/" + std::to_string(i)});
    s.marks.push_back({MarkKind::Pill, {bold + 10, bold + 13}, "user:" + std::to_string(i)});
    start = static_cast<std::uint32_t>(line_end + 1);
  }
  s.line_kinds[1] = el::block_entry(el::BlockAttr{el::BlockKind::Bullet, 0});
  s.after_edit();
  return s;
}

el::KeyEvent key(el::NamedKey k, bool shift = false) { return {.key = k, .shift = shift}; }
el::KeyEvent typed(std::string t) { return {.key = el::TextKey{std::move(t)}}; }
el::KeyEvent command(char32_t c) { return {.key = el::CommandKey{c}, .cmd = true}; }
el::KeyEvent shortcut(char32_t c) { return {.key = el::CommandKey{c}, .cmd = true, .ctrl = true}; }

void keys(el::EditState& s, const std::vector<el::KeyEvent>& events) {
  for (const el::KeyEvent& e : events) on_key(s, e);
}

// The layout and measure keys of the field's record as the commit makes them.
struct Keys {
  std::uint64_t layout = 0, measure = 0;
  bool operator==(const Keys&) const = default;
};

Keys commit_keys(const el::Rc<el::TextBody>& body) {
  commit::node_text::Prepared prepared{.has_key = true, .key = 0, .secure = false};
  commit::node_text::remember_layout_key(body, 1.0f, prepared);
  EXPECT_TRUE(body->layout_key.has_value());
  return {.layout = body->layout_key ? body->layout_key->key : 0, .measure = prepared.key};
}

struct Built {
  Keys from_build;  // made from the build's digest
  Keys full;        // made over a copy of the record, which keeps no digest
};

Built built_keys(const el::EditState& s) {
  const el::El field = el::El::text_input(s, el::TextStyle{});
  const el::Rc<el::TextBody>& body = field.text_record();
  EXPECT_TRUE(body->built_from.has_value());
  const el::Rc<el::TextBody> copy = el::Rc<el::TextBody>::make(el::TextBody(*body));
  EXPECT_FALSE(copy->built_from.has_value());
  return {.from_build = commit_keys(body), .full = commit_keys(copy)};
}

TEST(FieldLayoutKey, TellsStatesApartExactlyAsTheKeyOverTheTextDoes) {
  struct Case {
    const char* name;
    std::uint32_t anchor, caret;
    std::vector<el::KeyEvent> edit;
    int content;  // cases of one content share a number
  };
  // Offsets in the first line: "line zero bold link Ann tail" (bold 10-14, link 15-19, pill 20-23,
  // the line feed 28); the second, a list item, has its bold word at 38-42.
  const std::vector<Case> cases = {
      {"as built", 5, 5, {}, 0},
      {"a character typed", 5, 5, {typed("a")}, 1},
      {"typed, then deleted", 5, 5, {typed("a"), key(el::NamedKey::Backspace)}, 0},
      {"typed, then undone", 5, 5, {typed("ab"), command(U'z')}, 0},
      {"typed, undone and redone",
       5,
       5,
       {typed("a"), command(U'z'), {.key = el::CommandKey{U'z'}, .shift = true, .cmd = true}},
       1},
      {"typed at the end of the bold word", 14, 14, {typed("e")}, 2},
      {"the bold word's last letter deleted", 14, 14, {key(el::NamedKey::Backspace)}, 3},
      {"deleted across the bold word and the link", 12, 17, {key(el::NamedKey::Backspace)}, 4},
      {"a line broken at a paragraph's end", 28, 28, {key(el::NamedKey::Enter, true)}, 5},
      {"a list item broken in two after its bold word", 42, 42, {key(el::NamedKey::Enter)}, 8},
      {"two paragraphs joined", 28, 28, {key(el::NamedKey::Delete)}, 6},
      {"joined, then undone", 28, 28, {key(el::NamedKey::Delete), command(U'z')}, 0},
      {"a word made bold", 0, 4, {shortcut(U'b')}, 7},
      {"made bold, then plain again", 0, 4, {shortcut(U'b'), shortcut(U'b')}, 0},
  };
  std::vector<Built> built;
  for (const Case& c : cases) {
    el::EditState s = rich_state();
    s.anchor = c.anchor;
    s.caret = c.caret;
    keys(s, c.edit);
    built.push_back(built_keys(s));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (std::size_t j = 0; j < cases.size(); ++j) {
      const bool same = cases[i].content == cases[j].content;
      const std::string pair = std::string(cases[i].name) + " / " + cases[j].name;
      // The key over the text itself sees the cases as the table groups them...
      EXPECT_EQ(built[i].full == built[j].full, same) << pair;
      // ... and so does the key made from the build.
      EXPECT_EQ(built[i].from_build.layout == built[j].from_build.layout, same) << pair;
      EXPECT_EQ(built[i].from_build.measure == built[j].from_build.measure, same) << pair;
    }
  }
}

// A record whose layout key the commit has made keeps it at that scale: the key is made
// from the digest once, and at another scale over the text, the digest gone.
TEST(FieldLayoutKey, IsMadeFromTheDigestOnce) {
  const el::El field = el::El::text_input(rich_state(), el::TextStyle{});
  const el::Rc<el::TextBody>& body = field.text_record();
  const Keys first = commit_keys(body);
  EXPECT_FALSE(body->built_from.has_value());
  EXPECT_EQ(commit_keys(body), first);
  commit::node_text::Prepared prepared{.has_key = true, .key = 0, .secure = false};
  commit::node_text::remember_layout_key(body, 2.0f, prepared);
  const el::Rc<el::TextBody> copy = el::Rc<el::TextBody>::make(el::TextBody(*body));
  commit::node_text::Prepared full{.has_key = true, .key = 0, .secure = false};
  commit::node_text::remember_layout_key(copy, 2.0f, full);
  EXPECT_EQ(body->layout_key->key, copy->layout_key->key);
  EXPECT_EQ(prepared.key, full.key);
}

TEST(FieldLayoutKey, NoChangeOfTheRecordKeepsTheDigest) {
  struct Case {
    const char* name;
    std::function<el::Rc<el::TextBody>(el::El)> change;
  };
  const auto body_of = [](el::El& e) { return e.text_record(); };
  const std::vector<Case> cases = {
      {"the record taken to change",
       [&](el::El e) {
         e.text_mut();
         return body_of(e);
       }},
      {"the field's own spans",
       [&](el::El e) {
         text::TextSpan span;
         span.start = 0;
         span.end = 4;
         el::El spanned = std::move(e).spans({span});
         return body_of(spanned);
       }},
      {"made single-line",
       [&](el::El e) {
         el::El single = std::move(e).single_line();
         return body_of(single);
       }},
      {"copied", [&](el::El e) { return el::Rc<el::TextBody>::make(el::TextBody(*e.text_record())); }},
      {"its text replaced",
       [&](el::El e) {
         el::Rc<el::TextBody> body = e.take_text();
         body.make_mut().replace_text("other");
         return body;
       }},
      {"masked as a secret",
       [&](el::El e) {
         el::Rc<el::TextBody> body = e.take_text();
         el::TextBody& own = body.make_mut();
         own.secure = true;
         own.mask_secure();
         return body;
       }},
      {"prepared as a text",
       [&](el::El e) {
         el::Rc<el::TextBody> body = e.take_text();
         el::text_spec::prepare(body.make_mut());
         return body;
       }},
      {"made secret before the commit",
       [&](el::El e) {
         el::Rc<el::TextBody> body = e.take_text();
         body.make_mut().secure = true;
         el::Rc<el::EditField> edit;
         commit::node_text::prepare_node(body, edit);
         return body;
       }},
  };
  for (const Case& c : cases) {
    el::El field = el::El::text_input(rich_state(), el::TextStyle{});
    ASSERT_TRUE(field.text_body()->built_from.has_value()) << c.name;
    const el::Rc<el::TextBody> changed = c.change(std::move(field));
    EXPECT_FALSE(changed->built_from.has_value()) << c.name;
  }
}

// A record built after an edit carries the edit, from the key the build before it was laid
// out by, for as long as the state's stamp is the one the edit left; a text the stamp no
// longer tells of (undone, or written by the application) carries none.
TEST(FieldLayoutKey, CarriesTheLastEditFromTheKeyOfTheBuildBefore) {
  struct Case {
    const char* name;
    std::uint32_t anchor, caret;
    std::vector<el::KeyEvent> first;  // before the build the edit starts from
    std::vector<el::KeyEvent> edit;
    std::optional<text::ByteSplice> carried;
    std::function<void(el::EditState&)> write = nullptr;  // the application's own write after the edit
  };
  const auto splice = [](std::uint32_t start, std::uint32_t removed, std::uint32_t inserted) {
    return std::optional(text::ByteSplice{.start = start, .removed = removed, .inserted = inserted});
  };
  const el::KeyEvent backspace = key(el::NamedKey::Backspace), undo = command(U'z');
  const el::KeyEvent redo{.key = el::CommandKey{U'z'}, .shift = true, .cmd = true};
  const auto write_letter = [](el::EditState& s) { s.text[0] = 'L'; };
  const auto set_text = [](el::EditState& s) { s.reset_text("line zero"); };
  const std::vector<Case> cases = {
      {"a character typed", 5, 5, {}, {typed("a")}, splice(5, 0, 1)},
      {"a character deleted", 5, 5, {}, {backspace}, splice(4, 1, 0)},
      {"typed into the bold word", 12, 12, {}, {typed("x")}, splice(12, 0, 1)},
      {"a selection across marks replaced", 12, 17, {}, {typed("x")}, splice(12, 5, 1)},
      {"typed after a keystroke", 5, 5, {typed("a")}, {typed("b")}, splice(6, 0, 1)},
      // The redo brings back the content the typing left, which the typing made.
      {"redone after an undo", 5, 5, {typed("a"), undo}, {redo}, splice(5, 0, 1)},
      {"undone", 5, 5, {typed("a")}, {undo}, std::nullopt},
      {"typed, then a letter written by the application", 5, 5, {}, {typed("a")}, std::nullopt, write_letter},
      {"typed, then the text set by the application", 5, 5, {}, {typed("a")}, std::nullopt, set_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    el::EditState s = rich_state();
    s.anchor = c.anchor;
    s.caret = c.caret;
    keys(s, c.first);
    const std::string before = s.text;
    const std::uint64_t before_key = built_keys(s).from_build.layout;
    keys(s, c.edit);
    if (c.write) c.write(s);
    const el::El field = el::El::text_input(s, el::TextStyle{});
    const el::Rc<el::TextBody>& body = field.text_record();
    commit_keys(body);
    const std::optional<text::TextChange>& change = body->layout_key->change;
    ASSERT_EQ(change.has_value(), c.carried.has_value());
    if (!change) continue;
    EXPECT_EQ(change->from_key, before_key);
    EXPECT_EQ(change->splice, *c.carried);
    // And the edit is the one that turned the text before into this one.
    std::string replayed = before;
    replayed.replace(change->splice.start, change->splice.removed,
                     std::string_view(s.text).substr(change->splice.start, change->splice.inserted));
    EXPECT_EQ(replayed, s.text);
  }
}

// A build that reads more than the synced content, or a secret, leaves no digest.
TEST(FieldLayoutKey, OnlyABuildFromTheSyncedContentLeavesADigest) {
  struct Case {
    const char* name;
    std::function<void(el::EditState&)> change;
  };
  const std::vector<Case> cases = {
      {"a pre-edit shown", [](el::EditState& s) { s.composition = el::Composition{.text = "ka"}; }},
      {"secure", [](el::EditState& s) { s.set_secure(true); }},
  };
  for (const Case& c : cases) {
    el::EditState s = rich_state();
    c.change(s);
    const el::El field = el::El::text_input(s, el::TextStyle{});
    EXPECT_FALSE(field.text_body()->built_from.has_value()) << c.name;
  }
}

}  // namespace
}  // namespace kelp::edit::layout_key_test
