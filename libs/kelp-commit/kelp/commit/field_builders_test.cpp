// The text-input bindings, the spans setter, the further-text setters and the
// decoration pair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelp/commit/memo_equal.h"
#include "kelp/el/el.h"

namespace kelp::el {
namespace {

// The application state the callbacks work on: a draft for the binding to project, and counters
// that show which callback ran.
struct App {
  EditState draft = EditState::from_text("hello");
  int changes = 0;
  int submits = 0;
};

// `states` refers to the `app` beside it, so `app` must be declared first, and a copied Call would
// still point at the app of the original.
struct Call {
  App app;
  HandlerStates states{StateRef::of(app), std::nullopt};
  Tx tx;
};

El input() { return El::text_input(EditState::from_text("hello"), TextStyle{}); }

// Sets the same four bindings on whatever element it is given, so that one chain can be tried with
// and without an edit record.
El bound(El el) {
  return std::move(el)
      .bind_edit([](App& a) -> EditState& { return a.draft; })
      .on_change([](App& a, Tx&) { ++a.changes; })
      .on_field_key([](App&, const KeyEvent&, Tx&) { return true; })
      .on_submit([](App& a, Tx& tx) {
        ++a.submits;
        tx.request_commit();
      });
}

TEST(FieldBuilders, BindingsFillTheirOwnSlotsOnlyOnAnEditRecord) {
  const El field = bound(input());
  const FieldCallbacks& f = field.edit()->field_callbacks;
  EXPECT_TRUE(f.binding);
  EXPECT_TRUE(f.on_change);
  EXPECT_TRUE(f.key_filter);
  EXPECT_TRUE(f.on_submit);
  // The chain sets none of these slots, so a setter that wrote to the wrong one would show here.
  EXPECT_FALSE(f.decoration_first || f.decoration_second || f.seventh);

  Call call;
  EditState& projected = f.binding(call.states);
  // The addresses are compared because the binding must yield the application's own draft, not a
  // copy: edits made through it have to reach the state.
  EXPECT_EQ(&projected, &call.app.draft);
  f.on_change(call.states, call.tx);
  f.on_submit(call.states, call.tx);
  EXPECT_EQ(call.app.changes, 1);
  EXPECT_EQ(call.app.submits, 1);
  // Only the submit callback asks for a commit, so the flag proves that the transaction passed in
  // is the one it received.
  EXPECT_TRUE(call.tx.commit);

  // Without an edit record there is nothing to bind: the element stays as it was.
  const El text = bound(El::text("plain"));
  EXPECT_EQ(text.edit(), nullptr);
  // The setters do not fall back to the general handler table either.
  EXPECT_FALSE(text.handlers_record());
}

// An input holds its spans twice: in the edit record, which keeps what was set, and in the text
// body, which is what gets shown. Masking empties the second and leaves the first.
TEST(FieldBuilders, SpansOnAnInputAreKeptOverItsTextAndShown) {
  TextSpan bold;
  bold.start = 0;
  bold.end = 2;
  bold.weight = 700.0f;
  const El field = input().spans({bold});
  ASSERT_EQ(field.edit()->spans.size(), 1u);
  ASSERT_EQ(field.text_body()->spans.size(), 1u);
  EXPECT_EQ(field.text_body()->spans[0].weight, 700.0f);

  // A hidden secure field shows none of them.
  EditState secret = EditState::from_text("hunter2");
  secret.set_secure(true);
  const El masked = El::text_input(secret, TextStyle{}).spans({bold});
  EXPECT_EQ(masked.edit()->spans.size(), 1u);
  EXPECT_TRUE(masked.text_body()->spans.empty());
}

TEST(FieldBuilders, SpansOnATextAreNormalisedInACopyOfTheRecord) {
  TextSpan wide, inner;
  wide.start = 0;
  wide.end = 6;
  wide.weight = 700.0f;
  inner.start = 2;
  inner.end = 4;
  inner.italic = 1;
  const El original = El::text("abcdef");
  // The copy shares its text record with `original`, so the setter has to copy that record before
  // changing it; the check on `original` below depends on this.
  El changed = El(original).spans({wide, inner});
  const std::vector<TextSpan>& runs = changed.text_body()->spans;
  // The overlap is cut at the inner span's ends: 0 to 2, 2 to 4 and 4 to 6. The middle run
  // combines both spans, with weight 700 and italic 1.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].start, 2u);
  EXPECT_EQ(runs[1].end, 4u);
  EXPECT_EQ(runs[1].weight, 700.0f);
  EXPECT_EQ(runs[1].italic, 1);
  EXPECT_TRUE(original.text_body()->spans.empty());
  // A group has no text, and setting spans does not create one.
  EXPECT_EQ(El::group().spans({wide}).text_body(), nullptr);
}

TEST(FieldBuilders, FurtherTextsEmptyMeansAbsent) {
  // The rows go through the argument forms a caller may use: a view, a literal, a string, an
  // optional and nullopt. Each writes slot 1, and slot 0 must stay empty.
  struct Case {
    std::string name;
    El el;
    std::optional<std::string> want;
  };
  std::vector<Case> cases;
  cases.push_back({"slice", El::group().further_text(1, std::string_view("tip")), "tip"});
  cases.push_back({"literal", El::group().further_text(1, "tip"), "tip"});
  cases.push_back({"owned", El::group().further_text(1, std::string("tip")), "tip"});
  cases.push_back({"empty slice", El::group().further_text(1, std::string_view()), std::nullopt});
  cases.push_back({"empty owned", El::group().further_text(1, std::optional<std::string>("")), std::nullopt});
  cases.push_back({"none clears", El::group().further_text(1, "tip").further_text(1, std::nullopt), std::nullopt});
  cases.push_back({"empty clears", El::group().further_text(1, "tip").further_text(1, ""), std::nullopt});
  for (const Case& c : cases) {
    EXPECT_EQ(c.el.further_texts()[1], c.want) << c.name;
    EXPECT_FALSE(c.el.further_texts()[0]) << c.name;
  }
  // The label is present even when empty.
  EXPECT_EQ(El::group().label("").label(), std::optional<std::string>(""));
}

TEST(FieldBuilders, DecorationPairIsSharedAndReplaced) {
  struct Inset {
    float x, y;
  };
  const El a = El::group().decor_pair(Inset{1, 2}, Inset{3, 4});
  const El b = a;
  ASSERT_NE(a.decor_pair<Inset>(), nullptr);
  EXPECT_EQ((*a.decor_pair<Inset>())[1].x, 3.0f);
  // Equal addresses show that copying an element shares the pair instead of duplicating it.
  EXPECT_EQ(a.decor_pair<Inset>(), b.decor_pair<Inset>());  // one shared pair

  // Replacing the pair on a copy must give that copy a new one, since writing into the shared pair
  // would change `a` and `b` too.
  const El c = El(b).decor_pair(Inset{5, 6}, Inset{7, 8});
  EXPECT_EQ((*c.decor_pair<Inset>())[0].y, 6.0f);
  EXPECT_EQ((*b.decor_pair<Inset>())[0].y, 2.0f);  // the copy it came from keeps its pair
  EXPECT_EQ(El::group().decor_pair<Inset>(), nullptr);

  // A memoised element with another pair is not reused.
  EXPECT_TRUE(commit::memo_reuse::same_element(b, a));
  EXPECT_FALSE(commit::memo_reuse::same_element(c, b));
}

}  // namespace
}  // namespace kelp::el
