#pragma once
// The flat node list of a commit: one node per element, depth first, every
// node before its descendants and siblings in their order. This is the one
// node record of the window: layout, anchored placement, the motion glue,
// paint, hit testing and text selection all read it and address nodes by
// their index in the list.
//
// Invariants: a node's parent index is smaller than its own index; the nodes
// of a subtree are contiguous, starting with the subtree's root; ids are
// unique in a list as long as sibling keys are (duplicates are renamed before
// the flatten).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelp/el/control.h"
#include "kelp/el/edit_field.h"
#include "kelp/el/handlers.h"
#include "kelp/el/paint.h"
#include "kelp/el/rc.h"
#include "kelp/el/text_body.h"
#include "kelp/el/visual.h"
#include "kelp/text/para.h"
#include "kelp_layout/anchor/place.h"
#include "kelp_motion/store/store.h"

namespace kelp::commit {

using el::Rc;
// Stable node id: keys every per-node table that outlives a commit (motion
// tracks, scene nodes, scroll records, text layouts).
using NodeId = std::uint64_t;
// Window coordinates, corners: left (x0), top (y0), right (x1), bottom (y1).
using Rect = kelp_layout::anchor::Rect;
// A box relative to its parent: x, y, width, height.
using Frame = kelp_motion::Rect;

// Content insets (padding plus border) in points.
struct Insets {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Insets&) const = default;
};

// A record a node inherits from the tree above it: the text styles its
// descendants start from. Compared by value.
struct NodeContext {
  std::optional<el::TextStyle> text_style;
  std::optional<el::TextStyle> second_style;
  bool operator==(const NodeContext&) const = default;
};

// The byte range of a node's text that an ellipsis stands for in its shown layout.
struct TextCut {
  std::uint32_t start = 0, end = 0;
  bool operator==(const TextCut&) const = default;
};

struct FlatNode {
  std::optional<std::uint32_t> parent;  // none for the root of a flattened tree
  std::string key_path;
  std::optional<std::string> key;  // the element's own key
  el::PaintProps props;            // compared whole by the apply
  std::string_view role = "group";
  NodeId id = 0;
  Rc<el::TextBody> text;
  Rc<text::ParaLayout> text_layout;  // filled by the text phase
  std::optional<TextCut> text_fit;   // set when the layout is a shortened text
  Rc<el::EditField> edit;
  Rc<el::ControlRecord> interaction;
  Rc<el::Handlers> handlers;
  Rc<el::VisualRecord> visual;  // absent when every attribute is at its default
  Rc<NodeContext> context;
  // Written by the layout phase.
  Rect rect;
  Frame frame;
  Insets insets;
  float spring_duration = 0.3f;
  float spring_bounce = 0.0f;
  std::uint32_t layout_slot = 0;
  float scale = 1.0f;      // 1: none
  float loop_rate = 1.0f;  // rate of the node's looping motions
  std::uint8_t mark = 0;   // 1: the apply moves the position with 0.78 of the spring's duration
  bool instant = false;    // changes without animation
  bool streaming = false;  // grows like streaming text
  bool growth_hold = false;
  bool inert = false;  // the element or an ancestor is inert
  bool hidden = false;
  bool pressable = false;       // with the role "button": takes presses
  bool pointer_target = false;  // stops pointer searches although it has no handler
  bool scale_tracked = false;  // set by the apply
  bool paint_tracked = false;  // set by the apply: the node holds paint tracks
  bool group_rest = false;     // set by the apply
  bool quiet_entry = false;    // enters without entrance motion
  bool selection_scope = false;
  std::uint8_t mark_b = 0;
  // A node of the previous list whose contents memo reuse or the remount
  // moved into the new list; what is left of it is passed over.
  bool taken = false;
  std::uint8_t presence_mode = 0;  // 0, 1 or 2
  bool secondary_mark = false;
  bool ime_target = false;  // the input method is told the box when no caret is shown

  const el::VisualRecord* visual_record() const { return visual.get(); }
  bool has_follow() const { return visual && visual->follow.has_value(); }
  const std::optional<std::string>& anchor_key() const {
    static const std::optional<std::string> none;
    return visual ? visual->anchor.key : none;
  }
  float width() const { return rect.x1 - rect.x0; }
  float height() const { return rect.y1 - rect.y0; }
};

using FlatList = std::vector<FlatNode>;

// The node's visual record for changing: created when absent, copied when shared.
inline el::VisualRecord& visual_mut(FlatNode& node) { return el::visual_mut(node.visual); }

}  // namespace kelp::commit

// Anchored placement reads the flat node itself.
template <>
struct kelp_layout::anchor::NodeAccess<kelp::commit::FlatNode> {
  using FlatNode = kelp::commit::FlatNode;
  static std::optional<std::uint32_t> parent(const FlatNode& n) { return n.parent; }
  static const std::optional<std::string>& own_key(const FlatNode& n) { return n.key; }
  static const AnchorSpec* anchor(const FlatNode& n) {
    return n.visual && n.visual->anchor.key ? &n.visual->anchor : nullptr;
  }
  static float scale(const FlatNode& n) { return n.scale; }
  static bool scale_animated(const FlatNode& n) { return n.scale_tracked; }
  static std::optional<Point> transform_origin(const FlatNode&) { return std::nullopt; }
};
