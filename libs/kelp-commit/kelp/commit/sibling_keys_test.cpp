/*
 * Builds small element trees and checks the key check, the renaming, the printed report and the
 * collected edit states against them. The duplicate tests run root_duplicate_keys, which changes
 * the tree in place, and then read the keys back from the children. The printing test depends on a
 * per-thread list of reported keys that outlives a single call.
 */
#include "kelp/commit/sibling_keys.h"
#include "kelp/el/el.h"

#include <gtest/gtest.h>

namespace kelp::commit {
namespace {

using el::El;

std::vector<std::optional<std::string>> child_keys(const El& e) {
  std::vector<std::optional<std::string>> keys;
  for (const El& c : e.children()) keys.push_back(c.key());
  return keys;
}

// A null entry makes a child without a key, which takes a place in the list but can't repeat
// another.
El keyed_list(std::initializer_list<const char*> keys) {
  El e = El::column();
  for (const char* k : keys) e = std::move(e).child(k ? El::group().key(k) : El::group());
  return e;
}

std::string expected_message(std::string_view key, std::string_view parent) {
  return "duplicate sibling key " + std::string(key) + " under " + std::string(parent) + ": first at " +
         std::string(kUnknownLocation) + ", again at " + std::string(kUnknownLocation) + "; give siblings unique keys";
}

TEST(SiblingKeys, RepeatsAreRenamedAndReported) {
  using Keys = std::vector<std::optional<std::string>>;
  struct Case {
    El tree;
    Keys renamed;
    std::size_t reports;
  };
  // The row with k0 to k6 and a second k0 has eight keys, the most that are compared pairwise; the
  // two rows after it have nine and go through the sorted hashes, once without and once with a
  // repeat.
  Case cases[] = {
      {keyed_list({"a", "b", "a"}), Keys{"a", "b", "a#dup1"}, 1},
      {keyed_list({"a", "b", "a", "a#dup1"}), Keys{"a", "b", "a#dup2", "a#dup1"}, 1},
      {keyed_list({"a", "a", "a"}), Keys{"a", "a#dup1", "a#dup2"}, 2},
      {keyed_list({nullptr, nullptr, "x"}), Keys{std::nullopt, std::nullopt, "x"}, 0},
      {keyed_list({"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k0"}),
       Keys{"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k0#dup1"}, 1},
      {keyed_list({"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8"}),
       Keys{"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8"}, 0},
      {keyed_list({"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k0"}),
       Keys{"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k0#dup1"}, 1},
  };
  for (Case& c : cases) {
    // Must run before root_duplicate_keys, which renames the repeats and so would make a failing
    // tree pass.
    const bool passes = subtree_check(c.tree);
    const std::vector<DuplicateKey> reports = root_duplicate_keys(c.tree);
    EXPECT_EQ(passes, c.reports == 0);
    EXPECT_EQ(reports.size(), c.reports);
    EXPECT_EQ(child_keys(c.tree), c.renamed);
  }
}

TEST(SiblingKeys, ANestedRepeatIsReportedWithItsParentsPath) {
  // The root has no key, so its path is "#0" and the list below it is reported as "#0/list".
  El root = El::group().child(El::group().key("list").child(El::group().key("r")).child(El::group().key("r")));
  const std::vector<DuplicateKey> reports = root_duplicate_keys(root);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], (DuplicateKey{"r", expected_message("r", "#0/list")}));
  EXPECT_EQ(child_keys(root.children()[0]), (std::vector<std::optional<std::string>>{"r", "r#dup1"}));
}

TEST(SiblingKeys, SharedSiblingsCountAndAreMergedWhenRenamed) {
  // The handle kept here is a second holder of the list, so merging has to copy the items; the
  // last expectation depends on that.
  auto shared = el::Rc<el::SharedChildren>::make(el::SharedChildren{.items = {El::group().key("a")}});
  El root = El::group().shared_children(shared).child(El::group().key("a"));
  EXPECT_FALSE(subtree_check(root));
  root_duplicate_keys(root);
  EXPECT_FALSE(root.shared_children());
  EXPECT_EQ(child_keys(root), (std::vector<std::optional<std::string>>{"a", "a#dup1"}));
  EXPECT_EQ(shared->items[0].key(), "a");  // the shared list itself is untouched
}

TEST(SiblingKeys, AVirtualStacksOwnRowsAreExempt) {
  El stack = keyed_list({"a", "a"}).virtualize(10);
  EXPECT_TRUE(subtree_check(stack));
}

TEST(SiblingKeys, EachKeyIsPrintedOncePerThread) {
  // Both records carry the same key with different messages: only m1 is printed, in the first
  // call, and the second call adds nothing.
  const std::vector<DuplicateKey> records{{"only-once-key", "m1"}, {"only-once-key", "m2"}};
  ::testing::internal::CaptureStderr();
  dedupe_keys(records);
  dedupe_keys(records);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "kelp: m1; the later one is renamed only-once-key#dupN\n");
}

TEST(EditStates, LiveStatesAreKeptByPathAndHiddenOnesMarkedNotLive) {
  const auto field = [](bool live) {
    El e = El::text_input(el::EditState{}, el::TextStyle{}).key("f");
    e.edit_mut()->live = live;
    // The walk only tests that an editor is set, so any non-null pointer will do; without one the
    // field would be left out.
    e.edit_mut()->editor = std::make_shared<int>(1);
    return e;
  };
  El root = El::group()
                .key("root")
                .child(El::group().child(field(true)))
                .child(El::group().hidden().child(field(true)))
                .child(field(false).key("dead"));
  EditStates out;
  collect_edit_states(root, "", 0, false, out);
  // The field keyed "dead" is not live and gets no entry; the hidden group's field is kept, but
  // its copy is marked not live.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(out.at("root/#0/f")->live);
  EXPECT_FALSE(out.at("root/#1/f")->live);
}

}  // namespace
}  // namespace kelp::commit
