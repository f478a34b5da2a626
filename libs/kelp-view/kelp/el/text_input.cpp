// Text inputs: the element built over a copy of the application's edit state
// and the synchronisation of its displayed text.
#include <algorithm>

#include "kelp/el/el.h"
#include "kelp/el/field_runs.h"
#include "kelp/el/kept_text.h"
#include "kelp/el/spare_list.h"
#include "kelp/el/wipe.h"
#include "kelp/text/hash.h"

namespace kelp::el {
namespace {

bool plain_state(const EditState& s) {
  return s.marks.empty() && (!s.pending_marks || s.pending_marks->empty()) &&
         std::all_of(s.line_kinds.begin(), s.line_kinds.end(), [](std::uint16_t k) { return k == 0; });
}

// A field's pill marks are drawn as the text's pills: a tinted box around the label, as
// in any text. A pill that the pre-edit covers shows no box (it no longer shows whole).
std::vector<TextPill> field_pills(const EditState& s) {
  std::vector<TextPill> pills;
  pills.reserve(static_cast<std::size_t>(
      std::count_if(s.marks.begin(), s.marks.end(), [](const Mark& m) { return m.kind == MarkKind::Pill; })));
  if (!s.composition) {
    // Without a pre-edit a mark shows over its own range (marks are in their normal form).
    for (const Mark& m : s.marks) {
      if (m.kind != MarkKind::Pill) continue;
      TextPill& pill = pills.emplace_back();
      pill.start = m.range.start;
      pill.end = m.range.end;
    }
    return pills;
  }
  for (const Mark& m : s.marks) {
    if (m.kind != MarkKind::Pill) continue;
    const std::vector<TextRange> shown = s.display_ranges(m.range.start, m.range.end);
    if (shown.size() != 1 || shown[0].end - shown[0].start != m.range.end - m.range.start) continue;
    pills.push_back(TextPill{.start = shown[0].start, .end = shown[0].end});
  }
  return pills;
}

// The soft-break lines as the display numbers them: a pre-edit in place of a selection
// over several lines takes those lines' breaks with it.
std::vector<std::uint32_t> shown_soft_breaks(const EditState& s) {
  if (!s.composition) return s.soft_breaks;
  const auto first = static_cast<std::uint32_t>(s.line_of(std::min(s.anchor, s.caret)));
  const auto last = static_cast<std::uint32_t>(s.line_of(std::max(s.anchor, s.caret)));
  std::vector<std::uint32_t> shown;
  for (const std::uint32_t line : s.soft_breaks) {
    if (line <= first)
      shown.push_back(line);
    else if (line > last)
      shown.push_back(line - (last - first));
  }
  return shown;
}

// The text a field shows of its state: a long one that is no secret, shown as it is,
// written by difference over a released display's text (see `kept_text.h`).
std::string shown_text(const EditState& s) {
  if (s.secure || s.composition || s.text.size() < kMinKeptBytes) return s.display_text().text;
  std::string shown = take_kept_text(s.text.size());
  assign_by_difference(shown, s.text);
  return shown;
}

// The spans that colour a field's decoration runs: a run's own colour, else the mark paint's.
void add_decoration_colours(std::vector<TextSpan>& spans, const TextBody& body) {
  for (const DecorationRun& run : body.decoration_runs) {
    std::optional<Color> c = run.color;
    if (!c && body.mark_paint) c = body.mark_paint->color;
    if (!c) continue;
    TextSpan s;
    s.start = run.range.start;
    s.end = run.range.end;
    s.color = c;
    spans.push_back(s);
  }
}

// The digest of what a field's display was built from, when its text, spans and pills
// follow from the state's synced content (text, marks, lines and the flags that rule them,
// stamped `content`), the text style and the field's look alone: no secret, no pre-edit
// (which reads the selection and the pending marks), no spans of the field's own and no
// mark paint. None otherwise. The record's decoration runs must be those of its marks,
// which carry no colour of their own, as the build makes them.
std::optional<std::uint64_t> built_digest(const EditField& field, const TextBody& body, const StampedContent& content) {
  const EditState& s = field.state;
  if (s.secure || s.composition || !field.spans.empty() || body.mark_paint) return std::nullopt;
  const auto write_colour = [](text::KeyHasher& h, const std::optional<Color>& c) {
    h.write_bool(c.has_value());
    if (!c) return;
    h.write_f32(c->r);
    h.write_f32(c->g);
    h.write_f32(c->b);
    h.write_f32(c->a);
  };
  text::KeyHasher h;
  h.write(0x6A5D39EAE116E4F1ull);  // tells these digests from the other keys the hasher makes
  h.write(content.digest);
  h.write(content.text_size);
  h.write(content.line_count);
  write_colour(h, body.field_paint.code_text);
  write_colour(h, body.field_paint.second);
  for (const Color& c : body.field_paint.colors) write_colour(h, c);
  write_colour(h, body.color);
  return h.finish();
}

// What the field's display was just built from (see `built_digest`): the state must be
// synced as it stands. Its last edit goes with it when that edit made the content the
// stamp holds, with the digest a build of the content before it, in the same look, had.
std::optional<BuiltFrom> field_built_from(const EditField& field, const TextBody& body) {
  const EditState& s = field.state;
  if (!s.synced) return std::nullopt;
  const StampedContent now = s.synced->content();
  const std::optional<std::uint64_t> digest = built_digest(field, body, now);
  if (!digest) return std::nullopt;
  BuiltFrom built{.digest = *digest};
  if (s.last_change && s.last_change->after == now) {
    built.before = built_digest(field, body, s.last_change->before);
    built.splice = s.last_change->splice;
  }
  return built;
}

}  // namespace

void finish_field_spans(std::vector<TextSpan>& spans, Color text_color) {
  const auto unset = [](const TextSpan& s) { return s.underline && *s.underline == Color{0, 0, 0, 0}; };
  // The spans whose underline this pass gave a colour, to be given their mark back
  // when the list turns out not to be in order after all (the merge reads the mark).
  std::vector<std::size_t> coloured;
  const std::size_t n = spans.size();
  TextSpan* const list = spans.data();
  for (std::size_t i = 0; i < n; ++i) {
    TextSpan& s = list[i];
    if (i + 1 < n && (s.start >= s.end || s.end > list[i + 1].start)) {
      for (const std::size_t k : coloured) spans[k].underline = Color{0, 0, 0, 0};
      spans = normalize_spans(spans);
      for (TextSpan& t : spans) {
        if (unset(t)) t.underline = t.color.value_or(text_color);
      }
      return;
    }
    if (unset(s)) {
      s.underline = s.color.value_or(text_color);
      coloured.push_back(i);
    }
  }
}

El El::text_input(const EditState& app_state, const TextStyle& style) {
  // The element's own copy: the history is shared, the undo snapshot is not taken.
  EditState state(app_state);
  state.undo = UndoSlot{};
  state.mode = LineMode::Multi;
  state.after_edit();

  El el = El::text(shown_text(state));
  el.role_ = "textbox";
  el.secure_ = state.secure;
  TextBody& body = el.text_mut();
  body.style = style;
  body.wrap = 1;
  body.break_anywhere = state.secure;
  body.secure = state.secure;

  // A state made rich makes the field rich: the key dispatch gives formatting shortcuts
  // only to a rich field.
  const std::uint8_t rich = state.rich ? 1 : 0;
  el.edit_ = Rc<EditField>::make(EditField{.state = std::move(state), .rich = rich});
  el.sync_edit_decorations();
  el.sync_edit_display();
  // The copy was synced above, so its stamp holds the digest of its content as it stands;
  // the decoration runs are its marks' own.
  if (std::optional<BuiltFrom> built = field_built_from(*el.edit_, *el.text_))
    el.text_mut().built_from = std::move(built);
  return el;
}

El El::single_line() && {
  if (!edit_) return std::move(*this);
  EditField& field = edit_.make_mut();
  field.single_line = 1;
  EditState& state = field.state;
  state.mode = LineMode::Single;
  if (text_) {
    TextBody& body = text_mut();
    body.wrap = 0;
    body.break_anywhere = 0;
    if (state.hidden()) {
      body.replace_text(state.display_text().text);
    }
  }
  return std::move(*this);
}

void sync_field_decorations(TextBody& body, const EditState& state) {
  if (plain_state(state)) {
    body.decoration_runs.clear();
    return;
  }
  body.decoration_runs = state.mark_runs();
}

void El::sync_edit_decorations() {
  if (!edit_ || !text_) return;
  sync_field_decorations(text_mut(), edit_->state);
}

void sync_field_display(TextBody& body, const EditField& field, const EditState& state) {
  body.field_paint = field.field_paint;
  if (plain_state(state) && field.spans.empty()) {
    body.pills.clear();
    body.spans.clear();
    body.edit_ranges.clear();
    body.line_kinds.clear();
    body.line_values.clear();
    body.soft_breaks.clear();
    body.decoration_runs.clear();
    return;
  }
  // The links of an earlier sync are written over by this one's.
  SpareList<TextLink>::park(body.links);
  // The pills of a state shown without a pre-edit come in the runs' pass over the marks;
  // a pre-edit shows only the pills it leaves whole.
  const bool pills_with_runs = !state.secure && !state.composition;
  std::vector<TextPill> pills;
  StyledRuns runs = pills_with_runs ? field_runs(state, body.style, body.field_paint, &pills)
                                    : state.styled_runs(body.style, body.field_paint);
  std::vector<TextSpan> spans = std::move(runs.spans);
  // Room for what is added below, counted first: a field's own span splits in
  // two at most, and only decoration runs with a colour add one. Reserving a
  // span per decoration run would move every mark span of a large field to a
  // buffer of megabytes on each build.
  const bool marks_coloured = body.mark_paint && body.mark_paint->color;
  const std::size_t coloured =
      marks_coloured
          ? body.decoration_runs.size()
          : static_cast<std::size_t>(std::count_if(body.decoration_runs.begin(), body.decoration_runs.end(),
                                                   [](const DecorationRun& r) { return r.color.has_value(); }));
  spans.reserve(spans.size() + 2 * field.spans.size() + coloured);
  for (const TextSpan& own : field.spans) {
    for (const TextRange r : state.display_ranges(own.start, own.end)) {
      TextSpan copy = own;
      copy.start = r.start;
      copy.end = r.end;
      spans.push_back(copy);
    }
  }
  // The count above is of the runs that add a span: with none, their pass is skipped.
  if (coloured > 0) add_decoration_colours(spans, body);
  finish_field_spans(spans, body.color);
  body.spans = std::move(spans);
  body.edit_ranges = std::move(runs.edit_ranges);
  body.line_kinds = std::move(runs.line_kinds);
  body.line_values = state.line_values;
  body.soft_breaks = shown_soft_breaks(state);
  body.links = std::move(runs.links);
  body.pills = pills_with_runs ? std::move(pills) : field_pills(state);
}

void El::sync_edit_display() {
  if (!edit_ || !text_) return;
  sync_field_display(text_mut(), *edit_, edit_->state);
}

El El::scroll_lines(El text, std::uint32_t min_lines, std::uint32_t max_lines) {
  float line = 0;
  if (const TextBody* body = text.text_body()) {
    line = body->style.line_height > 0 ? body->style.line_height : 1.25f * body->style.size;
  }
  min_lines = std::max<std::uint32_t>(min_lines, 1);
  max_lines = std::max(max_lines, min_lines);
  if (text.edit_) text.edit_.make_mut().scrolled = 1;
  return El::column()
      .key("scroll")
      .width_percent(1.0f)
      .flex_shrink(1)
      .min_width(0)
      .min_height(static_cast<float>(min_lines) * line)
      .max_height(static_cast<float>(max_lines) * line)
      .overflow(Overflow::Hidden, Overflow::Scroll)
      .child(std::move(text));
}

}  // namespace kelp::el
