#pragma once
// An element's handler table: optional shared callables, each taking the
// erased states first, and the pointer options of elements that take input.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/cursor.h"
#include "kelp/el/handler_args.h"
#include "kelp/el/paste_request.h"
#include "kelp/el/states.h"

namespace kelp::el {

using HS = const HandlerStates&;
using TxHandler = SharedFn<void(HS, Tx&)>;
using BoolTxHandler = SharedFn<void(HS, bool, Tx&)>;
using PointTxHandler = SharedFn<void(HS, Point, Tx&)>;
// A press that carries where it happened, in the element's own space and in the window's.
using PointsTxHandler = SharedFn<void(HS, Point local, Point window, Tx&)>;
using RectTxHandler = SharedFn<void(HS, const Rect&, Tx&)>;
using BoolHandler = SharedFn<void(HS, bool)>;
// Takes a paste; true when the application state changed.
using PasteHandler = SharedFn<bool(HS, const PasteRequest&, Tx&)>;

// A value that lives in its own allocation and is copied whole: keeps the
// rarely used groups out of the table's size.
template <class T>
class Boxed {
 public:
  Boxed() = default;
  Boxed(const Boxed& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& o) {
    p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  explicit operator bool() const { return p_ != nullptr; }
  const T* get() const { return p_.get(); }
  T& get_or_create() {
    if (!p_) p_ = std::make_unique<T>();
    return *p_;
  }

 private:
  std::unique_ptr<T> p_;
};

struct GestureHandlers {
  // Answers whether it took the event; one that takes the first event of a
  // session is handed the rest of it, and the content does not scroll.
  SharedFn<bool(HS, const WheelEvent&, Tx&)> on_wheel;
  SharedFn<void(HS, float, Tx&)> on_magnify;  // magnification delta
  SharedFn<void(HS, float, Tx&)> on_rotate;   // rotation delta
  TxHandler on_smart_magnify;
  // Extra mouse buttons accepted: bits 1, 2, 4, 8 for buttons 2, 3, 4, 5.
  std::uint8_t extra_buttons = 0;
};

// Files dragged in from other applications. An element takes part when it
// takes some of the files, or refuses them with a handler that wants to know.
struct DropHandlers {
  using PathsHandler = SharedFn<void(HS, const std::vector<std::string>&, Tx&)>;
  PathsHandler on_drop_files;                     // the accepted files of a drop
  SharedFn<bool(const std::string&)> accepts_file;  // absent: every file
  BoolTxHandler on_drop_hover;                    // entering or leaving, while it accepts
  PathsHandler on_drop_rejected;                  // the refused files of a drop
  BoolTxHandler on_drop_rejected_hover;           // entering or leaving, while it refuses
  SharedFn<void(HS, Point, Point, Tx&)> on_drop_move;  // local point, window point
};

// Whether a press outside an open dismissable layer dismisses it; with `Off`
// the press is swallowed and the layer stays open.
enum class DismissFlag : std::uint8_t { Off = 0, OutsidePress = 1 };

struct DismissHandler {
  TxHandler fn;
  DismissFlag dismiss_flag = DismissFlag::Off;
};

template <class F>
struct Flagged {
  F fn;
  std::uint8_t flag = 0;
};

// The spell-check switch an element offers the text fields inside it: the
// current value and the handler that receives a new one.
struct SpellcheckSetting {
  bool on = false;
  BoolTxHandler handler;
};

// A press held still on the element for `delay` seconds: the handler hears
// it once, with the pointer's local point.
struct HeldPressHandler {
  double delay = 0.5;
  PointTxHandler fn;
};

struct FarFromEnd {
  float threshold = 0;
  BoolHandler fn;
};

inline constexpr float kDefaultDragOutThreshold = 8.0f;

// What a scroll viewport reports to its observer after a paint, in points: its
// offsets, their largest values, its laid-out size and the size it is shown at.
struct ScrollMetrics {
  float offset_x = 0, offset_y = 0;
  float max_x = 0, max_y = 0;
  float viewport_width = 0, viewport_height = 0;
  float shown_width = 0, shown_height = 0;
};

// One report: the metrics, whether the offsets moved since the last report,
// whether they moved without animation, and the frame's time in seconds.
struct ScrollReport {
  ScrollMetrics metrics;
  bool scrolled = false;
  bool instant = false;
  double time = 0;
};

// A plain observer of a viewport's scrolling: it reads no application state.
using ScrollObserver = SharedFn<void(const ScrollReport&)>;

// Fields in declaration order, which is also the order `same` compares them.
struct Handlers {
  std::optional<DismissHandler> on_dismiss;
  std::optional<Flagged<SharedFn<bool(HS, const KeyEvent&, Tx&)>>> on_window_key;
  BoolTxHandler on_window_focus;
  std::optional<Flagged<TxHandler>> tagged;  // flag: the tag
  TxHandler on_press;
  TxHandler on_double_press;
  PointsTxHandler on_secondary_press;
  TxHandler on_hover;
  BoolTxHandler on_hover_change;
  std::array<float, 2> hover_delays{0.0f, 0.0f};  // seconds: becoming hovered, ceasing
  PointTxHandler on_pointer_move_local;
  Boxed<GestureHandlers> gestures;
  SharedFn<void(HS, DragRecord&, Tx&)> on_drag;
  SharedFn<std::shared_ptr<const DragPayload>(HS)> drag_out;  // null: no drag-out
  std::optional<float> drag_out_threshold;
  TxHandler on_drag_start;
  BoolTxHandler on_drag_end;
  Boxed<DropHandlers> drops;
  BoolHandler on_at_end;
  ScrollObserver on_scroll;
  std::optional<FarFromEnd> on_far_from_end;
  SharedFn<void(HS, std::size_t, std::size_t)> on_visible_rows;  // first row, past-the-end row
  RectTxHandler on_layout_tx;
  SharedFn<void(HS, const Rect&)> on_layout;
  RectTxHandler on_drawn_layout_tx;
  BoolTxHandler on_visible;
  std::shared_ptr<const void> shared_object;  // counted atomically; compared by identity
  TxHandler further_first;
  TxHandler further_second;
  // Replaces the copied text of a selection inside the element; none keeps the plain text.
  SharedFn<std::optional<std::string>(const SelectedText&)> on_copy;
  SharedFn<void(HS, const SelectionChange&, Tx&)> on_selection_change;
  std::optional<Cursor> cursor;
  std::optional<float> last_number;
  // The window's text receiver on its content root; flag 1: it takes rich pastes.
  std::optional<Flagged<PasteHandler>> on_paste;
  std::optional<SpellcheckSetting> on_spellcheck_change;  // none: not set here
  std::optional<HeldPressHandler> on_held_press;

  float drag_out_threshold_or_default() const { return drag_out_threshold.value_or(kDefaultDragOutThreshold); }

  // The table every element without one reads.
  static const Handlers& empty();

  // Whether two tables (null: the empty table) are the same for reusing a
  // memoised subtree: callables by identity, numbers by value.
  static bool same(const Handlers* a, const Handlers* b);
};

}  // namespace kelp::el
