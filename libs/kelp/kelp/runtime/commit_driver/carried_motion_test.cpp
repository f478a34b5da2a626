// Memoised sections handed back through real runtime frames while motion runs beside
// them: a label's size spring, a taller row that pushes the sections below, a scale
// that springs away and back, a colour change. Whatever the apply passes over (reused
// spans, nodes carried over unchanged), every node must move as it does in a runtime
// that takes every node through the whole motion step (a trace attached keeps nothing).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/memoise.h"
#include "kelp/el/el.h"
#include "kelp/el/motion_prop.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/phase_timer.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

using el::El;

struct SectionLook {
  std::string text = "label";
  float scale = 1.0f;
  el::Color row = {0.2f, 0.2f, 0.2f, 1};
  float row_height = 0;  // 0: as tall as its label
  bool operator==(const SectionLook&) const = default;
};

// A section is built again only when its look changed; otherwise the view hands back
// its last build, which the commit carries over.
struct Sections {
  std::vector<SectionLook> looks = std::vector<SectionLook>(6);
  std::vector<std::optional<SectionLook>> built_for = std::vector<std::optional<SectionLook>>(6);
  std::vector<El> built = std::vector<El>(6);
  std::uint64_t builds = 0;
};

El carried_section(std::size_t i, const SectionLook& look, std::uint64_t build) {
  std::vector<El> rows;
  for (int r = 0; r < 3; ++r) {
    El label = El::text(r == 1 ? look.text : "row " + std::to_string(r)).key("l");
    El row = El::group().key("r" + std::to_string(r)).width(160).padding_x(4).background(look.row);
    if (r == 1) {
      label = std::move(label).scale(look.scale);
      if (look.row_height > 0) row = std::move(row).height(look.row_height);
    }
    rows.push_back(std::move(row).child(std::move(label)));
  }
  // Children held in one shared record: a copy of the section is the very element.
  El s = El::column()
             .key("s" + std::to_string(i))
             .gap(2)
             .shared_children(el::Rc<el::SharedChildren>::make(el::SharedChildren{.items = std::move(rows)}));
  auto handle = std::make_shared<const el::MemoHandle>(
      el::MemoHandle{.key = (std::uint64_t{i} + 1) << 32 | build, .valid = true, .element = s});
  return std::move(s).memo(std::move(handle));
}

El sections_view(el::StateRef state) {
  Sections& sections = state.as<Sections>();
  El root = El::column().key("app").padding(8);
  for (std::size_t i = 0; i < sections.looks.size(); ++i) {
    if (sections.built_for[i] != sections.looks[i]) {
      sections.built[i] = carried_section(i, sections.looks[i], ++sections.builds);
      sections.built_for[i] = sections.looks[i];
    }
    root = std::move(root).child(El(sections.built[i]));
  }
  return root;
}

std::unique_ptr<Runtime> sections_window(bool keeps_nothing) {
  auto rt = std::make_unique<Runtime>(
      WindowDescription{}, sections_view, app_state(Sections{}), true,
      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 400.0f, 600.0f, 1.0f,
      paint::window_services());
  rt->trace_attached = keeps_nothing;
  rt->tick = [](el::StateRef, Tx&, double) { return true; };
  return rt;
}

Sections& sections_of(Runtime& rt) { return static_cast<AppStateOf<Sections>&>(*rt.state).value; }

// Every node of both windows: its shown place and look, its scale track, its marks.
void expect_same_motion(Runtime& kept, Runtime& fresh, const std::string& where) {
  ASSERT_EQ(kept.nodes.size(), fresh.nodes.size()) << where;
  const auto scale = el::prop_id(el::MotionProp::element_scale);
  for (std::size_t i = 0; i < kept.nodes.size(); ++i) {
    const commit::FlatNode& a = kept.nodes[i];
    const commit::FlatNode& b = fresh.nodes[i];
    const std::string at = where + " " + a.key_path;
    ASSERT_EQ(a.key_path, b.key_path) << at;
    EXPECT_EQ(a.scale_tracked, b.scale_tracked) << at;
    EXPECT_EQ(a.group_rest, b.group_rest) << at;
    EXPECT_EQ(kept.motion->scalar(a.id, scale), fresh.motion->scalar(b.id, scale)) << at;
    EXPECT_EQ(kept.motion->store.has_motion(a.id), fresh.motion->store.has_motion(b.id)) << at;
    const auto ra = kept.motion->resolved(a.id);
    const auto rb = fresh.motion->resolved(b.id);
    ASSERT_EQ(ra.has_value(), rb.has_value()) << at;
    if (!ra) continue;
    EXPECT_EQ(ra->rect, rb->rect) << at;
    EXPECT_EQ(ra->fill, rb->fill) << at;
    EXPECT_EQ(ra->opacity, rb->opacity) << at;
    EXPECT_EQ(ra->scale_x, rb->scale_x) << at;
    EXPECT_EQ(ra->scale_y, rb->scale_y) << at;
  }
}

struct Step {
  int frame;
  std::function<void(Sections&)> change;
};

TEST(CarriedMotion, NodesPassedOverMoveAsInAWindowThatKeepsNothing) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a label grows while the other sections are handed back",
       {{2, [](Sections& s) { s.looks[1].text = "a label grown longer"; }}}},
      {"labels of two sections grow a few frames apart",
       {{2, [](Sections& s) { s.looks[4].text = "grown"; }}, {5, [](Sections& s) { s.looks[0].text = "grown too"; }}}},
      {"a taller row pushes the sections below", {{2, [](Sections& s) { s.looks[2].row_height = 40; }}}},
      {"a taller row pushes the sections below while a label among them grows",
       {{2, [](Sections& s) { s.looks[4].text = "a label grown longer"; }},
        {4, [](Sections& s) { s.looks[1].row_height = 40; }}}},
      {"a scale springs away, settles, and springs back",
       {{2, [](Sections& s) { s.looks[3].scale = 0.5f; }}, {90, [](Sections& s) { s.looks[3].scale = 1.0f; }}}},
      {"a scale springs back while a label beside it grows",
       {{2, [](Sections& s) { s.looks[3].scale = 0.5f; }},
        {88, [](Sections& s) { s.looks[0].text = "grown"; }},
        {90, [](Sections& s) { s.looks[3].scale = 1.0f; }}}},
      {"a row's colour changes",
       {{2,
         [](Sections& s) {
           s.looks[5].row = {0.6f, 0.1f, 0.1f, 1};
         }}}},
  };
  for (const Case& c : cases) {
    const auto kept = sections_window(false);
    const auto fresh = sections_window(true);
    for (int f = 0; f < 140; ++f) {
      for (const Step& step : c.steps) {
        if (step.frame != f) continue;
        step.change(sections_of(*kept));
        step.change(sections_of(*fresh));
      }
      kept->frame(0.016, 0.016);
      fresh->frame(0.016, 0.016);
      expect_same_motion(*kept, *fresh, std::string(c.name) + ", frame " + std::to_string(f));
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A virtual list of memoised rows, 20 points tall, in a viewport 100 points tall: the
// first five rows are in view, the next ones built below it. A row is handed back as
// built while its key and its height stay, so the commit carries it over.
struct ListFeed {
  std::string in_view = "a";      // the key prefix of the rows in view
  std::string below = "a";        // the key prefix of the other rows
  bool inserted = false;          // a row put in above the others
  std::uint64_t tall = ~0ULL;     // the index of a row 40 points tall
  std::uint64_t rebuilt = ~0ULL;  // the index of a row built again, as it was
  std::string label = "label";
};

std::string list_row_key(const ListFeed& f, std::uint64_t i) {
  if (f.inserted) return i == 0 ? "new" : f.in_view + std::to_string(i - 1);
  return (i < 5 ? f.in_view : f.below) + std::to_string(i);
}

El list_row(const ListFeed& f, std::uint64_t i) {
  const std::string key = list_row_key(f, i);
  const bool tall = i == f.tall;
  return commit::memoise(key, tall ? 2 : (i == f.rebuilt ? 3 : 1), [&key, tall] {
    return El::column().height(tall ? 40 : 20).width(200).child(El::text("row " + key).key("t"));
  });
}

El list_view(el::StateRef state) {
  const ListFeed& f = state.as<ListFeed>();
  El list = El::column().key("list").virtual_rows(list_row_key, list_row, 40, 20).growth({});
  return El::column()
      .key("app")
      .child(El::text(f.label).key("label"))
      .child(El::column().key("vp").scroll(el::ScrollKind::Plain).size(320, 100).child(std::move(list)));
}

std::unique_ptr<Runtime> list_window(bool keeps_nothing) {
  auto rt = std::make_unique<Runtime>(
      WindowDescription{}, list_view, app_state(ListFeed{}), true,
      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 400.0f, 600.0f, 1.0f,
      paint::window_services());
  rt->trace_attached = keeps_nothing;
  rt->tick = [](el::StateRef, Tx&, double) { return true; };
  return rt;
}

ListFeed& feed_of(Runtime& rt) { return static_cast<AppStateOf<ListFeed>&>(*rt.state).value; }

// Whether the list's rows were replaced in this frame: its keys changed and the change
// kept no row that was in view.
bool rows_replaced(const Runtime& rt) {
  for (const auto& [path, state] : rt.virtual_stacks) {
    if (path.ends_with("/list")) return state.list.keys_changed && !state.list.rows_survive;
  }
  return false;
}

// Whether the last commit carried some row of the list over from the commit before.
bool list_row_carried(const Runtime& rt) {
  for (std::uint32_t i = 0; i < rt.nodes.size(); ++i) {
    const commit::FlatNode& n = rt.nodes[i];
    if (!n.parent || !rt.nodes[*n.parent].key_path.ends_with("/list")) continue;
    if (std::ranges::any_of(rt.reused_ranges, [i](const auto& r) { return r.first <= i && i < r.first + r.count; }))
      return true;
  }
  return false;
}

// In the commit that replaces the rows in view, the rows built below them keep their
// keys, their places and their builds: the commit carries them over while the stack
// counts as one whose rows were replaced. They, and every node around them, must move
// as in a window that takes every node through the whole motion step.
TEST(CarriedMotion, RowsKeptBesideReplacedRowsMoveAsInAWindowThatKeepsNothing) {
  struct ListStep {
    int frame;
    std::function<void(ListFeed&)> change;
  };
  struct Case {
    const char* name;
    std::vector<ListStep> steps;
    int changed = 2;       // the frame of the key change the test looks at
    bool replaced = true;  // that change replaced the rows in view
  };
  const Case cases[] = {
      {"the rows in view are replaced", {{2, [](ListFeed& f) { f.in_view = "b"; }}}},
      {"every row is replaced, then the rows in view again while the new rows enter",
       {{2,
         [](ListFeed& f) {
           f.in_view = "b";
           f.below = "b";
         }},
        {6, [](ListFeed& f) { f.in_view = "c"; }}},
       6},
      {"the rows in view are replaced while a row below them grows",
       {{2,
         [](ListFeed& f) {
           f.in_view = "b";
           f.tall = 6;
         }}}},
      {"the rows in view are replaced while a row below them is built again as it was",
       {{2,
         [](ListFeed& f) {
           f.in_view = "b";
           f.rebuilt = 7;
         }}}},
      {"the rows in view are replaced, then a kept row grows and pushes the rows below",
       {{2, [](ListFeed& f) { f.in_view = "b"; }}, {40, [](ListFeed& f) { f.tall = 5; }}}},
      {"the rows in view are replaced while a label above the list grows",
       {{2,
         [](ListFeed& f) {
           f.in_view = "b";
           f.label = "a label grown longer";
         }}}},
      {"a row put in above the others: the rows survive", {{2, [](ListFeed& f) { f.inserted = true; }}}, 2, false},
  };
  // The commits report the runs they carried over.
  const bool timing = std::exchange(timing::thread_timing().frame_timing_on, true);
  for (const Case& c : cases) {
    const auto kept = list_window(false);
    const auto fresh = list_window(true);
    for (int f = 0; f < 120; ++f) {
      for (const ListStep& step : c.steps) {
        if (step.frame != f) continue;
        step.change(feed_of(*kept));
        step.change(feed_of(*fresh));
      }
      kept->frame(0.016, 0.016);
      fresh->frame(0.016, 0.016);
      if (f == c.changed) {
        EXPECT_EQ(rows_replaced(*kept), c.replaced) << c.name;
        EXPECT_TRUE(list_row_carried(*kept)) << c.name;
      }
      expect_same_motion(*kept, *fresh, std::string(c.name) + ", frame " + std::to_string(f));
      if (::testing::Test::HasFailure()) break;
    }
    if (::testing::Test::HasFailure()) break;
  }
  timing::thread_timing().frame_timing_on = timing;
}

}  // namespace
}  // namespace kelp::runtime
