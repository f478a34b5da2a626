#pragma once
// The requests a handler transaction carries. The code that carries each one
// out (scrolling, selection, menus, dialogs, the playground) fills in what its
// records need beyond the fields named here.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/shape.h"
#include "kelp/el/states.h"

namespace kelp::runtime {

class Tx;

struct SpringSpec {
  float duration = 0.0f;
  float bounce = 0.0f;
  bool operator==(const SpringSpec&) const = default;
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
  float x = 0.0f, y = 0.0f;
  ScrollAxes axes = ScrollAxes::vertical;
  bool animate = false;
  SpringSpec spring;
};

// Answered with the key of the topmost element at `point`, within `scope`.
struct PointQuery {
  std::optional<std::string> scope;
  el::Point point;
  el::SharedFn<void(el::HandlerStates, std::optional<std::string>, Tx&)> answer;
};

struct TextFlightRequest {
  std::string source;
  std::string target;
};

struct TextCaptureRequest {
  std::string key;
  std::string label;
};

struct TextSnapshotRequest {
  std::string key;
};

// A callback that the runtime stores under an id when the transaction is
// applied and calls when an event carrying that id is dispatched.
struct DeferredCall {
  el::SharedFn<void(el::HandlerStates, Tx&)> fn;
  bool taken = false;
};

// Requests that menus and dialogs define; applied by the runtime's effects.
struct MenuRequest {
  virtual ~MenuRequest() = default;
};
struct FileDialogRequest {
  virtual ~FileDialogRequest() = default;
};

// Raw input that moved a scroll container: the frame's scrolling is the user's.
struct InputRecord {
  std::string key;
};

struct PlaygroundRequest {
  std::string entry;
};

struct TraceSample {
  std::string channel;
  float value = 0.0f;
};

// Log lines and trace samples, present only while the runtime records them.
struct TraceRecords {
  std::vector<std::string> lines;
  std::vector<TraceSample> samples;
};

struct ClipboardContent {
  std::string text;
  std::optional<std::string> html;
};

// A new text selection, by the keys and byte offsets of its two ends.
struct SelectionRequest {
  std::string anchor_key;
  std::uint64_t anchor = 0;
  std::string focus_key;
  std::uint64_t focus = 0;
};

// An override of how the commit animates its changes; taken only with a spring.
struct MotionOverride {
  std::int32_t kind = -1;  // -1: none
  std::optional<SpringSpec> spring;
};

}  // namespace kelp::runtime
