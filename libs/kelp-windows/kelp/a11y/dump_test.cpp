#include "kelp/a11y/dump.h"

#include <gtest/gtest.h>

#include <limits>

#include "kelp/a11y/testing/window.h"

namespace kelp::a11y::dump {
namespace {

using node::Node;
using node::Role;

std::string text_of(const json::Value& v) {
  std::string out;
  v.to_json(out);
  return out;
}

node::Bounds box(double x0, double y0, double x1, double y1) { return {.x0 = x0, .y0 = y0, .x1 = x1, .y1 = y1}; }

TEST(AccessibilityDump, AnEmptyWindowPrintsItsRootAlone) {
  Node root{.role = Role::window, .name = "Talvo"};
  root.transform = std::array<double, 6>{2, 0, 0, 2, 5, 5};  // the window's scale is not printed
  root.bounds = box(0, 0, 320, 200);
  const tree::TreeUpdate update{.nodes = {{1, root}}, .tree = tree::TreeInfo{}, .focus = 1};
  EXPECT_EQ(text_of(write_accessibility(update, false)),
            R"({"bounds":[0.0,0.0,320.0,200.0],"name":"Talvo","role":"window"})")
      << "the root never prints focused, even when the focus is 1";
  EXPECT_TRUE(write_accessibility({.nodes = {{5, root}}, .tree = tree::TreeInfo{}}, false).is_null())
      << "the named root is missing";
}

TEST(AccessibilityDump, NodesPrintTheirMembersInOrder) {
  constexpr std::uint64_t kButton = 2 << 16, kSave = 3 << 16, kDisk = 4 << 16, kHeading = 5 << 16,
                          kList = 6 << 16, kRow = 7 << 16, kRun = kSave | 1, kMissing = 99 << 16;
  Node root{.role = Role::window, .children = {kButton, kHeading, kList, kMissing}};
  Node button{.role = Role::button, .children = {kSave, kDisk}, .key = "save"};
  button.add(node::Action::click);
  button.add(node::Action::focus);
  button.add(node::Action::scroll_right);  // has no word
  button.bounds = box(10.25, 10.24, 20.25, 10.2);  // a height of -0.04
  Node save{.role = Role::label, .children = {kRun}, .value = "Save"};
  Node run{.role = Role::text_run, .value = "Save", .character_lengths = {1, 1, 1, 1}};
  Node disk{.role = Role::image, .name = "disk"};
  Node heading{.role = Role::heading, .name = "Tab \"one\"\n", .description = "\x01"};
  heading.level = 0;
  heading.position_in_set = 2;
  heading.size_of_set = 7;
  heading.toggled = node::Toggled::off;
  heading.expanded = false;
  heading.selected = true;
  heading.invalid = true;
  heading.sort = node::SortOrder::ascending;
  heading.numeric_value = 5;
  heading.min_numeric_value = -std::numeric_limits<double>::infinity();
  heading.max_numeric_value = 10;
  heading.active_descendant = kButton;
  Node list{.role = Role::list, .children = {kRow}};
  list.transform = std::array<double, 6>{1, 0, 0, 1, 0, -120};
  list.bounds = box(0, 150, 100, 190);
  list.scroll_y = node::ScrollValue{.value = 120, .min = 0, .max = 500};
  list.clips_children = true;
  list.live = node::Live::polite;
  Node row{.role = Role::list_item, .name = "Row"};
  row.bounds = box(0, 160, 100, 180);
  const tree::TreeUpdate update{
      .nodes = {{1, root}, {kButton, button}, {kSave, save}, {kRun, run}, {kDisk, disk}, {kHeading, heading},
                {kList, list}, {kRow, row}},
      .tree = tree::TreeInfo{},
      .focus = kHeading};
  const json::Value v = write_accessibility(update, false);
  const json::Value::Array& children = *v.as_object()->at("children").as_array();
  ASSERT_EQ(children.size(), 3u) << "a child missing from the update leaves no trace";
  EXPECT_EQ(text_of(children[0]),
            R"({"actions":["click","focus"],"bounds":[10.3,10.2,10.0,-0.0],"children":[{"name":"Save","role":"label"},)"
            R"({"name":"disk","role":"image"}],"key":"save","name":"Save disk","role":"button"})")
      << "a label's value is its name; a button is named by its label and image children";
  EXPECT_EQ(text_of(children[1]),
            R"({"activeDescendant":"save","description":"\u0001","level":1,"name":"Tab \"one\"\n","position":3,)"
            R"("range":[5.0,null,10.0,null],"role":"heading","setSize":7,"sort":"ascending",)"
            R"("states":["focused","invalid","unchecked","collapsed","selected"]})");
  EXPECT_EQ(text_of(children[2]),
            R"({"bounds":[0.0,30.0,100.0,40.0],"children":[{"bounds":[0.0,40.0,100.0,20.0],"name":"Row",)"
            R"("role":"list-item"}],"role":"list","scroll":[0.0,120.0,500.0],"states":["live-polite","clips"]})")
      << "a scroll container's translation moves itself and its children";

  const json::Value with_runs = write_accessibility(update, true);
  const json::Value& label = with_runs.as_object()->at("children").as_array()->at(0).as_object()->at("children");
  EXPECT_EQ(text_of(label.as_array()->at(0).as_object()->at("children")),
            R"([{"chars":4,"role":"text-run","value":"Save"}])");
}

TEST(AccessibilityDump, TheToolingTreeOfARealWindow) {
  testing::Window w;
  const json::Value v = write_accessibility(tree::full_update(w.runtime(), ""), false);
  const std::string text = text_of(v);
  EXPECT_EQ(v.as_object()->count("name"), 0u) << "no title and no adapter: no name";
  EXPECT_NE(text.find(R"("key":"ok","name":"Save","role":"button")"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("key":"greeting","name":"Hello","role":"label")"), std::string::npos) << text;
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  EXPECT_EQ(text.find("text-run"), std::string::npos);
}

}  // namespace
}  // namespace kelp::a11y::dump
