/*
 * Builds the elements of an interface tree through chained setters: a setter changes the element
 * it is called on, then moves it out as the result, so the old object is spent afterwards. Less
 * common properties live in separate counted records (paint, decoration, control, handlers, text,
 * rare) that are reached for writing through accessors such as paint_mut, which keep a change out
 * of other holders of the same record. Layout setters write either a compact style's packed fields
 * or, once the style has a full record, that record. Order matters in a chain: some setters act
 * only on records that already exist, and some undo what an earlier call set.
 */
#include "kelp/el/el.h"

#include <algorithm>
#include <cmath>

#include "kelp/el/child_lists.h"
#include "kelp/el/paint.h"

namespace kelp::el {
namespace {

using kelp_layout::style::FullStyle;

// Six sizes share the low 12 bits of the kinds, two bits each: width, height, minimum width,
// minimum height, maximum width, maximum height. Index 3 therefore clears and rewrites bits 6 and
// 7. The code is not masked, so one above 3 would spill into the next size; bits 12 to 15 belong
// to the paddings.
void set_size_code(Style& s, int index, std::uint16_t code) {
  s.kinds = static_cast<std::uint16_t>((s.kinds & ~(3u << (2 * index))) | (code << (2 * index)));
}

// Writes through the full record: expand, change, compact again.
template <class F>
void through_full(Style& s, F change) {
  // Going by way of the expanded record lets the change name a field directly, without knowing how
  // the style is stored. The style is replaced whole at the end, so no reference into its old full
  // record may be kept across the call.
  FullStyle f = s.expand();
  change(f);
  s = Style::compact(std::move(f));
}

// A border width that is not a finite number above 0 counts as 0.
float safe_width(float w) { return std::isfinite(w) && w > 0 ? w : 0.0f; }

// The properties of an element without a paint record of its own.
const PaintProps kDefaultPaint{};

}  // namespace

// Constants rather than function statics: a static's guard is tested each time.
const std::optional<std::string> kNoLabel;
const std::array<std::optional<std::string>, 2> kNoFurtherTexts;
const std::vector<Binding> kNoBindings;
const std::shared_ptr<const MemoHandle> kNoMemo;
const std::optional<Spring> kNoSpring;
const std::optional<std::uint64_t> kNoRowsVersion;
const std::optional<GrowthSpec> kNoGrowth;
const Rc<VirtualRows> kNoVirtualRows;

El::El() = default;
El::El(std::string_view role) : role_(role) {}

// The children are copied as elements, so copying an element copies its whole list of them. The
// style is cloned, and the paint record is duplicated at once instead of on the first write.
El::El(const El& o)
    : children_(o.children_),
      key_(o.key_),
      paint_(o.paint_ ? Rc<PaintProps>::make(*o.paint_) : Rc<PaintProps>()),  // a copy shares only the decoration
      control_(o.control_),
      handlers_(o.handlers_),
      text_(o.text_),
      edit_(o.edit_),
      shared_children_(o.shared_children_),
      visual_(o.visual_),
      rare_(o.rare_),
      style_(o.style_.clone()),
      role_(o.role_),
      fill_weight_(o.fill_weight_),
      scale_(o.scale_),
      loop_rate_(o.loop_rate_),
      flags_(o.flags_),
      disabled_(o.disabled_),
      expand_(o.expand_),
      secure_(o.secure_) {}

// The full copy is made before anything of this element is replaced, so assigning from one of its
// own descendants works, and a copy that throws leaves the element as it was.
El& El::operator=(const El& o) {
  if (this != &o) *this = El(o);
  return *this;
}

// Reading never creates a record: an element without one answers with the shared defaults.
const PaintProps& El::paint() const { return paint_ ? *paint_ : kDefaultPaint; }
const Decoration* El::decoration() const { return paint_ ? paint_->decoration.get() : nullptr; }
PaintProps& El::paint_mut() { return paint_.make_mut(); }
// The paint record is made this element's own first and the decoration inside it second. Both
// steps are needed, because copies of an element have separate paint records that still point to
// one decoration.
Decoration& El::decor_mut() { return paint_mut().decoration.make_mut(); }

void El::set_decor_pair(std::shared_ptr<const void> pair) { decor_mut().pair = std::move(pair); }
// The pointer is borrowed: the decoration keeps the ownership, so it must not be used after the
// pair is replaced.
const void* El::decor_pair_record() const {
  const Decoration* d = decoration();
  return d != nullptr ? d->pair.get() : nullptr;
}
ControlRecord& El::control_mut() { return control_.make_mut(); }
Handlers& El::handlers_mut() { return handlers_.make_mut(); }
// Call this only to change the text: even a call that then writes nothing discards both derived
// values.
TextBody& El::text_mut() {
  // The caller changes the record, so the layout key worked out for it, and the digest of
  // what a field's build made it from, no longer hold.
  TextBody& body = text_.make_mut();
  body.layout_key.reset();
  body.built_from.reset();
  return body;
}
// Unlike the other accessors for writing, this one does not create a record; null means the
// element is not an edit field.
EditField* El::edit_mut() { return edit_ ? &edit_.make_mut() : nullptr; }

Rc<SharedChildren> El::take_shared_children() { return std::move(shared_children_); }

// The leading qualification is needed: inside the class the plain name finds this function itself,
// and the call would recurse without end.
Rc<VisualRecord> El::clone_visual(const VisualRecord& record) { return ::kelp::el::clone_visual(record); }

ElRare& El::rare_mut() { return rare_.make_mut(); }

void El::append(El child) {
  // The flag is read before the child is moved away, and it gathers upwards: one child that has it
  // set gives it to the parent, and so on up the tree as parents are appended.
  expand_ |= child.expand_;
  // Growth is done here, not left to push_back, so that the storage comes from and returns to the
  // child lists. A full list doubles: capacity 0 becomes 1, then 2, then 4.
  if (children_.size() == children_.capacity()) reserve_children(std::max<std::size_t>(1, 2 * children_.size()));
  children_.push_back(std::move(child));
}

// The count is the total wanted, not the number to add. The elements move to the new list before
// the old one is given back, so what is handed over holds only moved-from elements. References to
// children do not survive a growth.
void El::reserve_children(std::size_t count) {
  if (count <= children_.capacity()) return;
  std::vector<El> room = child_lists::take(count);
  for (El& c : children_) room.push_back(std::move(c));
  child_lists::give(children_);
  children_ = std::move(room);
}

El El::column() { return El().direction(FlexDirection::Column); }

// A null record takes the dropping path, so it is not stored as an empty memo.
El El::memo(std::shared_ptr<const MemoHandle> record) && {
  if (record) {
    rare_mut().memo = std::move(record);
  } else {
    drop_memo();
  }
  return std::move(*this);
}

// ----- children -----

El El::child(El c) && {
  // Adding children drops the memo, so in a chain the memo has to be set after them.
  drop_memo();
  append(std::move(c));
  return std::move(*this);
}

El El::children(std::vector<El> list) && {
  drop_memo();
  // One reservation for the final total avoids repeated moves: with 3 children at capacity 3 and 5
  // to add, the list goes straight to 8 instead of to 6 and then 12.
  reserve_children(children_.size() + list.size());
  for (El& c : list) append(std::move(c));
  return std::move(*this);
}

El El::child_opt(std::optional<El> c) && {
  // The memo goes even when there is no child to add, so the effect on it does not depend on the
  // argument.
  drop_memo();
  if (c) append(std::move(*c));
  return std::move(*this);
}

// ----- identity and plain fields -----

El El::key(std::string k) && {
  key_ = std::move(k);
  return std::move(*this);
}

El El::label(std::string l) && {
  rare_mut().label = std::move(l);
  return std::move(*this);
}

El El::role(std::string_view r) && {
  role_ = r;
  return std::move(*this);
}

El El::further_text(std::size_t index, std::optional<std::string> t) && {
  // An empty text counts as none, so both are stored alike.
  if (t && t->empty()) t.reset();
  // Clearing a text on an element without a rare record has nothing to remove, so none is created.
  // This path never reaches the range check of at() below and makes its own. With a rare record
  // present the write must happen, since an earlier text may be there.
  if (!t && !rare_) {
    if (index >= 2) base::fatal("further text index out of range");
    return std::move(*this);
  }
  rare_mut().further_texts.at(index) = std::move(t);
  return std::move(*this);
}

El El::further_text(std::size_t index, std::string_view t) && {
  return std::move(*this).further_text(index, t.empty() ? std::nullopt : std::optional<std::string>(t));
}

// An element holds at most one binding of a kind: a second one takes the place of the first and
// keeps its position in the list.
El El::set_binding(Binding b) && {
  std::vector<Binding>& bindings = rare_mut().bindings;
  auto same = std::find_if(bindings.begin(), bindings.end(), [&](const Binding& e) { return e.kind == b.kind; });
  if (same != bindings.end()) {
    *same = std::move(b);  // releases the earlier source
  } else {
    bindings.push_back(std::move(b));
  }
  return std::move(*this);
}

El El::presence(kelp_motion::PresenceSpec spec) && {
  rare_mut().presence = spec;
  return std::move(*this);
}

// ----- paint -----

El El::color(Color c) && {
  // The colour goes only to records that exist, so the text or icon must be set before it; an
  // element with neither a text, an icon nor an edit field ignores the call.
  if (text_) {
    TextBody& t = text_mut();
    t.color = c;
    t.color_set = 1;
  }
  if (const Decoration* icon_decor = decoration(); icon_decor != nullptr && icon_decor->icon != nullptr) {
    // From here on only the writable reference is used: making the decoration this element's own
    // may leave the pointer tested above on the copy that others hold.
    Decoration& d = decor_mut();
    d.icon_tint = c;
    d.tint_set = true;
  }
  if (edit_) sync_edit_display();
  return std::move(*this);
}

El El::background(Color c) && {
  paint_mut().background = c;
  return std::move(*this);
}

El El::radius(float all) && {
  paint_mut().radii = {all, all, all, all};
  return std::move(*this);
}

El El::radii(Radii r) && {
  paint_mut().radii = r;
  return std::move(*this);
}

El El::opacity(float o) && {
  paint_mut().opacity = o;
  return std::move(*this);
}

El El::further_color(std::size_t index, Color c) && {
  paint_mut().further_colors.at(index) = c;
  return std::move(*this);
}

El El::shadow(BoxShadow s) && {
  decor_mut().shadows.push_back(s);
  return std::move(*this);
}

El El::border(float width, Color c) && {
  PaintProps& p = paint_mut();
  p.border_width = width;
  p.border_color = c;
  // A uniform border overrides an earlier dash or per-side widths. Without a decoration there are
  // none to clear, and creating one just for that would be waste.
  if (decoration() != nullptr) {
    Decoration& d = decor_mut();
    d.border_dash.reset();
    d.per_side = false;
  }
  return std::move(*this);
}

El El::border_sides(float top, float right, float bottom, float left, Color c) && {
  // Cleaning the widths first keeps the maximum and the comparison below meaningful, as a NaN
  // compares unequal even to itself. Widths of 1, NaN, 2 and -3 become 1, 0, 2 and 0: the border
  // width is 2 and the sides are kept separately.
  const std::array<float, 4> w{safe_width(top), safe_width(right), safe_width(bottom), safe_width(left)};
  PaintProps& p = paint_mut();
  p.border_width = *std::max_element(w.begin(), w.end());
  p.border_color = c;
  const bool equal = w[0] == w[1] && w[1] == w[2] && w[2] == w[3];
  // Four equal sides are fully described by the border width alone. An existing decoration must
  // still be updated, because it may hold a dash or unequal sides from an earlier call.
  if (equal && decoration() == nullptr) return std::move(*this);
  Decoration& d = decor_mut();
  d.border_dash.reset();
  d.per_side = !equal;
  d.side_widths = w;
  return std::move(*this);
}

El El::border_in_layout() && {
  decor_mut().border_in_layout = true;
  return std::move(*this);
}

El El::border_bottom_color(Color color) && {
  decor_mut().bottom_border_color = color;
  return std::move(*this);
}

// One radius for all corners replaces separate ones set earlier.
El El::clip(float radius) && {
  Decoration& d = decor_mut();
  d.clip = true;
  d.clip_radius = radius;
  d.clip_radii.reset();
  return std::move(*this);
}

// Call this after clip, which resets these radii; it does not switch clipping on by itself.
El El::clip_radii(Radii radii) && {
  decor_mut().clip_radii = radii;
  return std::move(*this);
}

El El::icon_turn(float turn) && {
  decor_mut().icon_turn = turn;
  return std::move(*this);
}

El El::travel_unscaled() && {
  decor_mut().travel_unscaled = true;
  return std::move(*this);
}

El El::top_layer() && {
  decor_mut().top_layer = true;
  return std::move(*this);
}

El El::cutout_circle(float x, float y, float clear_radius, float whole_radius) && {
  decor_mut().cutout = CutoutCircle{.x = x, .y = y, .clear_radius = clear_radius, .whole_radius = whole_radius};
  return std::move(*this);
}

// The mark is kept both in the element's flags and in its decoration, and the two must be set
// together.
El El::floating_layer() && {
  flags_.floating_layer = true;
  decor_mut().floating_layer = true;
  return std::move(*this);
}

El El::decor_point(float first, float second) && {
  decor_mut().point = std::array<float, 2>{first, second};
  return std::move(*this);
}

El El::shape(Shape shape) && {
  // An empty shape removes the current one, and does not create a decoration to say so. The
  // overload taking strokes ends here too, so an empty list of strokes also removes the shape.
  if (shape.items.empty()) {
    if (decoration() != nullptr) decor_mut().shape = Rc<Shape>();
    return std::move(*this);
  }
  decor_mut().shape = Rc<Shape>::make(std::move(shape));
  return std::move(*this);
}

El El::shape(std::vector<Stroke> strokes) && {
  Shape s;
  s.items.reserve(strokes.size());
  for (Stroke& st : strokes) s.items.emplace_back(std::move(st));
  return std::move(*this).shape(std::move(s));
}

El El::gradient(Color first, Color second) && {
  decor_mut().gradient = std::array<Color, 2>{first, second};
  return std::move(*this);
}

// ----- layout -----

El El::width(float v) && {
  kelp_layout::style::build_width(style_, Length::points(v));
  return std::move(*this);
}

El El::height(float v) && {
  kelp_layout::style::build_height(style_, Length::points(v));
  return std::move(*this);
}

El El::size(float w, float h) && { return std::move(*this).width(w).height(h); }

El El::width_percent(float fraction) && {
  kelp_layout::style::build_width(style_, Length::percent(fraction));
  return std::move(*this);
}

El El::height_percent(float fraction) && {
  // In the compact form the number alone does not tell points from a fraction, so the value and
  // its two-bit code are always written together. A full style holds both in one length and takes
  // the setter.
  if (!style_.full) {
    style_.height = fraction;
    set_size_code(style_, 1, kelp_layout::style::kPercentCode);
  } else {
    style_.set_height(Length::percent(fraction));
  }
  return std::move(*this);
}

El El::min_width(float v) && {
  if (!style_.full) {
    style_.min_width = v;
    set_size_code(style_, 2, kelp_layout::style::kPointsCode);
  } else {
    style_.set_min_width(Length::points(v));
  }
  return std::move(*this);
}

El El::min_height(float v) && {
  if (!style_.full) {
    style_.min_height = v;
    set_size_code(style_, 3, kelp_layout::style::kPointsCode);
  } else {
    style_.set_min_height(Length::points(v));
  }
  return std::move(*this);
}

El El::max_width(float v) && {
  if (!style_.full) {
    style_.max_width = v;
    set_size_code(style_, 4, kelp_layout::style::kPointsCode);
  } else {
    style_.set_max_width(Length::points(v));
  }
  return std::move(*this);
}

El El::max_height(float v) && {
  if (!style_.full) {
    style_.max_height = v;
    set_size_code(style_, 5, kelp_layout::style::kPointsCode);
  } else {
    style_.set_max_height(Length::points(v));
  }
  return std::move(*this);
}

El El::padding(float all) && {
  kelp_layout::style::build_padding(style_, all);
  return std::move(*this);
}

namespace {

// One padding in points: the compact field and its kind bit (12 + side, in
// the order left, right, top, bottom), or the setter on a full style.
void build_one_padding(Style& s, int side, float v) {
  // Once a full record exists it is the one to change, so the compact fields are left alone.
  if (s.full) {
    switch (side) {
      case 0:
        s.set_padding_left(v);
        break;
      case 1:
        s.set_padding_right(v);
        break;
      case 2:
        s.set_padding_top(v);
        break;
      default:
        s.set_padding_bottom(v);
        break;
    }
    return;
  }
  // The table must keep the order left, right, top, bottom, which the bit positions share; the
  // side must be 0 to 3.
  float* fields[] = {&s.padding_left, &s.padding_right, &s.padding_top, &s.padding_bottom};
  *fields[side] = v;
  // A cleared bit marks the padding as points: for the top, side 2, that is bit 14. Without this,
  // a kind set earlier would still apply to the new number.
  s.kinds = static_cast<std::uint16_t>(s.kinds & ~(1u << (12 + side)));
}

}  // namespace

El El::padding_left(float v) && {
  build_one_padding(style_, 0, v);
  return std::move(*this);
}
El El::padding_right(float v) && {
  build_one_padding(style_, 1, v);
  return std::move(*this);
}
El El::padding_top(float v) && {
  build_one_padding(style_, 2, v);
  return std::move(*this);
}
El El::padding_bottom(float v) && {
  build_one_padding(style_, 3, v);
  return std::move(*this);
}
El El::padding_x(float v) && { return std::move(*this).padding_left(v).padding_right(v); }
El El::padding_y(float v) && { return std::move(*this).padding_top(v).padding_bottom(v); }

El El::margin_top(float v) && {
  // A zero margin on a compact style is nothing to record, so the style stays compact. A full
  // style may hold an earlier margin, which the zero has to overwrite.
  if (v == 0 && !style_.full) return std::move(*this);
  style_.set_margin_top(v);
  return std::move(*this);
}

El El::margin_right(float v) && {
  if (v == 0 && !style_.full) return std::move(*this);
  style_.set_margin_right(v);
  return std::move(*this);
}

El El::gap(float v) && {
  kelp_layout::style::build_gap(style_, v);
  return std::move(*this);
}

El El::flex(float grow) && {
  kelp_layout::style::build_flex(style_, grow);
  return std::move(*this);
}

El El::flex_shrink(float shrink) && {
  // The compact field takes only the upper half of the number, so it is used just for values that
  // half_exact accepts; others go whole through the setter.
  if (!style_.full && kelp_layout::style::half_exact(shrink)) {
    style_.flex_shrink = kelp_layout::style::upper_half(shrink);
  } else {
    style_.set_flex_shrink(shrink);
  }
  return std::move(*this);
}

El El::absolute(std::optional<float> left, std::optional<float> top, std::optional<float> right,
                std::optional<float> bottom) && {
  // An inset of 0 is still a given inset; only when all four are absent is the plain absolute form
  // used.
  if (!left && !top && !right && !bottom) {
    kelp_layout::style::build_absolute(style_);
    return std::move(*this);
  }
  auto inset = [](std::optional<float> v) { return v ? Length::points(*v) : Length::auto_(); };
  // The order changes here: this function takes left, top, right, bottom, while the style takes
  // left, right, top, bottom. A missing inset becomes automatic, not 0.
  style_.set_absolute(inset(left), inset(right), inset(top), inset(bottom));
  return std::move(*this);
}

El El::grid_columns(std::uint32_t count) && {
  style_.set_grid_columns(count);
  return std::move(*this);
}

El El::grid_cell(std::uint32_t index) && {
  style_.set_grid_cell(index);
  return std::move(*this);
}

El El::direction(FlexDirection d) && {
  if (!style_.full) {
    // The flow byte packs four two-bit values: direction in bits 0 and 1, wrap in 2 and 3,
    // horizontal overflow in 4 and 5, vertical overflow in 6 and 7. Each setter must mask out just
    // its own bits to leave the others as they are.
    style_.flow = static_cast<std::uint8_t>((style_.flow & ~3u) | static_cast<std::uint8_t>(d));
  } else {
    through_full(style_, [&](FullStyle& f) { f.flex_direction = d; });
  }
  return std::move(*this);
}

El El::flex_wrap(FlexWrap wrap) && {
  if (!style_.full) {
    style_.flow = static_cast<std::uint8_t>((style_.flow & ~0x0cu) | (static_cast<std::uint8_t>(wrap) << 2));
  } else {
    through_full(style_, [&](FullStyle& f) { f.flex_wrap = wrap; });
  }
  return std::move(*this);
}

El El::align_items(std::uint8_t keyword) && {
  if (!style_.full) {
    style_.align_items = keyword;
  } else {
    through_full(style_, [&](FullStyle& f) { f.align_items = box_layout::Align::of(keyword); });
  }
  return std::move(*this);
}

El El::justify_content(std::uint8_t keyword) && {
  if (!style_.full) {
    style_.justify_content = keyword;
  } else {
    through_full(style_, [&](FullStyle& f) { f.justify_content = box_layout::Align::of(keyword); });
  }
  return std::move(*this);
}

El El::overflow(Overflow x, Overflow y) && {
  if (!style_.full) {
    // Both overflow values are replaced at once, so the mask keeps only direction and wrap.
    style_.flow = static_cast<std::uint8_t>((style_.flow & 0x0fu) | (static_cast<std::uint8_t>(x) << 4) |
                                            (static_cast<std::uint8_t>(y) << 6));
  } else {
    through_full(style_, [&](FullStyle& f) {
      f.overflow_x = x;
      f.overflow_y = y;
    });
  }
  // Content that overflows an axis that scrolls is reached by scrolling: the
  // element is a scroll viewport on that axis. A kind set with `scroll` (one
  // that sticks to its end, say) is kept as it was set.
  const bool across = x == Overflow::Scroll, along = y == Overflow::Scroll;
  // This only ever adds a scroll kind: a call in which neither axis scrolls leaves the visual
  // record untouched. Scrolling in x alone gives the horizontal axis, in both the two together.
  if ((across || along) && !(visual_ && visual_->scrolls())) {
    VisualRecord& v = visual_mut();
    v.scroll_kind = ScrollKind::Plain;
    v.scroll_axes = across && along ? ScrollAxes::Both : across ? ScrollAxes::Horizontal : ScrollAxes::Vertical;
  }
  return std::move(*this);
}

// ----- control record -----

El El::interaction_flag(bool on) && {
  control_mut().focusable = on ? 1 : 0;
  return std::move(*this);
}

// Disabling also takes the element out of focus order, but enabling does not put it back. The
// later call wins, so interaction_flag(true) after this makes a disabled element focusable again.
El El::element_flag(bool on) && {
  disabled_ = on ? 1 : 0;
  if (on) control_mut().focusable = 0;
  return std::move(*this);
}

// This function and the next two each write the ring, ring_within and ring_flag together, so
// exactly one form holds and the last call decides. Here the ring has values and both flags are 0.
El El::interaction_values(Color ring, float width, float offset) && {
  ControlRecord& c = control_mut();
  c.focus_ring = FocusRing{ring, width, offset};
  c.ring_within = 0;
  c.ring_flag = 0;
  return std::move(*this);
}

El El::focus_ring_within(Color ring, float width, float offset) && {
  ControlRecord& c = control_mut();
  c.focus_ring = FocusRing{ring, width, offset};
  c.ring_within = 1;
  c.ring_flag = 0;
  return std::move(*this);
}

// The flag stands in place of ring values, so those are cleared.
El El::interaction_flag_pair() && {
  ControlRecord& c = control_mut();
  c.focus_ring.reset();
  c.ring_within = 0;
  c.ring_flag = 1;
  return std::move(*this);
}

El El::composite() && {
  control_mut().composite = 1;
  return std::move(*this);
}

El El::control_byte(ControlState state) && {
  control_mut().value_byte = state;
  return std::move(*this);
}

El El::interaction_value(ControlValue value) && {
  control_mut().value = value;
  return std::move(*this);
}

El El::interaction_key(std::string key) && {
  control_mut().text = std::move(key);
  return std::move(*this);
}

El El::track_focus_within() && {
  control_mut().focus_within = 1;
  return std::move(*this);
}

El El::handler_option(DismissFlag flag) && {
  // The option belongs to a dismiss handler that is already set, so that handler must come earlier
  // in the chain; otherwise the call changes nothing.
  if (!handlers_) return std::move(*this);
  Handlers& h = handlers_mut();
  if (h.on_dismiss) h.on_dismiss->dismiss_flag = flag;
  return std::move(*this);
}

}  // namespace kelp::el
