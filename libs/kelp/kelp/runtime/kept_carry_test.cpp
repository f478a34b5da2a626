// After a commit that carries memoised sections over, the kept node lists are moved
// with the runs instead of found again by a look at every node: each must still equal
// that look, frame after frame of a window whose sections are rebuilt, grow, shrink,
// move, open and close a modal, gain and lose key listeners and fields that take the
// focus.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/el/binding.h"
#include "kelp/el/el.h"
#include "kelp/el/handlers.h"
#include "kelp/el/hover_style.h"
#include "kelp/el/visual.h"
#include "kelp/keys/focus.h"
#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/commit_driver/scroll.h"
#include "kelp/runtime/focus_carry/focus_carry.h"
#include "kelp/runtime/index/kept_nodes.h"
#include "kelp/runtime/live/live_cell.h"
#include "kelp/runtime/live/node_sources.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/reads/layout_reads.h"
#include "kelp/runtime/reads/read_service.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

using el::El;

// One memoised section: rebuilt when any field changes, carried over otherwise.
struct Section {
  std::string key;
  int rows = 2;
  int stamp = 0;         // a change of text in its rows
  bool scrolls = false;  // a scroll viewport inside
  bool reader = false;   // a box bound to a live cell
  bool watcher = false;  // a box that watches its layout
  bool modal = false;    // a dismissable layer
  bool key_up = false;   // a box that hears key releases
  bool field = false;    // a text field that takes the focus when it arrives
  bool hover = false;    // a hover look that follows the focus within
  bool operator==(const Section&) const = default;
};

struct Sections {
  std::vector<Section> list;
};

std::uint64_t memo_key(const Section& s) {
  std::string words = s.key + "/" + std::to_string(s.rows) + "/" + std::to_string(s.stamp);
  for (const bool b : {s.scrolls, s.reader, s.watcher, s.modal, s.key_up, s.field, s.hover}) words += b ? '1' : '0';
  return std::hash<std::string>{}(words);
}

El section_el(const Section& s, const std::shared_ptr<const live::Live<live::Lanes>>& cell) {
  std::vector<El> items{El::group().height(20)};
  for (int r = 0; r < s.rows; ++r) {
    items.push_back(El::group()
                        .key("r" + std::to_string(r))
                        .height(20)
                        .child(El::text("row " + std::to_string(r) + " #" + std::to_string(s.stamp))));
  }
  if (s.scrolls) {
    items.push_back(El::column().key("vp").size(200, 40).scroll(el::ScrollKind::Plain).child(El().size(200, 90)));
  }
  if (s.reader) {
    el::Binding b;
    b.source = std::make_shared<live::BindingSource>(live::BindingSource{.cell = cell});
    b.kind = el::BoundProperty::opacity;
    items.push_back(El().key("reader").size(40, 20).set_binding(std::move(b)));
  }
  if (s.watcher) {
    El box = El().key("watcher").size(40, 20);
    box.handlers_mut().on_layout_tx = el::RectTxHandler([](el::HS, const el::Rect&, el::Tx&) {});
    items.push_back(std::move(box));
  }
  if (s.modal)
    items.push_back(El().key("modal").size(40, 20).on_dismiss(el::DismissFlag::Off, [](Sections&, el::Tx&) {}));
  if (s.key_up) {
    items.push_back(
        El().key("ears").size(40, 20).on_key_up([](Sections&, const el::KeyEvent&, el::Tx&) { return true; }));
  }
  if (s.field) {
    El field = El::text_input(el::EditState{}, {}).key("field").size(120, 24);
    if (el::EditField* e = field.edit_mut()) e->focus_on_appear = true;
    items.push_back(std::move(field));
  }
  if (s.hover)
    items.push_back(El().key("hover").size(40, 20).hover_style({.hover_amount = 0.1f, .focus_within = true}));
  El built = El::column().key(s.key).shared_children(
      el::Rc<el::SharedChildren>::make(el::SharedChildren{.items = std::move(items)}));
  auto handle =
      std::make_shared<const el::MemoHandle>(el::MemoHandle{.key = memo_key(s), .valid = true, .element = built});
  return std::move(built).memo(std::move(handle));
}

struct CarryWindow {
  std::shared_ptr<live::Live<live::Lanes>> cell = std::make_shared<live::Live<live::Lanes>>();
  std::unique_ptr<Runtime> rt;

  CarryWindow() {
    auto view = [cell = cell](el::StateRef state) {
      El app = El::column().key("app");
      for (const Section& s : state.as<Sections>().list) app = std::move(app).child(section_el(s, cell));
      return app;
    };
    rt = std::make_unique<Runtime>(
        WindowDescription{}, view, app_state(Sections{}), true,
        std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320.0f, 2000.0f,
        1.0f, paint::window_services());
  }

  void frame(const std::vector<Section>& sections) {
    rt->tick = [sections](el::StateRef state, Tx&, double) {
      state.as<Sections>().list = sections;
      return true;
    };
    rt->frame(0.016, 0.016);
  }

  commit_driver::Driver& driver() const { return dynamic_cast<commit_driver::Driver&>(*rt->services.commit); }
  commit_driver::StateScroll& scroll() const { return dynamic_cast<commit_driver::StateScroll&>(*rt->services.scroll); }
  ReadService& reads() const { return dynamic_cast<ReadService&>(*rt->services.reads); }
  // The last commit carried runs over, which the kept lists may follow.
  bool carried() const { return rt->node_succession.to.has_value() && !rt->node_succession.runs.empty(); }
};

std::vector<std::uint32_t> listed(std::span<const std::uint32_t> kept) { return {kept.begin(), kept.end()}; }

Section with(Section s, const std::function<void(Section&)>& change) {
  change(s);
  return s;
}

TEST(KeptCarry, ListsMovedWithTheCarriedRunsMatchALookAtEveryNode) {
  const Section a{.key = "a", .scrolls = true, .reader = true};
  const Section b{.key = "b", .watcher = true, .key_up = true};
  const Section c{.key = "c", .hover = true};
  const Section d{.key = "d", .rows = 3, .scrolls = true, .watcher = true};
  const Section modal{.key = "m", .modal = true};
  const Section field{.key = "f", .field = true};
  struct Step {
    const char* what;
    std::vector<Section> sections;
    bool carried = true;                         // the commit carried runs over
    bool modal = false;                          // a modal is open after it
    std::optional<std::string> focused_section;  // the focus lies in this section
  };
  const auto more = [](Section& s) { s.rows += 2; };
  const auto fewer = [](Section& s) { s.rows -= 1; };
  const auto restamp = [](Section& s) { ++s.stamp; };
  const std::vector<Step> steps = {
      {"the first tree", {a, b, c, d}, false},
      {"a row's text changes in the second section", {a, with(b, restamp), c, d}},
      {"the first section grows: the others move down", {with(a, more), with(b, restamp), c, d}},
      {"it shrinks again past where it was", {with(a, fewer), with(b, restamp), c, d}},
      {"two sections swap places", {with(a, fewer), c, with(b, restamp), d}},
      {"a section leaves", {with(a, fewer), c, d}},
      {"a modal opens between them: the focus goes into it", {with(a, fewer), c, modal, d}, true, true, "m"},
      {"the tree around it changes", {with(a, restamp), c, modal, d}, true, true, "m"},
      {"the modal closes", {with(a, restamp), c, d}},
      {"a section with key listeners comes back first", {b, with(a, restamp), c, d}},
      {"a field arrives and takes the focus", {b, with(a, restamp), field, c, d}, true, false, "f"},
      {"the sections before it change", {with(b, restamp), with(a, restamp), field, c, d}, true, false, "f"},
      {"the field's section moves to the front", {field, with(b, restamp), with(a, restamp), c, d}, true, false, "f"},
      {"the field leaves", {with(b, restamp), with(a, restamp), c, d}},
      {"a modal opens at the end", {with(b, restamp), with(a, restamp), c, d, modal}, true, true, "m"},
      {"everything but the modal leaves", {modal}, true, true, "m"},
      {"the modal leaves too", {}, false},
  };
  CarryWindow w;
  for (const Step& s : steps) {
    // The carry's lists of the old tree are those of the tree before this frame.
    const std::vector<std::uint32_t> old_looked_at = nodes_of_kind(w.rt->nodes, focus_carry::carry_looks_at);
    const std::optional<std::string> focused_before = w.rt->focused_key;
    w.frame(s.sections);
    Runtime& rt = *w.rt;
    const std::span<const commit::FlatNode> nodes = rt.nodes;
    EXPECT_EQ(w.carried(), s.carried) << s.what;
    EXPECT_EQ(listed(w.scroll().containers(rt)), nodes_of_kind(nodes, commit_driver::scroll_container)) << s.what;
    EXPECT_EQ(listed(rt.live_readers.of(nodes, rt.commit_generation, &rt.node_succession)),
              nodes_of_kind(nodes, live::reads_live))
        << s.what;
    EXPECT_EQ(listed(w.reads().watchers(rt)), nodes_of_kind(nodes, layout_read::watches_layout)) << s.what;
    EXPECT_EQ(listed(rt.key_state.dismiss_nodes.of(nodes, rt.commit_generation, &rt.node_succession,
                                                   rt.key_state.tree_generation)),
              nodes_of_kind(nodes, window_state::has_dismiss_handler))
        << s.what;
    EXPECT_EQ(rt.key_state.key_up_listeners, !nodes_of_kind(nodes, window_state::hears_key_up).empty()) << s.what;
    const focus_carry::CarryLists& carry = w.driver().focus_lists();
    EXPECT_EQ(listed(carry.installed_looked_at()), old_looked_at) << s.what;
    // The new list's, unless the carry moved the focus and the view ran again.
    if (rt.focused_key == focused_before) {
      EXPECT_EQ(listed(carry.new_looked_at()),
                nodes_of_kind(nodes.first(w.driver().state.live_nodes), focus_carry::carry_looks_at))
          << s.what;
    }
    EXPECT_EQ(rt.key_state.focus.active_modal.has_value(), s.modal) << s.what;
    // The section's key follows the window frame's and the root's in the focused key path.
    const std::string root = "kelp-frame/app/";
    const std::optional<std::string> focused_section =
        rt.focused_key && rt.focused_key->starts_with(root)
            ? std::optional(rt.focused_key->substr(root.size(), rt.focused_key->find('/', root.size()) - root.size()))
            : rt.focused_key;
    EXPECT_EQ(focused_section, s.focused_section) << s.what;
  }
}

}  // namespace
}  // namespace kelp::runtime
