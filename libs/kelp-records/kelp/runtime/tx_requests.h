#pragma once
// The requests a handler transaction carries. The code that carries each one
// out (scrolling, selection, menus, dialogs, the playground) fills in what its
// records need beyond the fields named here.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kelp/el/shape.h"
#include "kelp/el/states.h"
#include "kelp/runtime/clipboard_content.h"
#include "kelp_motion/segment.h"

namespace kelp::runtime {

class Tx;

struct SpringSpec {
  float duration = 0.0f;
  float bounce = 0.0f;
  bool operator==(const SpringSpec&) const = default;
};

// A new size a handler asks of its window, in points. Whether it moves there
// on a spring is decided when the runtime takes the request: only when it
// asks to animate, its transaction is not instant and motion is not reduced.
struct WindowSizeRequest {
  float width = 0;
  float height = 0;
  bool animate = false;
  bool operator==(const WindowSizeRequest&) const = default;
};

// A duration after which the handler wants a frame.
struct WakeAfter {
  std::uint64_t seconds = 0;
  std::int32_t nanos = 0;
};

// Scroll an element, a caret or a text anchor into view.
struct RevealRequest {
  std::string key;
  bool instant = false;  // jump instead of animating
  // The target must lie under a parent whose key path has this "/"-separated segment.
  std::optional<std::string> scope;
  bool centre = false;   // centre the target vertically instead of the nearest edge
  bool animate = false;  // the vertical scroll springs to its place
};

struct ScrollToEndRequest {
  std::string key;
  bool animate = false;
};

struct PageRequest {
  std::string key;
  std::int32_t pages = 0;  // signed: negative pages go up
};

enum class ScrollAxes : std::uint8_t { vertical, horizontal, both };

struct ScrollToKeyRequest {
  std::string key;  // element key, or a text anchor
  float x = 0.0f, y = 0.0f;  // to an element: y is the margin above it
  ScrollAxes axes = ScrollAxes::vertical;
  bool animate = false;
  SpringSpec spring;
  // Scroll so that the element lands at its container's top less the margin, instead
  // of setting the offsets of its container.
  bool to_element = false;
};

// The element an element-at-point query hit: copies of its key path and own key.
struct PointAnswer {
  std::string key_path;
  std::optional<std::string> key;
  bool operator==(const PointAnswer&) const = default;
};

using PointReply = std::move_only_function<void(const el::HandlerStates&, Tx&, std::optional<PointAnswer>)>;
// Shared between copies of a query: the callback is taken out when answered, so a
// query is answered at most once.
using PointReplyCell = std::shared_ptr<std::optional<PointReply>>;

// Answered with the topmost element at the point (window points), within the element
// that `scope` names when given.
struct PointQuery {
  std::optional<std::string> scope;
  PointReplyCell reply;
  float x = 0, y = 0;
  bool include_transparent = false;  // elements of opacity 0 can be hit
};

struct TextFlightRequest {
  std::string source;
  std::string target;
};

// A text that lands in the element at `key_path` at the next commit: the
// element, when it is new or on its way out, flies in from `point` (window points).
struct LandingRequest {
  std::string key_path;
  std::array<float, 2> point{};
};

// A painted copy of a text element; `text` travels with the snapshot.
struct TextSnapshotRequest {
  std::string key;
  std::string text;
};

// Where a text element's text origin lies; answered under `reply`, which the
// asking side chose.
struct TextOriginQuery {
  std::string key;
  std::uint64_t reply = 0;
};

// A callback that the runtime stores under an id when the transaction is
// applied and calls when an event carrying that id is dispatched.
struct DeferredCall {
  el::SharedFn<void(el::HandlerStates, Tx&)> fn;
  bool taken = false;
};

// Requests that menus define; applied by the runtime's effects.
struct MenuRequest {
  virtual ~MenuRequest() = default;
};

// Raw input that moved a scroll container: the frame's scrolling is the user's.
struct InputRecord {
  std::string key;
};

// What a handler asks of the window's live playground, carried out after
// its turn, in queue order.
enum class PlaygroundRequestKind : std::uint8_t {
  Open = 0,
  OpenAt = 1,
  Close = 2,
  Toggle = 3,
  Select = 4,   // the story at `value`
  Restage = 5,  // the selected story's state is built again
  RunLeaveHook = 6,
  SetVariant = 7,
  Fire = 8,  // the selected story's trigger for the key `value`
  SetAppearance = 9,
  SetStageSize = 10,
  SetReduceMotion = 11,
  SetCursorGroup = 12,
  SetGroupCollapsed = 13,
};

struct PlaygroundRequest {
  PlaygroundRequestKind kind = PlaygroundRequestKind::Open;
  std::string entry;        // a story name or group path
  std::uint64_t value = 0;  // an index, a trigger key, a size or a byte
  bool operator==(const PlaygroundRequest&) const = default;
};

// A named scalar of the frame for the motion trace: its channel, the kind of value
// it carries ("level", "phase" or "position", as the trace declares channels) and
// the value.
struct TraceSample {
  std::string channel;
  std::string kind;
  float value = 0.0f;
};

// Log lines and trace samples, present only while the runtime records them.
struct TraceRecords {
  std::vector<std::string> lines;
  std::vector<TraceSample> samples;
};

// A handler's change of the text selection; the element is named by its key
// path or by a key that matches it.
struct SelectionRequest {
  // Bytes [start, end) of one text.
  struct SelectRange {
    std::string key;
    std::uint64_t start = 0, end = 0;
  };
  // All selectable text inside one element.
  struct SelectAll {
    std::string key;
  };
  struct Clear {};
  std::variant<SelectRange, SelectAll, Clear> what;
};

// An override of how the commit animates its changes; taken only with a spring.
struct MotionOverride {
  std::optional<kelp_motion::MotionSpec::Kind> kind;  // none: the spring's own kind
  std::optional<SpringSpec> spring;
};

}  // namespace kelp::runtime
