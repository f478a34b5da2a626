// Rich text on its hot roads: one typed character in a 1 MB rich field (the
// edit with its structure sync and undo step, then the text input element
// built from the state: display text, style runs), and the same keystroke as a
// window's frame runs it; sanitising 4 MiB of pasted HTML; and the HTML export
// and import of a 10,000-line document.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kelp/clipboard/html_sanitize.h"
#include "kelp/commit/flat_node.h"
#include "kelp/el/el.h"
#include "kelp/fields/edit_ops.h"
#include "kelp/fields/html_export.h"
#include "kelp/fields/html_import.h"
#include "kelp/input/queue.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/emit.h"
#include "kelp/text/text_cx.h"

namespace {

using kelp::el::BlockAttr;
using kelp::el::BlockKind;
using kelp::el::EditState;
using kelp::el::MarkKind;

// `lines` lines of 100 bytes, every fourth a bullet item, one bold word, one
// link and one pill on every line.
EditState rich_document(std::size_t lines) {
  std::string text;
  text.reserve(lines * 101);
  for (std::size_t i = 0; i < lines; ++i) {
    if (i > 0) text += '\n';
    std::string line = "line " + std::to_string(i) + " with a bold word, a link and Ann the pill ";
    line.resize(100, 'x');
    text += line;
  }
  EditState s = EditState::from_text(text);
  s.mode = kelp::el::LineMode::Multi;
  s.rich = true;
  std::size_t start = 0;
  for (std::size_t i = 0; i < lines; ++i) {
    const auto at = static_cast<std::uint32_t>(start);
    s.marks.push_back({MarkKind::Bold, {at + 14, at + 18}, std::nullopt});
    s.marks.push_back({MarkKind::Link, {at + 27, at + 31}, "https://example.org/" + std::to_string(i)});
    s.marks.push_back({MarkKind::Pill, {at + 36, at + 39}, "user:" + std::to_string(i)});
    if (i % 4 == 0) s.line_kinds[i] = kelp::el::block_entry(BlockAttr{BlockKind::Bullet, 0});
    start += 101;
  }
  s.after_edit();
  return s;
}

// One keystroke on the state and the field built from it, apart for callgrind
// (valgrind --tool=callgrind --toggle-collect='*measured_edit*').
[[gnu::noinline]] void measured_edit(EditState& s, const kelp::el::TextStyle& style) {
  kelp::edit::on_key(s, {.key = kelp::el::TextKey{"a"}});
  kelp::el::El field = kelp::el::El::text_input(s, style);
  benchmark::DoNotOptimize(field);
}

void BM_RichKeystroke(benchmark::State& state) {
  EditState s = rich_document(10'000);  // about 1 MB
  s.anchor = s.caret = static_cast<std::uint32_t>(s.text.size() / 2);
  const kelp::el::TextStyle style;
  // A keystroke before the measured ones: the lists a field's build reuses then hold this
  // document's records, as they do while the user types, not those an earlier run left.
  kelp::edit::on_key(s, {.key = kelp::el::TextKey{"a"}});
  benchmark::DoNotOptimize(kelp::el::El::text_input(s, style));
  for (auto _ : state) measured_edit(s, style);
  state.counters["bytes"] = static_cast<double>(s.text.size());
}
BENCHMARK(BM_RichKeystroke)->Unit(benchmark::kMillisecond);

struct RichPage {
  EditState field;
};

kelp::el::El rich_page(kelp::el::StateRef state) {
  kelp::el::El input = kelp::el::El::text_input(state.as<RichPage>().field, kelp::el::TextStyle{})
                           .key("field")
                           .bind_edit([](RichPage& p) -> EditState& { return p.field; });
  // The field scrolls in its container, as the kit's text area holds a long text.
  return kelp::el::El::column().key("app").size(800, 600).child(
      kelp::el::El::scroll_lines(std::move(input), 10, 30).scroll(kelp::el::ScrollKind::Plain));
}

// One keystroke and its frame, apart for callgrind
// (valgrind --tool=callgrind --toggle-collect='*measured_keystroke*').
[[gnu::noinline]] void measured_keystroke(kelp::runtime::Runtime& rt) {
  kelp::input::push_window_event(rt, {.key = kelp::el::TextKey{"a"}});
  rt.frame(0.016, 0.016);
}

// The keystroke as the window runs it, on one thread: the key routed to the focused
// field and applied to the application's state, the commit that builds the field from
// it, the layout of its text and the paint build.
void BM_RichKeystrokeFrame(benchmark::State& state) {
  RichPage page{.field = rich_document(10'000)};
  page.field.anchor = page.field.caret = static_cast<std::uint32_t>(page.field.text.size() / 2);
  const auto rt = std::make_unique<kelp::runtime::Runtime>(
      kelp::runtime::WindowDescription{}, rich_page, kelp::runtime::app_state(std::move(page)), false,
      std::make_unique<kelp::text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 800.0f, 600.0f,
      1.0f, kelp::runtime::paint::window_services());
  rt->frame(0, 0);
  const auto field = std::ranges::find_if(rt->nodes, [](const auto& n) { return n.key == "field"; });
  if (field == rt->nodes.end()) {
    state.SkipWithError("no field");
    return;
  }
  rt->focused_key = field->key_path;
  rt->frame(0.016, 0.016);
  // Two keystrokes before the measured ones, which are then keystrokes in a run of
  // typing, as a run of many iterations measures them: the lists a field's build reuses
  // hold this document's records, not those an earlier run of the benchmark left (whose
  // release the first keystroke would pay for), and the second keystroke's frame, which
  // paints every line afresh, is behind.
  for (int i = 0; i < 2; ++i) {
    kelp::input::push_window_event(*rt, {.key = kelp::el::TextKey{"a"}});
    rt->frame(0.016, 0.016);
  }
  const std::size_t before = rt->state_ref().as<RichPage>().field.text.size();
  const std::uint32_t layouts = rt->text_cx->full_layouts, rewraps = rt->text_cx->rewraps;
  const std::uint32_t shaped = rt->text_cx->para_reuse.shaped, edited = rt->text_cx->edited_layouts;
  const std::uint64_t carried = kelp::text::layout_glyph_lines_carried(*rt->text_cx);
  const std::uint64_t commits = rt->commit_count;
  for (auto _ : state) measured_keystroke(*rt);
  const std::size_t typed = rt->state_ref().as<RichPage>().field.text.size() - before;
  if (typed != static_cast<std::size_t>(state.iterations())) state.SkipWithError("a keystroke did not reach the field");
  state.counters["bytes"] = static_cast<double>(before);
  const auto per_frame = [&](std::uint32_t n) { return static_cast<double>(n) / static_cast<double>(state.iterations()); };
  state.counters["commits_per_frame"] = per_frame(static_cast<std::uint32_t>(rt->commit_count - commits));
  state.counters["layouts_per_frame"] = per_frame(rt->text_cx->full_layouts - layouts);
  state.counters["rewraps_per_frame"] = per_frame(rt->text_cx->rewraps - rewraps);
  // Paragraphs shaped anew: the others are copied from the layout before.
  state.counters["paragraphs_shaped_per_frame"] = per_frame(rt->text_cx->para_reuse.shaped - shaped);
  // Layouts that kept the paragraphs of the one before, visiting only the edited one's spans.
  state.counters["edited_layouts_per_frame"] = per_frame(rt->text_cx->edited_layouts - edited);
  // Lines whose glyphs paint took over from the layout before the keystroke.
  state.counters["glyph_lines_carried_per_frame"] =
      per_frame(static_cast<std::uint32_t>(kelp::text::layout_glyph_lines_carried(*rt->text_cx) - carried));
}
BENCHMARK(BM_RichKeystrokeFrame)->Unit(benchmark::kMillisecond);

void BM_SanitizePastedHtml(benchmark::State& state) {
  const std::string piece =
      "<p class=\"x\" onclick=\"a()\">Some <b style=\"color:red\">text</b> with <a href=\"https://x.org\">a link</a>,"
      " <span data-pill=\"v\">a pill</span><script>evil()</script> &amp; more</p>\n";
  std::string html;
  while (html.size() < kelp::clipboard::html::kMaxSanitizedBytes) html += piece;
  html.resize(kelp::clipboard::html::kMaxSanitizedBytes);
  for (auto _ : state) benchmark::DoNotOptimize(kelp::clipboard::html::sanitize(html));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_SanitizePastedHtml)->Unit(benchmark::kMillisecond);

void BM_ExportTenThousandLines(benchmark::State& state) {
  const EditState s = rich_document(10'000);
  for (auto _ : state) benchmark::DoNotOptimize(kelp::edit::html::export_range(s, 0, s.text.size()));
}
BENCHMARK(BM_ExportTenThousandLines)->Unit(benchmark::kMillisecond);

void BM_ImportTenThousandLines(benchmark::State& state) {
  const EditState s = rich_document(10'000);
  const std::string html = kelp::edit::html::export_range(s, 0, s.text.size());
  for (auto _ : state) benchmark::DoNotOptimize(kelp::edit::html::parse(html));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_ImportTenThousandLines)->Unit(benchmark::kMillisecond);

}  // namespace
