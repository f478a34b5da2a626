#pragma once
// The element value every view returns. A view builds it by value, starting
// from a constructor and passing it through a chain of builder calls, each of
// which takes the element, changes it and gives it back:
//
//   El::column().gap(8).padding(12).child(El::text("Hello").color(ink))
//
// The paint properties and the rarer parts (decoration, control record,
// handler table, text record) are shared records, counted and copied on
// write: copying an element costs a reference per record, and only a builder
// that really changes a shared record pays for a private copy. Builders fail
// only by running out of memory, which ends the program; builders that only
// clear a value of a record never create the record.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "box_layout/style.h"
#include "kelp/el/binding.h"
#include "kelp/el/box_shadow.h"
#include "kelp/el/child_lists.h"
#include "kelp/el/color.h"
#include "kelp/el/control.h"
#include "kelp/el/edit_field.h"
#include "kelp/el/handlers.h"
#include "kelp/el/radii.h"
#include "kelp/el/rc.h"
#include "kelp/el/shape.h"
#include "kelp/el/states.h"
#include "kelp/el/text_body.h"
#include "kelp/el/virtual_rows.h"
#include "kelp/el/visual.h"
#include "kelp_layout/style/convert.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::text {
struct IconSource;  // kelp/text/icon.h
}

namespace kelp::el {

using Style = kelp_layout::style::Style;
using Length = kelp_layout::style::Length;
using FlexDirection = box_layout::FlexDirection;
using FlexWrap = box_layout::FlexWrap;
using Overflow = box_layout::Overflow;
namespace item_align = box_layout::item_align;
namespace content_align = box_layout::content_align;

// Members that few elements set, kept out of line so that the common element
// stays small.
class El;
struct SharedChildren;
struct MemoHandle;

// The paint record is held by reference only, so that a change to it rebuilds
// just the code that paints or reads paint: whoever reads or writes its fields
// includes kelp/el/paint.h.
struct Decoration;
struct PaintProps;

// Flags the commit copies into the flat node (`hidden`, `inert` and `instant`
// are also inherited by the node's descendants there).
struct ElFlags {
  bool hidden = false;
  bool inert = false;    // no hit testing, focus, keys, drops or selection
  bool instant = false;  // changes without animation
  bool streaming = false;
  bool growth_hold = false;
  bool quiet_entry = false;
  bool selection_scope = false;
  bool secondary_mark = false;
  bool ime_target = false;  // the input method is told the box when no caret is shown
  bool virtualize = false;  // a virtual stack: only the rows near the visible part are kept
  bool floating_layer = false;  // a popover's subtree, floating above the view it is anchored in
  std::uint8_t mark = 0;
  std::uint8_t mark_b = 0;
  bool operator==(const ElFlags&) const = default;
};

struct ElRare {
  std::optional<std::string> label;
  std::array<std::optional<std::string>, 2> further_texts;
  std::vector<Binding> bindings;
  std::optional<kelp_motion::PresenceSpec> presence;
  std::shared_ptr<const MemoHandle> memo;
  std::optional<Spring> spring;
  std::optional<std::uint64_t> rows_version;
  std::optional<GrowthSpec> growth;
  Rc<VirtualRows> virtual_rows;
  std::optional<float> estimated_row_extent;
};

// The rare parts of an element without them, read inline: the flatten asks every
// element for them, and a call each cost more than the test.
extern const std::optional<std::string> kNoLabel;
extern const std::array<std::optional<std::string>, 2> kNoFurtherTexts;
extern const std::vector<Binding> kNoBindings;
extern const std::shared_ptr<const MemoHandle> kNoMemo;
extern const std::optional<Spring> kNoSpring;
extern const std::optional<std::uint64_t> kNoRowsVersion;
extern const std::optional<GrowthSpec> kNoGrowth;
extern const Rc<VirtualRows> kNoVirtualRows;

class El {
 public:
  // Every field at its default: role "group", the default style, opacity 1,
  // no shared record.
  El();
  // `role` must live for the whole run (a literal): the element keeps a view of it.
  explicit El(std::string_view role);
  // The copies are defined in el.cpp: only they build records, so inline every
  // file that copies an element would instantiate each record's constructors.
  // The moves and the destructor stay inline: every builder call moves its
  // element, and where the compiler sees the move it knows the moved-from
  // element holds nothing, so its destructor costs nothing. Out of line they
  // made a whole view step of 10,000 elements about a third slower. Releasing
  // a record is type-erased, so the records need not be complete here.
  El(const El& other);
  El(El&& other) noexcept = default;
  El& operator=(const El& other);
  El& operator=(El&& other) noexcept = default;
  // A released element's child list goes back to the thread's kept lists
  // (kelp/el/child_lists.h), whether it goes with a shared list or a memo record or in the
  // commit. A moved-from element has none, and the compiler sees it. (An element assigned
  // over frees its list as a vector does: giving it back there made every builder step's
  // assignment slower.)
  ~El() {
    if (children_.capacity() != 0) child_lists::give(children_);
  }

  static El group() { return El(); }
  // A group whose children stack vertically.
  static El column();
  // Text elements: role "text" and a fresh text record. A view or a C string
  // is copied; an owned string is taken without copying.
  static El text(std::string_view text);
  static El text(const char* text) { return El::text(std::string_view(text)); }
  static El text(const std::string& text) { return El::text(std::string_view(text)); }
  static El text(std::string&& text);
  // A wrapping text with styled spans (normalised when out of order or overlapping).
  static El rich_text(std::string text, std::vector<TextSpan> spans);
  // Role "icon", a square of `size` points drawing `icon` in opaque white.
  static El icon(const text::IconSource& icon, float size);
  // A text input ("textbox") over a copy of the application's edit state.
  static El text_input(const EditState& state, const TextStyle& style);
  // Wraps a text element in a vertical scroll area between `min_lines` and
  // `max_lines` lines tall.
  static El scroll_lines(El text, std::uint32_t min_lines, std::uint32_t max_lines);

  // ----- reading -----
  std::string_view role() const { return role_; }
  const std::optional<std::string>& key() const { return key_; }
  const std::optional<std::string>& label() const { return rare_ ? rare_->label : kNoLabel; }
  const std::array<std::optional<std::string>, 2>& further_texts() const {
    return rare_ ? rare_->further_texts : kNoFurtherTexts;
  }
  const std::vector<El>& children() const { return children_; }
  const Style& style() const { return style_; }
  // The defaults while no paint property is set.
  const PaintProps& paint() const;
  // The paint record itself: absent while every paint property is at its default.
  const Rc<PaintProps>& paint_record() const { return paint_; }
  const Decoration* decoration() const;
  const ControlRecord* control() const { return control_.get(); }
  const Rc<ControlRecord>& control_record() const { return control_; }
  // The table to read: the empty table when the element has none.
  const Handlers& handlers() const { return handlers_ ? *handlers_ : Handlers::empty(); }
  const Rc<Handlers>& handlers_record() const { return handlers_; }
  const TextBody* text_body() const { return text_.get(); }
  const Rc<TextBody>& text_record() const { return text_; }
  const EditField* edit() const { return edit_.get(); }
  const Rc<EditField>& edit_record() const { return edit_; }
  const std::shared_ptr<const MemoHandle>& memo() const { return rare_ ? rare_->memo : kNoMemo; }
  // Children held aside in a list that several elements may share; they come
  // before the own children.
  const Rc<SharedChildren>& shared_children() const { return shared_children_; }
  const VisualRecord* visual() const { return visual_.get(); }
  // Left out of the accessibility tree (`a11y_hidden`); defined beside the builder.
  bool hidden_from_access() const;
  const Rc<VisualRecord>& visual_record() const { return visual_; }
  const ElFlags& flags() const { return flags_; }
  const std::optional<Spring>& spring() const { return rare_ ? rare_->spring : kNoSpring; }
  const std::optional<std::uint64_t>& rows_version() const { return rare_ ? rare_->rows_version : kNoRowsVersion; }
  float fill_weight() const { return fill_weight_; }
  float scale() const { return scale_; }
  float loop_rate() const { return loop_rate_; }
  const std::optional<GrowthSpec>& growth() const { return rare_ ? rare_->growth : kNoGrowth; }
  const std::vector<Binding>& bindings() const { return rare_ ? rare_->bindings : kNoBindings; }
  bool disabled() const { return disabled_ != 0; }
  bool expand() const { return expand_ != 0; }
  const kelp_motion::PresenceSpec* presence() const {
    return rare_ && rare_->presence ? &*rare_->presence : nullptr;
  }
  const Rc<VirtualRows>& virtual_rows() const { return rare_ ? rare_->virtual_rows : kNoVirtualRows; }
  // Points per row assumed until rows are measured; set with the rows.
  std::optional<float> estimated_row_extent() const { return rare_ ? rare_->estimated_row_extent : std::nullopt; }
  // A text input over a secure edit state: its text is masked and kept out of copies.
  bool secure() const { return secure_; }

  // ----- write access to the records: created with their defaults when
  // absent, copied when shared, so nothing outside this element sees it.
  // The copying ones are defined in el.cpp, where the records' copy
  // constructors are instantiated once rather than in every includer -----
  Decoration& decor_mut();
  ControlRecord& control_mut();
  Handlers& handlers_mut();
  TextBody& text_mut();
  Style& style_mut() { return style_; }
  PaintProps& paint_mut();
  EditField* edit_mut();  // null without an edit record
  VisualRecord& visual_mut() { return visual_mut(visual_); }
  ElFlags& flags_mut() { return flags_; }
  // The same rule for a visual record held elsewhere (a flat node's).
  static VisualRecord& visual_mut(Rc<VisualRecord>& slot) { return ::kelp::el::visual_mut(slot); }
  static Rc<VisualRecord> clone_visual(const VisualRecord& record);  // in el.cpp, as the takers below

  // Moving parts out for the commit, which consumes the element. Handing out a
  // shared record needs no definition of it (its release is type-erased), so
  // those are inline: the flatten takes each from every element.
  std::vector<El> take_children() { return std::move(children_); }
  std::vector<El>& children_mut() { return children_; }
  Style take_style() { return std::move(style_); }
  void set_style(Style style) { style_ = std::move(style); }
  void set_key(std::optional<std::string> key) { key_ = std::move(key); }
  std::optional<std::string> take_key() { return std::move(key_); }
  // The key to move straight into its new owner: a short key lives inside the
  // string, and every move copies its bytes.
  std::optional<std::string>& key_mut() { return key_; }
  Rc<TextBody> take_text() { return std::move(text_); }
  Rc<EditField> take_edit() { return std::move(edit_); }
  Rc<ControlRecord> take_control() { return std::move(control_); }
  Rc<Handlers> take_handlers() { return std::move(handlers_); }
  Rc<VisualRecord> take_visual() { return std::move(visual_); }
  // The paint record itself, taken whole.
  Rc<PaintProps> take_paint_record() { return std::move(paint_); }
  Rc<SharedChildren> take_shared_children();

  // The memo of a cached earlier element; appending a child drops it.
  El memo(std::shared_ptr<const MemoHandle> record) &&;
  // Makes the element a virtual stack whose rows are built on demand, only
  // those near the visible part: `row_key` and `row_view` take the view's
  // state and a row index below `row_count`, e.g.
  //   .virtual_rows([](const Feed& f, std::uint64_t i) { return f.rows[i].id; },
  //                 [](const Feed& f, std::uint64_t i) { return row(f.rows[i]); }, feed.rows.size(), 45)
  // The estimate is at least 1 point; the measure pass expands the stack.
  template <class KeyFn, class ViewFn>
  El virtual_rows(KeyFn row_key, ViewFn row_view, std::uint64_t row_count, float estimated_row_extent) && {
    return std::move(*this).virtual_rows(
        ::kelp::el::virtual_rows::make(std::move(row_key), std::move(row_view), row_count), estimated_row_extent);
  }
  // The same with a record already made.
  El virtual_rows(VirtualRows rows, float estimated_row_extent) &&;

  // ----- children -----
  El child(El child) &&;
  El children(std::vector<El> children) &&;
  template <std::size_t N>
  requires(N == 3 || N == 5) El children(std::array<El, N> children) && {
    drop_memo();
    reserve_children(children_.size() + N);
    for (El& c : children) append(std::move(c));
    return std::move(*this);
  }
  El child_opt(std::optional<El> child) &&;
  // One child per item, built by `view`; room is reserved once when the
  // number of items is known.
  template <std::ranges::input_range R, class F>
  El children_map(R&& items, F view) && {
    drop_memo();
    if constexpr (std::ranges::sized_range<R>) reserve_children(children_.size() + std::ranges::size(items));
    for (auto&& item : items) append(view(std::forward<decltype(item)>(item)));
    return std::move(*this);
  }

  // ----- identity and plain fields -----
  El key(std::string key) &&;
  El label(std::string label) &&;
  // The element's hover and press looks.
  El hover_style(HoverStyle style) &&;
  El role(std::string_view role) &&;
  // One of the two further texts; an empty or absent text leaves it absent.
  El further_text(std::size_t index, std::optional<std::string> text) &&;
  El further_text(std::size_t index, std::string_view text) &&;
  El further_text(std::size_t index, std::string text) && {
    return std::move(*this).further_text(index, std::optional<std::string>(std::move(text)));
  }
  El further_text(std::size_t index, const char* text) && {
    return std::move(*this).further_text(index, std::string_view(text));
  }
  El set_binding(Binding binding) &&;
  El presence(kelp_motion::PresenceSpec spec) &&;
  El shared_children(Rc<SharedChildren> children) &&;

  // ----- commit and motion attributes -----
  El hidden(bool on = true) &&;
  El inert(bool on = true) &&;
  El instant(bool on = true) &&;
  El selection_scope(bool on = true) &&;
  El ime_target(bool on = true) &&;
  // The spring with which this node and its descendants move.
  El spring(float duration, float bounce) &&;
  El scroll(ScrollKind kind, ScrollAxes axes = ScrollAxes::Vertical) &&;
  // On a scroll viewport: the content fades out towards each edge it is scrolled
  // past, over at most `size` points, at full strength `distance` points past it.
  // Room kept between a target revealed in this scroll container and its edges.
  El reveal_margin(float points) &&;
  // This scroll container keeps what it shows in place when content above it changes.
  El scroll_anchoring(bool on = true) &&;
  El scroll_edges(float size, float distance) &&;
  // The same with the fade's flags, e.g. `.scroll_edges({.size = 24, .far_edges_only = true})`.
  El scroll_edges(ScrollEdges edges) &&;
  // Each paint writes where it drew the element into `cell` (window points: x, y,
  // width, height), e.g. for a thread that places a native surface over it.
  El publish_rect(std::shared_ptr<runtime::live::Live<runtime::live::Lanes>> cell) &&;
  // Placed against the element keyed `spec.key` instead of where layout puts
  // it, e.g. a menu under its button: `.anchored({.key = "menu-button", .gap = 4})`.
  El anchored(kelp_layout::anchor::AnchorSpec spec) &&;
  El matched_id(std::string id) &&;
  // While it flies to another size it keeps its own, centred on the travelling box's
  // height, instead of being scaled to cover that box.
  El travel_unscaled() &&;
  El loop(kelp_motion::LoopSpec spec) &&;
  El loop_rate(float rate) &&;
  El scale(float scale) &&;
  El follow(FollowSpec spec) &&;
  // This node's own springs for travelling to a new frame, in place of the spring it
  // inherits: `position` moves its left and right edges, `size` its top and bottom.
  El travel_springs(TravelSprings springs) &&;
  // Fills the parent's main axis by weight, within the element's max sizes.
  El fill(float weight) &&;
  // A vertical stack inside a scroll viewport whose children are rows of
  // which only those near the visible part are kept; needs `growth`. Rows
  // are assumed `estimated_row_extent` points tall (at least 1) until measured.
  El virtualize(float estimated_row_extent) &&;
  El growth(GrowthSpec spec) &&;
  // Rows whose version is unchanged are not asked for their keys again.
  El rows_version(std::uint64_t version) &&;

  // ----- paint -----
  // The foreground colour: the text colour (then kept against inheritance),
  // the icon tint, and the display of an edit state.
  El color(Color color) &&;
  El background(Color color) &&;
  El radius(float all) &&;
  El radii(Radii radii) &&;
  El opacity(float opacity) &&;
  El further_color(std::size_t index, Color color) &&;
  El shadow(BoxShadow shadow) &&;
  El border(float width, Color color) &&;
  El border_sides(float top, float right, float bottom, float left, Color color) &&;
  El border_in_layout() &&;
  El border_bottom_color(Color color) &&;
  // Clips the children to the box with corners of `radius` points when the
  // element declares no corner radii (else with its own corners); clears any
  // explicit clip corners.
  El clip(float radius = 0) &&;
  // Clips the children with these corners, whatever the element's own are.
  El clip_radii(Radii radii) &&;
  El icon_turn(float turn) &&;
  // Painted above every other element, outside its ancestors' layers but within their
  // clips and turns.
  El top_layer() &&;
  // A popover floating above the view: the element flag its subtree carries
  // and the matching bit of its decoration.
  El floating_layer() &&;
  // A round hole through the element and its descendants (see `CutoutCircle`).
  El cutout_circle(float x, float y, float clear_radius, float whole_radius) &&;
  El decor_point(float first, float second) &&;
  // A drawing of strokes and fills, shared by the decoration; one without
  // items clears the decoration's shape (and makes no decoration).
  El shape(Shape shape) &&;
  El shape(std::vector<Stroke> strokes) &&;
  El gradient(Color first, Color second) &&;
  // Shares the two records with the decoration, replacing its earlier pair.
  template <class R>
    requires std::is_trivially_copyable_v<R>
  El decor_pair(R first, R second) && {
    set_decor_pair(std::make_shared<const std::array<R, 2>>(std::array<R, 2>{first, second}));
    return std::move(*this);
  }
  // The pair set by `decor_pair`, read as records of type R.
  template <class R>
  const std::array<R, 2>* decor_pair() const {
    return static_cast<const std::array<R, 2>*>(decor_pair_record());
  }

  // ----- layout (points unless named otherwise) -----
  El width(float v) &&;
  El height(float v) &&;
  El size(float width, float height) &&;
  El width_percent(float fraction) &&;  // 1.0 is 100 percent
  El height_percent(float fraction) &&;
  El min_width(float v) &&;
  El min_height(float v) &&;
  El max_width(float v) &&;
  El max_height(float v) &&;
  El padding(float all) &&;
  El padding_left(float v) &&;
  El padding_right(float v) &&;
  El padding_top(float v) &&;
  El padding_bottom(float v) &&;
  El padding_x(float v) &&;
  El padding_y(float v) &&;
  El margin_top(float v) &&;
  El margin_right(float v) &&;
  El gap(float v) &&;
  El flex(float grow) &&;  // grow, shrink 1, basis zero points
  El flex_shrink(float shrink) &&;
  // Position absolute; each given inset in points, each absent one auto.
  El absolute(std::optional<float> left, std::optional<float> top, std::optional<float> right,
              std::optional<float> bottom) &&;
  El grid_columns(std::uint32_t count) &&;
  El grid_cell(std::uint32_t index) &&;
  El direction(FlexDirection direction) &&;
  // Whether the children flow onto further lines when the main axis is full.
  El flex_wrap(FlexWrap wrap) &&;
  El align_items(std::uint8_t keyword) &&;      // item_align keywords
  El justify_content(std::uint8_t keyword) &&;  // content_align keywords
  El overflow(Overflow x, Overflow y) &&;

  // ----- accessibility: what assistive technology is told of the element -----
  El description(std::string text) &&;
  El level(std::uint32_t level) &&;  // counted from one: a top-level heading is 1
  El expanded(bool open) &&;         // marks the element expandable, open or closed
  El toggled(Toggled state) &&;
  El selected(bool on = true) &&;
  El selection_container() &&;  // its descendants are selectable items
  El live(Live mode) &&;        // how changes of its content are announced
  El value_range(ValueRange range) &&;
  El value_text(std::string text) &&;  // the value as it is read out ("3 of 10")
  El shortcut(std::string keys) &&;
  El active_descendant(std::string key_path) &&;
  El invalid(bool on = true) &&;
  El read_only(bool on = true) &&;
  El sort(SortOrder order) &&;
  El set_position(std::uint32_t position, std::uint32_t size) &&;  // both counted from one
  El help_only_when_truncated() &&;
  // Leaves the element and everything inside it out of the accessibility
  // tree: what it shows is told by another element (a label, a row's name).
  El a11y_hidden(bool on = true) &&;

  // ----- control record -----
  El interaction_flag(bool on) &&;  // focusable
  El element_flag(bool on) &&;      // disabled; disabling also clears focusable
  El interaction_values(Color ring, float width, float offset) &&;
  El focus_ring_within(Color ring, float width, float offset) &&;
  El interaction_flag_pair() &&;
  El composite() &&;
  El control_byte(ControlState state) &&;  // the control's state, e.g. of a radio item
  El interaction_value(ControlValue value) &&;
  // The key of the element this one acts for (a menu panel names its trigger).
  El interaction_key(std::string key) &&;
  El track_focus_within() &&;
  // A key-up handler over the caller's state, e.g.
  // `[](AppState& s, const KeyEvent& k, Tx& tx) { return true; }` (true: consumed).
  template <class F>
  El on_key_up(F f) && {
    control_mut().on_key_up = states::erase<bool(const KeyEvent&, Tx&)>(std::move(f));
    return std::move(*this);
  }
  // A raw-key handler over the caller's state, e.g.
  // `[](AppState& s, const input::KeyInput& word, Tx& tx) { return false; }`:
  // it hears the key words while the element has focus (true: handled).
  template <class F>
  El on_raw_key(F f) && {
    control_mut().on_raw_key = states::erase<bool(const input::KeyInput&, Tx&)>(std::move(f));
    return std::move(*this);
  }
  // Sets the dismiss flag of the table's dismiss handler, when it has one.
  El handler_option(DismissFlag flag) &&;

  // ----- text (no effect on an element without a text record) -----
  El text_style(TextStyle style) &&;
  El wrap() &&;
  // A line drawn through the whole text, in its colour; a text input is left
  // unchanged (its strike marks draw theirs).
  El strike_through() &&;
  // Single line, cut with an ellipsis, allowed to shrink; a text input is
  // left unchanged.
  El truncate(TruncateMode mode = TruncateMode::EndEllipsis) &&;
  // A single-line text input; without an edit record nothing changes.
  El single_line() &&;
  // Words appended to the text fade in one after another, each over `duration` seconds.
  El word_reveal(float duration) &&;
  // The styled ranges of the text: a text input keeps them over its own text
  // and shows them at once; another text element gets them ordered and
  // disjoint in its text record. No effect on an element with neither.
  El spans(std::vector<TextSpan> spans) &&;
  // A link over bytes [start, end) of the text, naming `target`; links keep the
  // order they are added in, which is their identity. No effect on a text input
  // (its links come from its marks).
  El link(std::uint32_t start, std::uint32_t end, std::string target) &&;
  // What a link of the text does when activated, and when its context menu is
  // asked for (at a window point).
  template <class F>
  El on_link(F f) && {
    if (text_) text_mut().on_link = states::erase<void(std::string_view, Tx&)>(std::move(f));
    return std::move(*this);
  }
  template <class F>
  El on_link_secondary(F f) && {
    if (text_) text_mut().on_link_secondary = states::erase<void(std::string_view, Tx&, Point)>(std::move(f));
    return std::move(*this);
  }
  // Rebuild the text record's display and decoration runs from the edit record.
  void sync_edit_display();
  void sync_edit_decorations();

  // ----- handlers: each takes a handler over the caller's state type, e.g.
  // `[](AppState& s, Tx& tx) {...}`, and installs it erased, releasing
  // whatever the slot held -----

  // Primary press; an element whose role is "group" becomes a "button".
  template <class F>
  El on_press(F f) && {
    handlers_mut().on_press = states::erase<void(Tx&)>(std::move(f));
    if (role_ == "group") role_ = "button";
    return std::move(*this);
  }
  template <class F>
  El on_double_press(F f) && {
    handlers_mut().on_double_press = states::erase<void(Tx&)>(std::move(f));
    return std::move(*this);
  }
  // `f(state, local point, tx)` once the primary press has been held still for `delay` seconds.
  template <class F>
  El on_held_press(double delay, F f) && {
    handlers_mut().on_held_press = HeldPressHandler{.delay = delay, .fn = states::erase<void(Point, Tx&)>(std::move(f))};
    return std::move(*this);
  }
  template <class F>
  El on_secondary_press(F f) && {
    handlers_mut().on_secondary_press = states::erase<void(Point, Point, Tx&)>(std::move(f));
    return std::move(*this);
  }
  template <class F>
  El on_hover_change(F f) && {
    handlers_mut().on_hover_change = states::erase<void(bool, Tx&)>(std::move(f));
    return std::move(*this);
  }
  template <class F>
  El on_drag(F f) && {
    handlers_mut().on_drag = states::erase<void(DragRecord&, Tx&)>(std::move(f));
    return std::move(*this);
  }
  // Touchpad gestures over the element or its content: `f(state, change, tx)`
  // with a pinch's change of spread (0.1 when the fingers spread by a tenth of
  // their spread at the start; a Control-wheel notch gives -0.2 per notch turned
  // up), and with a turn's degrees, clockwise.
  template <class F>
  El on_magnify(F f) && {
    handlers_mut().gestures.get_or_create().on_magnify = states::erase<void(float, Tx&)>(std::move(f));
    return std::move(*this);
  }
  template <class F>
  El on_rotate(F f) && {
    handlers_mut().gestures.get_or_create().on_rotate = states::erase<void(float, Tx&)>(std::move(f));
    return std::move(*this);
  }
  // ----- text-input bindings, each over the caller's state type and set only
  // on an element that already has an edit record -----

  // The application's edit state the field edits, e.g.
  // `[](AppState& s) -> EditState& { return s.draft; }`.
  template <class F>
  El bind_edit(F f) && {
    if (EditField* e = edit_mut()) e->field_callbacks.binding = states::erase<EditState&()>(std::move(f));
    return std::move(*this);
  }
  // After an edit that changed the text: `[](AppState& s, Tx& tx) {...}`.
  template <class F>
  El on_change(F f) && {
    if (EditField* e = edit_mut()) e->field_callbacks.on_change = states::erase<void(Tx&)>(std::move(f));
    return std::move(*this);
  }
  // A key offered to the field before editing:
  // `[](AppState& s, const KeyEvent& k, Tx& tx) { return consumed; }`.
  template <class F>
  El on_field_key(F f) && {
    if (EditField* e = edit_mut()) {
      e->field_callbacks.key_filter = states::erase<bool(const KeyEvent&, Tx&)>(std::move(f));
    }
    return std::move(*this);
  }
  // An edit asked to submit the field: `[](AppState& s, Tx& tx) {...}`.
  template <class F>
  El on_submit(F f) && {
    if (EditField* e = edit_mut()) e->field_callbacks.on_submit = states::erase<void(Tx&)>(std::move(f));
    return std::move(*this);
  }

  // A dismissable layer; `dismiss_flag` tells the pointer dispatch how a press
  // outside it is treated.
  template <class F>
  El on_dismiss(DismissFlag dismiss_flag, F f) && {
    handlers_mut().on_dismiss =
        DismissHandler{.fn = states::erase<void(Tx&)>(std::move(f)), .dismiss_flag = dismiss_flag};
    return std::move(*this);
  }

 private:
  ElRare& rare_mut();
  // Appending a child makes the element another than the one memoised.
  void drop_memo() {
    if (rare_ && rare_->memo) rare_mut().memo.reset();
  }
  // The decoration's pair, untyped: the templates above stay free of the decoration's definition.
  void set_decor_pair(std::shared_ptr<const void> pair);
  const void* decor_pair_record() const;

  // Passes the child's expand flag up, then appends it.
  void append(El child);
  // Room for `count` children, in a list the commit gave back when one fits
  // (kelp/el/child_lists.h).
  void reserve_children(std::size_t count);

  // The members a destructor reads come first, side by side: the commit destroys every
  // element it consumed after the walk of its siblings' subtrees, when the element has
  // long left the cache, and each line it reads again then is a miss.
  std::vector<El> children_;
  std::optional<std::string> key_;
  Rc<PaintProps> paint_;  // absent until a builder writes a paint property
  Rc<ControlRecord> control_;
  Rc<Handlers> handlers_;
  Rc<TextBody> text_;
  Rc<EditField> edit_;
  Rc<SharedChildren> shared_children_;
  Rc<VisualRecord> visual_;
  // Shared when the element is copied, copied when changed.
  Rc<ElRare> rare_;
  Style style_;
  std::string_view role_ = "group";
  float fill_weight_ = 0;
  float scale_ = 1.0f;
  float loop_rate_ = 1.0f;
  ElFlags flags_;
  std::uint8_t disabled_ = 0;
  std::uint8_t expand_ = 0;
  bool secure_ = false;
};

// What the sibling-key check found in the subtrees of a shared list's
// entries, kept with the list: the entries do not change while they are
// shared, so one walk answers for every commit that meets the list again (a
// memoised subtree meets it every frame). A copy, made to be changed, starts
// unknown again. UI thread only, as the list's counts.
struct EntryKeysMemo {
  enum class State : std::uint8_t { Unknown, Pass, Fail };
  EntryKeysMemo() = default;
  EntryKeysMemo(const EntryKeysMemo&) {}
  EntryKeysMemo& operator=(const EntryKeysMemo&) {
    state = State::Unknown;
    return *this;
  }
  mutable State state = State::Unknown;
};

// A list of elements several element values share (templates, memoised
// subtrees). `repeated_keys`: known to hold repeated sibling keys;
// `live_edits`: its entries may hold live edit states; `entry_keys`: the key
// check's answer for the entries' subtrees. The entries must not change once
// the list is shared.
struct SharedChildren {
  std::vector<El> items;
  bool repeated_keys = false;
  bool live_edits = false;
  EntryKeysMemo entry_keys;
};

// What an element remembers of its memoised build: the memo key, whether the
// record may be used, and the element as it was memoised.
struct MemoHandle {
  std::uint64_t key = 0;
  bool valid = false;
  El element;
};

}  // namespace kelp::el
