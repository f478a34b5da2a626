// Text elements: constructors and the builders of the text record.
#include <algorithm>

#include "kelp/el/el.h"
#include "kelp/el/paint.h"
#include "kelp/el/wipe.h"
#include "kelp/text/icon.h"

namespace kelp::el {

El El::text(std::string_view t) { return El::text(std::string(t)); }

// The caller's string is moved from: a short text would stay in it (often a
// temporary whose frame later records are built in), so it is zero-filled.
El El::text(std::string&& t) {
  El el("text");
  el.text_ = Rc<TextBody>::make(TextBody(std::move(t)));
  wipe(t);
  return el;
}

El El::rich_text(std::string t, std::vector<TextSpan> spans) {
  El el = El::text(std::move(t));
  TextBody& body = el.text_mut();
  // A list already in order is moved in as it stands; any other is merged, so that [0, 5) and [3,
  // 9) become [0, 3) and [3, 9).
  body.spans = spans_ordered(spans) ? std::move(spans) : normalize_spans(spans);
  body.wrap = 1;
  return el;
}

El El::link(std::uint32_t start, std::uint32_t end, std::string target) && {
  // A field passes through untouched, as its links come from its edit state. The range is stored
  // unchecked: the caller keeps it within the text.
  if (!text_ || edit_) return std::move(*this);
  TextBody& body = text_mut();
  body.links.push_back(TextLink{.target = SharedText(std::move(target)), .range = {start, end}});
  body.layout_key.reset();
  return std::move(*this);
}

El El::spans(std::vector<TextSpan> list) && {
  // A field keeps the list in its own record, because a sync builds the body's spans anew and
  // would drop any written there directly.
  if (EditField* e = edit_mut()) {
    e->spans = std::move(list);
    sync_edit_display();
    return std::move(*this);
  }
  if (!text_) return std::move(*this);
  TextBody& body = text_mut();
  if (std::any_of(body.links.begin(), body.links.end(), [](const TextLink& l) { return l.color.has_value(); })) {
    body.spans = runs_with_link_colors(list, body.links);
  } else {
    body.spans = spans_ordered(list) ? std::move(list) : normalize_spans(list);
  }
  body.layout_key.reset();  // a layout cached for the old spans no longer fits
  return std::move(*this);
}

El El::icon(const text::IconSource& icon, float size) {
  El el = El("icon").size(size, size);
  Decoration& d = el.decor_mut();
  // Only the address is kept, so the icon must outlive the element.
  d.icon = &icon;
  d.icon_tint = Color{1, 1, 1, 1};
  return el;
}

El El::text_style(TextStyle style) && {
  // The style goes in before the sync, which reads it to build a field's runs.
  if (text_) text_mut().style = style;
  if (edit_) sync_edit_display();
  return std::move(*this);
}

El El::wrap() && {
  if (text_) text_mut().wrap = 1;
  return std::move(*this);
}

El El::strike_through() && {
  if (edit_ || !text_) return std::move(*this);
  TextBody& t = text_mut();
  // One record replaces any earlier ones and covers the text as it is now: for 6 bytes, its first
  // two words are 0 and 6.
  t.edit_ranges.assign(1, WordRecord{0, static_cast<std::uint32_t>(t.text.size())});
  return std::move(*this);
}

El El::word_reveal(float duration) && {
  if (text_) text_mut().word_duration = duration;
  return std::move(*this);
}

El El::truncate(TruncateMode mode) && {
  if (edit_) return std::move(*this);
  if (text_) {
    TextBody& t = text_mut();
    t.wrap = 0;
    t.break_anywhere = 0;
    t.line_limit = 0;
    t.truncate = 1;
    t.fade = 0;
    t.truncate_mode = mode;
  }
  // Reached without a text record too; the zero minimum width lets the element shrink below its
  // content's width.
  return std::move(*this).flex_shrink(1).min_width(0);
}

}  // namespace kelp::el
