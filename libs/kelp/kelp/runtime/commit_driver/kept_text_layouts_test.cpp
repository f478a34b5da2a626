// Text layouts kept from commit to commit, through real runtime frames: a text whose
// body, content width, scale and layout epoch are unchanged keeps the layout it holds
// and costs no layout call; a change of any of them is laid out as a window that kept
// nothing lays it out.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/rc.h"
#include "kelp/commit/flat_node.h"
#include "kelp/commit/memo/memo_table.h"
#include "kelp/el/el.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/layout.h"
#include "kelp/text/para.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime {
namespace {

using el::El;

constexpr const char* kLong = "a wrapping text long enough to take several lines at the width of the window";

// Memoised sections of a wrapping text and a shortened one, built again only when the
// section's text changed; and a label element the state keeps, handed to every view.
struct Texts {
  std::vector<std::string> texts{"first section", "second section", "third section"};
  std::vector<std::optional<std::string>> built_for;
  std::vector<El> built;
  El kept = El::text("kept label").key("kept");
  float kept_size = 13;
};

El section(std::size_t i, const std::string& text) {
  El s = El::column()
             .key("s" + std::to_string(i))
             .child(El::text(text + ": " + kLong).key("w").wrap())
             .child(El::text(text + ": " + kLong).key("t").truncate());
  auto handle = std::make_shared<const el::MemoHandle>(
      el::MemoHandle{.key = std::hash<std::string>{}(text) ^ i, .valid = true, .element = s});
  return std::move(s).memo(std::move(handle));
}

El texts_view(el::StateRef state) {
  Texts& t = state.as<Texts>();
  t.built.resize(t.texts.size());
  t.built_for.resize(t.texts.size());
  El root = El::column().key("app");
  for (std::size_t i = 0; i < t.texts.size(); ++i) {
    if (t.built_for[i] != t.texts[i]) {
      t.built[i] = section(i, t.texts[i]);
      t.built_for[i] = t.texts[i];
    }
    root = std::move(root).child(El(t.built[i]));
  }
  El kept = El(t.kept);
  if (kept.text_body()->style.size != t.kept_size) {
    el::TextStyle style = kept.text_body()->style;
    style.size = t.kept_size;
    kept = std::move(kept).text_style(style);
  }
  return std::move(root).child(std::move(kept));
}

// What a text node shows: its laid-out box, lines and cut.
struct Shown {
  std::string path;
  float width = 0, height = 0;
  std::size_t lines = 0;
  std::optional<commit::TextCut> cut;
  bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* os) {
  *os << s.path << " " << s.width << "x" << s.height << " lines " << s.lines << " cut "
      << (s.cut ? std::to_string(s.cut->start) + "-" + std::to_string(s.cut->end) : "none");
}

struct Window {
  std::unique_ptr<Runtime> rt;
  int layout_calls = 0;

  Window(Texts texts, float width, float scale)
      : rt(std::make_unique<Runtime>(
            WindowDescription{}, texts_view, app_state(std::move(texts)), true,
            std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), width, 300.0f,
            scale, paint::window_services())) {
    // The view runs in every frame, as it does while the application's state moves.
    rt->tick = [](el::StateRef, Tx&, double) { return true; };
    rt->text_cx->text_phase = [this](std::chrono::nanoseconds) { ++layout_calls; };
    rt->frame(0.016, 0.016);
    rt->frame(0.016, 0.016);
  }
  Texts& texts() { return static_cast<AppStateOf<Texts>&>(*rt->state).value; }
  // A frame, answering the layout calls it made.
  int frame() {
    const int before = layout_calls;
    rt->frame(0.016, 0.016);
    return layout_calls - before;
  }
  // The window's size and scale as the host sets them on a resize.
  void resize(float width, float scale) {
    const bool scale_changed = scale != rt->scale;
    rt->viewport = {width, rt->viewport[1]};
    rt->scale = scale;
    if (scale_changed) {
      rt->memo->entries.clear();
      rt->memo->records.clear();
      rt->layout_store.clear_all_caches();
    }
    rt->needs_commit = true;
    rt->needs_relayout = true;
  }
  std::vector<Shown> shown() const {
    std::vector<Shown> out;
    for (const commit::FlatNode& n : rt->nodes) {
      if (!n.text || !n.text_layout) continue;
      out.push_back({.path = n.key_path,
                     .width = n.text_layout->width,
                     .height = n.text_layout->height,
                     .lines = n.text_layout->line_count(),
                     .cut = n.text_fit()});
    }
    return out;
  }
  // The layouts the text nodes hold, held here too: a record dropped since cannot
  // hand its address to a new one.
  std::vector<base::Rc<text::ParaLayout>> layouts() const {
    std::vector<base::Rc<text::ParaLayout>> out;
    for (const commit::FlatNode& n : rt->nodes) {
      if (n.text) out.push_back(n.text_layout);
    }
    return out;
  }
};

TEST(KeptTextLayouts, AnUnchangedFrameKeepsEveryLayoutWithoutALayoutCall) {
  Window w(Texts{}, 400, 1);
  const std::vector<base::Rc<text::ParaLayout>> before = w.layouts();
  ASSERT_EQ(before.size(), 7u);

  EXPECT_EQ(w.frame(), 0);
  const std::vector<base::Rc<text::ParaLayout>> after = w.layouts();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_TRUE(before[i]) << i;
    EXPECT_TRUE(after[i].same_record(before[i])) << i;
  }
  // The frames kept what a window that keeps nothing lays out.
  EXPECT_EQ(w.shown(), Window(Texts{}, 400, 1).shown());
}

TEST(KeptTextLayouts, EveryChangedInputIsLaidOutAsAFreshWindowLaysItOut) {
  struct Case {
    std::string name;
    std::function<void(Window&)> change;
    float width = 400, scale = 1;  // of the fresh window
    std::function<void(Texts&)> fresh_state = [](Texts&) {};
    bool every_layout_new = false;  // the caches were dropped: no layout may be kept
  };
  const std::vector<Case> cases{
      {.name = "one section's text",
       .change = [](Window& w) { w.texts().texts[1] = "second section, changed"; },
       .fresh_state = [](Texts& t) { t.texts[1] = "second section, changed"; }},
      {.name = "the kept label's style",
       .change = [](Window& w) { w.texts().kept_size = 26; },
       .fresh_state = [](Texts& t) { t.kept_size = 26; }},
      {.name = "the window's width", .change = [](Window& w) { w.resize(250, 1); }, .width = 250},
      {.name = "the scale", .change = [](Window& w) { w.resize(400, 2); }, .scale = 2},
      {.name = "the caches dropped",
       .change = [](Window& w) { text::clear_caches(*w.rt->text_cx); },
       .every_layout_new = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w(Texts{}, 400, 1);
    const std::vector<base::Rc<text::ParaLayout>> before = w.layouts();
    c.change(w);
    w.frame();
    Texts fresh_texts;
    c.fresh_state(fresh_texts);
    const Window fresh(std::move(fresh_texts), c.width, c.scale);
    EXPECT_EQ(w.shown(), fresh.shown());
    if (c.every_layout_new) {
      const std::vector<base::Rc<text::ParaLayout>> after = w.layouts();
      ASSERT_EQ(after.size(), before.size());
      for (std::size_t i = 0; i < after.size(); ++i) EXPECT_FALSE(after[i].same_record(before[i])) << i;
    }
    // Once laid out, the changed window is steady again.
    EXPECT_EQ(w.frame(), 0);
  }
}

}  // namespace
}  // namespace kelp::runtime
