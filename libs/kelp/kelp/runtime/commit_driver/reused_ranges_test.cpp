// Memoised sections whose nodes a commit takes over from the last one, through real
// runtime frames: after every change of the view, the window shows the very nodes a
// window that kept nothing shows (paths, parents, keys, roles, boxes, texts, paint and
// inherited flags), whether the taken-over ranges stayed where they were, moved to
// another index under the same paths, or moved to other paths (built afresh there).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/el/paint.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/runtime/timing/phase_timer.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

using el::El;

// With frame timing on, the apply records the node ranges a commit carried over.
struct TimingOn {
  bool saved = std::exchange(timing::thread_timing().frame_timing_on, true);
  ~TimingOn() { timing::thread_timing().frame_timing_on = saved; }
};

struct Section {
  std::string name;
  std::vector<std::string> rows;
};

// Sections built again only when their name or rows changed; each is memoised, its
// children in a shared list as a view's cached subtree holds them.
struct Doc {
  std::vector<Section> sections;
  bool keyed = true;  // unkeyed sections take their paths from their index
  bool inert = false;
  std::map<std::string, std::pair<std::vector<std::string>, El>> built;
};

El build_section(const Section& s, bool keyed) {
  std::vector<El> items{El::text(s.name).key("title")};
  for (std::size_t r = 0; r < s.rows.size(); ++r) {
    items.push_back(El::group()
                        .key("r" + std::to_string(r))
                        .height(20)
                        .background({0.2f, 0.1f * static_cast<float>(r % 5), 0.3f, 1})
                        .child(El::text(s.rows[r])));
  }
  El column = El::column().gap(2).shared_children(
      el::Rc<el::SharedChildren>::make(el::SharedChildren{.items = std::move(items)}));
  if (keyed) column = std::move(column).key("s-" + s.name);
  std::size_t key = std::hash<std::string>{}(s.name) ^ (keyed ? 1 : 2);
  for (const std::string& row : s.rows) key = key * 31 + std::hash<std::string>{}(row);
  auto handle = std::make_shared<const el::MemoHandle>(el::MemoHandle{.key = key, .valid = true, .element = column});
  return std::move(column).memo(std::move(handle));
}

El doc_view(el::StateRef state) {
  Doc& d = state.as<Doc>();
  El root = El::column().key("doc").padding(4).inert(d.inert);
  for (const Section& s : d.sections) {
    const std::string cache_key = s.name + (d.keyed ? "/k" : "/u");
    auto at = d.built.find(cache_key);
    if (at == d.built.end() || at->second.first != s.rows) {
      at = d.built.insert_or_assign(cache_key, std::make_pair(s.rows, build_section(s, d.keyed))).first;
    }
    root = std::move(root).child(El(at->second.second));
  }
  return root;
}

Doc first_doc() {
  Doc d;
  for (const char* name : {"alpha", "beta", "gamma", "delta"}) {
    d.sections.push_back({.name = name, .rows = {std::string(name) + " one", std::string(name) + " two", "three"}});
  }
  return d;
}

// What a node shows and inherits.
struct Shown {
  std::string path;
  std::optional<std::uint32_t> parent;
  std::optional<std::string> key;
  std::string role;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string text;
  std::optional<el::Color> background;
  bool inert = false, taken = false;
  bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* os) {
  *os << s.path << " parent " << (s.parent ? std::to_string(*s.parent) : "none") << " " << s.role << " [" << s.x0 << ","
      << s.y0 << "," << s.x1 << "," << s.y1 << "] '" << s.text << "'" << (s.inert ? " inert" : "")
      << (s.taken ? " taken" : "");
}

// Node by node, so that a failure names the first node that differs.
void expect_same(const std::vector<Shown>& shown, const std::vector<Shown>& expected) {
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    ASSERT_EQ(shown[i], expected[i]) << "node " << i;
  }
}

struct Window {
  std::unique_ptr<Runtime> rt;
  explicit Window(Doc doc)
      : rt(std::make_unique<Runtime>(
            WindowDescription{}, doc_view, app_state(std::move(doc)), true,
            std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 400.0f, 900.0f,
            1.0f, paint::window_services())) {
    rt->tick = [](el::StateRef, Tx&, double) { return true; };
    rt->frame(0.016, 0.016);
    rt->frame(0.016, 0.016);
  }
  Doc& doc() { return static_cast<AppStateOf<Doc>&>(*rt->state).value; }
  std::vector<Shown> shown() const {
    std::vector<Shown> out;
    // A removed section stays through its exit, after the live nodes, with its subtree; a
    // fresh window never had it.
    std::vector<bool> leaving;
    for (const commit::FlatNode& n : rt->nodes) {
      leaving.push_back(rt->motion->presence_state(n.id).first == kelp_motion::Leaving ||
                        (n.parent && leaving[*n.parent]));
      if (leaving.back()) continue;
      out.push_back({.path = n.key_path,
                     .parent = n.parent,
                     .key = n.key.copy(),
                     .role = std::string(n.role),
                     .x0 = n.rect.x0,
                     .y0 = n.rect.y0,
                     .x1 = n.rect.x1,
                     .y1 = n.rect.y1,
                     .text = n.text ? n.text->text : std::string(),
                     .background = n.props ? std::optional<el::Color>(n.props->background) : std::nullopt,
                     .inert = n.inert,
                     .taken = n.taken});
    }
    return out;
  }
};

TEST(ReusedRanges, EveryChangeShowsTheNodesAWindowThatKeptNothingShows) {
  const TimingOn timing_on;
  struct Case {
    std::string name;
    std::function<void(Doc&)> change;
    std::size_t reused;  // the ranges the changed frame takes over
  };
  const std::vector<Case> cases{
      {.name = "nothing", .change = [](Doc&) {}, .reused = 4},
      {.name = "one row's text", .change = [](Doc& d) { d.sections[1].rows[2] = "three, changed"; }, .reused = 3},
      {.name = "a row added, the later ranges shifted",
       .change = [](Doc& d) { d.sections[0].rows.push_back("four"); },
       .reused = 3},
      {.name = "a section in front",
       .change =
           [](Doc& d) {
             d.sections.insert(d.sections.begin(), {"new", {"x"}});
           },
       .reused = 4},
      {.name = "a middle section gone",
       .change = [](Doc& d) { d.sections.erase(d.sections.begin() + 1); },
       .reused = 3},
      {.name = "two sections swapped", .change = [](Doc& d) { std::swap(d.sections[0], d.sections[2]); }, .reused = 4},
      // Memoised sections are found again by path: moved to other paths, they are built afresh.
      {.name = "unkeyed: a section in front moves the others to other paths",
       .change =
           [](Doc& d) {
             d.keyed = false;
             d.sections.insert(d.sections.begin(), {"new", {"x"}});
           },
       .reused = 0},
      {.name = "the parent made inert", .change = [](Doc& d) { d.inert = true; }, .reused = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Doc start = first_doc();
    // The unkeyed case starts unkeyed: only the front section moves the paths.
    if (c.name.starts_with("unkeyed")) start.keyed = false;
    Window w(std::move(start));
    c.change(w.doc());
    w.rt->frame(0.016, 0.016);
    EXPECT_EQ(w.rt->reused_ranges.size(), c.reused);

    Doc changed = first_doc();
    c.change(changed);
    const Window fresh(std::move(changed));
    expect_same(w.shown(), fresh.shown());
    // The frame after takes every section over and still shows the same.
    w.rt->frame(0.016, 0.016);
    expect_same(w.shown(), fresh.shown());
  }
}

}  // namespace
}  // namespace kelp::runtime
