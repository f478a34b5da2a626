// A small real view committed through the driver and the apply, twice per
// case: a header, a list of keyed rows and a text input. Each second commit
// adds, removes or reorders rows; the retained tree, the node ids, the focus
// and the released records are checked after it.
#include "kelp/el/visual.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/commit_driver/services.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "kelp/commit/flat_node.h"
#include "kelp/el/edit_state.h"
#include "kelp/el/el.h"
#include "kelp/runtime/cx.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::commit_driver {
namespace {

struct Rows {
  std::vector<std::string> keys;
  // Rows take presses. Focus options: a removed row hands the focus to the
  // list; the list delegates focus to `preferred`; row "a" listens for key
  // releases.
  bool successor = false;
  bool delegate = false;
  std::string preferred;
  bool key_up = false;
  bool input = true;    // the text input is built
  bool dialog = false;  // a modal layer is open
  // What the view leaves in its context's time scale and reduced-motion
  // switch (none: left as they came), and what it found there.
  std::optional<float> time_scale;
  std::optional<bool> reduced_motion;
  std::optional<std::pair<float, bool>> seen;
};

el::El row(const Rows& rows, const std::string& key) {
  el::El r = el::El::text("row " + key).key(key).size(300, 24).interaction_flag(true).on_press([](Rows&, el::Tx&) {});
  if (rows.successor) r.control_mut().focus_successor = "rows";
  if (key == rows.preferred) r.control_mut().preferred_focus = 1;
  if (rows.key_up && key == "a") r = std::move(r).on_key_up([](Rows&, const el::KeyEvent&, el::Tx&) { return true; });
  return r;
}

el::El driver_view(el::StateRef state) {
  Rows& rows = state.as<Rows>();
  if (runtime::Cx* cx = runtime::Cx::current()) {
    rows.seen = {cx->result_float, cx->result_byte != 0};
    if (rows.time_scale) cx->result_float = *rows.time_scale;
    if (rows.reduced_motion) cx->result_byte = *rows.reduced_motion ? 1 : 0;
  }
  el::El list = el::El::column().key("rows");
  if (rows.delegate) {
    list.control_mut().focus_scope = 1;
    list.control_mut().delegate_focus = 1;
  }
  for (const std::string& k : rows.keys) list = std::move(list).child(row(rows, k));
  el::El app = el::El::column().key("app").child(el::El().key("header").size(320, 40)).child(std::move(list));
  if (rows.input) app = std::move(app).child(el::El::text_input(el::EditState::from_text("hello"), {}).key("input").size(320, 30));
  if (rows.dialog)
    app = std::move(app).child(el::El().key("dialog").size(100, 100).on_dismiss(el::DismissFlag::Off, [](Rows&, el::Tx&) {}));
  return app;
}

struct DriverWindow {
  Driver* driver = nullptr;
  std::unique_ptr<runtime::Runtime> rt;

  explicit DriverWindow(std::vector<std::string> keys) {
    runtime::Services services = window_services();
    driver = &dynamic_cast<Driver&>(*services.commit);
    rt = std::make_unique<runtime::Runtime>(runtime::WindowDescription{}, driver_view, runtime::app_state(Rows{std::move(keys)}),
                                            true, std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"),
                                            320.0f, 480.0f, 1.0f, std::move(services));
  }
  Rows& rows() { return static_cast<runtime::AppStateOf<Rows>&>(*rt->state).value; }
  void commit() {
    runtime::Tx tx;
    rt->services.commit->commit(*rt, tx);
  }
  std::vector<std::string> row_paths() const {
    std::vector<std::string> out;
    for (const commit::FlatNode& n : rt->nodes)
      if (n.parent && rt->nodes[*n.parent].key == "rows") out.push_back(n.key_path);
    return out;
  }
  const commit::FlatNode* at(std::string_view suffix) const {
    for (const commit::FlatNode& n : rt->nodes)
      if (n.key_path.ends_with(suffix)) return &n;
    return nullptr;
  }
};

TEST(Driver, TheFirstCommitBuildsTheTreeTheFullWayAndLaysItOut) {
  DriverWindow w({"a", "b"});
  w.commit();
  EXPECT_EQ(w.driver->last_road, commit::Road::Full);
  EXPECT_EQ(w.driver->state.applies, 1u);
  EXPECT_EQ(w.rt->commit_count, 1u);
  ASSERT_NE(w.at("/rows/b"), nullptr);
  EXPECT_EQ(w.at("/rows/b")->frame.y, 24.0f);
  // The node list, the store and the maps agree.
  EXPECT_EQ(w.driver->retained.list.size(), 0u);  // lent back to the runtime
  for (std::uint32_t i = 0; i < w.rt->nodes.size(); ++i) {
    EXPECT_EQ(w.driver->retained.id_map.at(w.rt->nodes[i].id), i);
    EXPECT_EQ(w.driver->retained.path_map.at(w.rt->nodes[i].key_path), w.rt->nodes[i].id);
  }
}

TEST(Driver, ASecondCommitKeepsTheIdsOfKeptRowsAndRemovedOnesLeaveAsGhosts) {
  struct Case {
    const char* name;
    std::vector<std::string> before, after;
    std::optional<std::string> focus_before;
    bool focus_kept;
  };
  const std::vector<Case> cases{
      {"add a row", {"a", "b"}, {"a", "c", "b"}, "/rows/b", true},
      {"remove the focused row", {"a", "b", "c"}, {"a", "c"}, "/rows/b", false},
      {"reorder rows", {"a", "b", "c"}, {"c", "a", "b"}, "/input", true},
  };
  for (const Case& c : cases) {
    DriverWindow w(c.before);
    w.commit();
    std::map<std::string, commit::NodeId> ids;
    std::map<std::string, el::Weak<el::TextBody>> bodies;
    for (const commit::FlatNode& n : w.rt->nodes) {
      ids[n.key_path] = n.id;
      if (n.text) bodies[n.key_path] = el::Weak<el::TextBody>(n.text);
    }
    const std::string focus = c.focus_before ? w.at(*c.focus_before)->key_path : "";
    w.rt->focused_key = focus;
    w.rows().keys = c.after;
    w.commit();

    // A removed row stays as a ghost after the real rows while its exit plays.
    std::vector<std::string> want;
    std::vector<std::string> gone;
    for (const std::string& k : c.after) want.push_back(w.at("/rows")->key_path + "/" + k);
    for (const std::string& k : c.before)
      if (std::ranges::find(c.after, k) == c.after.end()) gone.push_back(w.at("/rows")->key_path + "/" + k);
    want.insert(want.end(), gone.begin(), gone.end());
    EXPECT_EQ(w.row_paths(), want) << c.name;
    for (const std::string& path : gone)
      EXPECT_EQ(w.rt->motion->presence_state(ids.at(path)).first, kelp_motion::Leaving) << c.name << " " << path;
    for (const commit::FlatNode& n : w.rt->nodes) {
      if (const auto it = ids.find(n.key_path); it != ids.end()) {
        EXPECT_EQ(n.id, it->second) << c.name << " " << n.key_path;
      } else {
        EXPECT_TRUE(std::none_of(ids.begin(), ids.end(), [&](const auto& e) { return e.second == n.id; }))
            << c.name << ": a new node took an old id";
      }
    }
    // The view built every record afresh: kept nodes hold the new records
    // under their old ids, and the old tree was released but for the ghosts.
    for (const auto& [path, weak] : bodies) {
      const bool ghost = std::ranges::find(gone, path) != gone.end();
      EXPECT_EQ(weak.lock().get() != nullptr, ghost) << c.name << " " << path;
    }
    for (const commit::FlatNode& n : w.rt->nodes) {
      if (n.text) {
        EXPECT_EQ(n.text.use_count(), 1u) << c.name << " " << n.key_path;
      }
    }
    EXPECT_TRUE(w.driver->state.spare.empty()) << c.name;
    EXPECT_EQ(w.rt->focused_key, c.focus_kept ? std::optional<std::string>(focus) : std::nullopt) << c.name;
    EXPECT_EQ(w.driver->state.focus_at_last_commit, std::optional<std::string>(focus)) << c.name;
  }
}

// Focus after a commit: a removed focused row names the list as its
// successor; a delegating list passes the focus on to its preferred row.
TEST(Driver, FocusGoesToTheSuccessorOrThePreferredElementOfADelegatingScope) {
  struct Case {
    const char* name;
    Rows before;
    std::vector<std::string> after;
    std::string focused;
    std::optional<std::string> want;
  };
  const std::vector<Case> cases{
      {"a removed row without a successor", {.keys = {"a", "b", "c"}}, {"a", "c"}, "b", std::nullopt},
      {"a removed row with a successor", {.keys = {"a", "b", "c"}, .successor = true}, {"a", "c"}, "b", "a"},
      {"a delegating list", {.keys = {"a", "b", "c"}, .delegate = true, .preferred = "c"}, {"a", "b", "c"}, "a", "c"},
      {"a delegating list focused on its preferred row", {.keys = {"a", "b"}, .delegate = true, .preferred = "b"},
       {"a", "b"}, "b", "b"},
  };
  for (const Case& c : cases) {
    DriverWindow w(c.before.keys);
    w.rows() = c.before;
    w.commit();
    const std::string rows_path = w.at("/rows")->key_path;
    w.rt->focused_key = rows_path + "/" + c.focused;
    w.rows().keys = c.after;
    w.commit();
    EXPECT_EQ(w.rt->focused_key, c.want ? std::optional<std::string>(rows_path + "/" + *c.want) : std::nullopt)
        << c.name;
  }
}

// What the keyboard code derives from the tree is derived from the new one.
TEST(Driver, KeyReleaseListenersAreFoundInTheAppliedTree) {
  DriverWindow w({"a", "b"});
  w.commit();
  EXPECT_FALSE(w.rt->key_state.key_up_listeners);
  w.rows().key_up = true;
  w.commit();
  EXPECT_TRUE(w.rt->key_state.key_up_listeners);
}

// A commit that removes, hides or disables the element a press is on lets the
// press go; a press kept by the tree stays.
TEST(Driver, APressLetsGoWhenItsElementLeavesTheTree) {
  struct Case {
    const char* name;
    std::string pressed;  // a row key, or "input" for a press in the field
    Rows after;
    bool kept;
  };
  const std::vector<Case> cases{
      {"a kept row", "b", {.keys = {"a", "b"}}, true},
      {"a removed row", "b", {.keys = {"a"}}, false},
      {"a modal opening over the row", "a", {.keys = {"a", "b"}, .dialog = true}, false},
      {"a kept field", "input", {.keys = {"a", "b"}}, true},
      {"a removed field", "input", {.keys = {"a", "b"}, .input = false}, false},
  };
  for (const Case& c : cases) {
    DriverWindow w({"a", "b"});
    w.commit();
    const bool field = c.pressed == "input";
    const std::string path = w.at(field ? "/input" : "/rows/" + c.pressed)->key_path;
    window_state::PointerState& ptr = w.rt->input.pointer;
    ptr.press = window_state::PressRecord{.key = path};
    ptr.press_inside = true;
    w.rt->held_press = runtime::HeldPress{.key = path, .due = 1.0};
    if (field) {
      w.rt->focused_key = path;  // a press in a field focuses it
      ptr.presses.press(path, 0.0, {}, 0.5, false);
      ptr.presses.pending.push_back({.key = path, .phase = window_state::EditPhase::drag});
    }
    w.rows() = c.after;
    w.commit();
    EXPECT_EQ(ptr.press.has_value(), c.kept) << c.name;
    EXPECT_EQ(ptr.press_inside, c.kept) << c.name;
    EXPECT_EQ(w.rt->held_press.has_value(), c.kept) << c.name;
    if (!field) continue;
    EXPECT_EQ(ptr.presses.target.has_value(), c.kept) << c.name;
    ASSERT_EQ(ptr.presses.pending.size(), 1u) << c.name;
    EXPECT_EQ(ptr.presses.pending.front().phase, c.kept ? window_state::EditPhase::drag : window_state::EditPhase::ended) << c.name;
  }
}

// The remembered focus stands in when nothing is focused; a held press
// leaves it as it was before the press.
TEST(Driver, TheFocusIsRememberedOnlyWhileNoPressIsHeld) {
  DriverWindow w({"a", "b", "c"});
  w.commit();
  const std::string rows = w.at("/rows")->key_path;
  w.rt->focused_key = rows + "/a";
  w.commit();
  EXPECT_EQ(w.driver->state.focus_carry.remembered, rows + "/a");
  w.rt->input.pointer.press = window_state::PressRecord{.key = rows + "/b"};
  w.rt->focused_key = rows + "/c";
  w.commit();
  EXPECT_EQ(w.driver->state.focus_carry.remembered, rows + "/a") << "held press";
  w.rt->input.pointer.press.reset();
  w.commit();
  EXPECT_EQ(w.driver->state.focus_carry.remembered, rows + "/c") << "released";
}

// A removed row that is still playing its exit when the focus names it does
// not pass the focus to its successor a second time.
TEST(Driver, ALeavingElementNamesNoSuccessor) {
  DriverWindow w({"a", "b", "c"});
  w.rows().successor = true;
  w.commit();
  const std::string rows = w.at("/rows")->key_path;
  w.rt->focused_key = rows + "/b";
  w.rows().keys = {"a", "c"};
  w.commit();
  ASSERT_EQ(w.rt->focused_key, rows + "/a") << "the row left: its successor";
  ASSERT_EQ(w.rt->motion->presence_state(w.at("/rows/b")->id).first, kelp_motion::Leaving);
  w.rt->focused_key = rows + "/b";
  w.commit();
  EXPECT_EQ(w.rt->focused_key, std::nullopt);
}

// A view finds the window's time scale and reduced-motion switch in its
// context; what it leaves there is what the window runs with after the commit.
TEST(Driver, TheViewLeavesTheTimeScaleAndTheReducedMotionSwitchTheWindowRunsWith) {
  struct Case {
    const char* name;
    std::optional<float> time_scale;
    std::optional<bool> reduced_motion;
    float want_scale;
    bool want_reduced;
  };
  const Case cases[] = {
      {"left as they came", std::nullopt, std::nullopt, 2.0f, true},
      {"slowed down, motion allowed", 0.25f, false, 0.25f, false},
      {"paused", 0.0f, std::nullopt, 0.0f, true},
  };
  for (const Case& c : cases) {
    DriverWindow w({"a"});
    w.rt->motion_time.time_scale = 2.0f;
    w.rt->reduced_motion = true;
    w.rows().time_scale = c.time_scale;
    w.rows().reduced_motion = c.reduced_motion;
    w.commit();
    EXPECT_EQ(w.rows().seen, (std::pair<float, bool>{2.0f, true})) << c.name;
    EXPECT_EQ(w.rt->motion_time.time_scale, c.want_scale) << c.name;
    EXPECT_EQ(w.rt->reduced_motion, c.want_reduced) << c.name;
  }
}

TEST(Driver, AWindowThatFitsItsContentAsksForTheContentHeight) {
  DriverWindow w({"a", "b", "c"});
  w.driver->state.fit.fit_to_content = true;
  w.commit();
  ASSERT_TRUE(w.driver->state.fit.request.has_value());
  // header 40 + three rows of 24 + input 30, at once on the first apply
  EXPECT_EQ(w.driver->state.fit.request->height, 142.0f);
  EXPECT_FALSE(w.driver->state.fit.request->animate);
  w.driver->state.fit.request.reset();
  w.rows().keys.push_back("d");
  w.commit();
  ASSERT_TRUE(w.driver->state.fit.request.has_value());
  EXPECT_EQ(w.driver->state.fit.request->height, 166.0f);
  EXPECT_TRUE(w.driver->state.fit.request->animate);
}

}  // namespace
}  // namespace kelp::runtime::commit_driver
