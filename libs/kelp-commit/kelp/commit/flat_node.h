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
#include <string>
#include <string_view>

#include "kelp/commit/flat_list.h"
#include "kelp/commit/node_role.h"
#include "kelp/commit/own_key.h"
#include "kelp/el/rc.h"

// The records a node shares with its element. A node holds them by reference
// only, so the phases that read one include its header: the paint properties
// kelp/commit/node_paint.h, the others their kelp/el/ or kelp/text/ header.
namespace kelp::el {
struct ControlRecord;
struct EditField;
struct Handlers;
struct PaintProps;
struct TextBody;
struct VisualRecord;
}  // namespace kelp::el
namespace kelp::text {
struct ParaLayout;
}  // namespace kelp::text

namespace kelp::commit {

using el::Rc;
struct NodeContext;  // kelp/commit/node_context.h

// What a node's text layout was made for. The layout phase lays the text out again
// only when one of these changed: the body (its recorded content key with it, which
// every change of the body clears), the content width, the scale, or the text
// context's layout epoch (new fonts, another language). `layout` is the layout it
// made: a node whose layout was dropped or replaced since is laid out again.
struct TextLaidFor {
  const el::TextBody* body = nullptr;
  const text::ParaLayout* layout = nullptr;
  std::uint64_t content_key = 0;
  std::uint64_t epoch = 0;
  float width = 0;  // points
  float scale = 0;
  bool operator==(const TextLaidFor&) const = default;
};

// What the text phase made of a node's text besides the layout: the cut of a shortened
// text and what the two were made for. Held apart from the node, shared with the node
// that takes it over: most nodes have no text, and the fifty bytes inline made every
// node's record a sixth larger for every walk over the list.
struct TextMade {
  std::optional<TextCut> fit;  // set when the layout is a shortened text
  TextLaidFor laid_for;        // what `text_layout` and `fit` were made for
};
inline constexpr std::optional<TextCut> kNoTextFit;
inline constexpr TextLaidFor kNothingLaidFor{};

// The members are ordered for the passes that walk every node: each reads a few members
// of each of ten thousand records, so the members read together lie side by side. First
// what nearly every pass tests (the links, the flags the apply, the motion glue and the
// paint build read, the records whose presence they check), then what the layout writes
// and the text and motion passes read beside it, then the rest of what the paint build's
// visit key compares; the rest is read by few passes or for few nodes. The record is not
// padded to a whole number of cache lines: the padding made the two lists a frame walks
// miss the last-level cache more often than the lines it saved.
struct FlatNode {
  std::optional<std::uint32_t> parent;  // none for the root of a flattened tree
  NodeId id = 0;
  float scale = 1.0f;      // 1: none
  float loop_rate = 1.0f;  // rate of the node's looping motions
  // A node of the previous list whose contents memo reuse or the remount
  // moved into the new list; what is left of it is passed over.
  bool taken = false;
  bool scale_tracked = false;  // set by the apply
  bool ime_target = false;     // the input method is told the box when no caret is shown
  bool quiet_entry = false;    // enters without entrance motion
  bool group_rest = false;     // set by the apply
  bool hidden = false;
  bool inert = false;  // the element or an ancestor is inert
  // Absent while every property is at its default; read through
  // kelp/commit/node_paint.h. Compared whole by the apply.
  Rc<el::PaintProps> props;
  Rc<el::VisualRecord> visual;  // absent when every attribute is at its default
  Rc<el::EditField> edit;
  Rc<el::ControlRecord> interaction;
  Rc<el::TextBody> text;
  // Written by the layout phase.
  Rect rect;
  Frame frame;
  Insets insets;
  std::uint32_t layout_slot = 0;
  float spring_duration = 0.3f;
  Rc<text::ParaLayout> text_layout;  // filled by the text phase
  Rc<el::Handlers> handlers;
  NodeRole role;  // "group" unless the element names another
  Rc<TextMade> text_made;  // with `text_layout`: absent until the text phase lays a text out
  float spring_bounce = 0.0f;
  std::uint8_t mark = 0;   // 1: the apply moves the position with 0.78 of the spring's duration
  bool instant = false;    // changes without animation
  bool streaming = false;  // grows like streaming text
  bool growth_hold = false;
  bool pressable = false;       // with the role "button": takes presses
  bool pointer_target = false;  // stops pointer searches although it has no handler
  bool selection_scope = false;
  std::uint8_t mark_b = 0;
  PresenceMode presence_mode = PresenceMode::own;
  bool secondary_mark = false;
  Rc<NodeContext> context;
  std::string key_path;
  OwnKey key;  // the element's own key

  const el::VisualRecord* visual_record() const;
  bool has_follow() const;
  const std::optional<std::string>& anchor_key() const;
  float width() const { return rect.x1 - rect.x0; }
  float height() const { return rect.y1 - rect.y0; }
  // What `text_made` holds, its defaults while it is absent.
  const std::optional<TextCut>& text_fit() const { return text_made ? text_made->fit : kNoTextFit; }
  const TextLaidFor& text_laid_for() const { return text_made ? text_made->laid_for : kNothingLaidFor; }
};

// Sets what the text phase made of the node's text: a fresh record (the node it took over
// may share the one it has), none when both are at their defaults.
void set_text_made(FlatNode& node, std::optional<TextCut> fit, const TextLaidFor& laid_for);
// Sets the cut alone, keeping what the layout was made for.
void set_text_fit(FlatNode& node, std::optional<TextCut> fit);

// The node's visual record for changing: created when absent, copied when shared.
el::VisualRecord& visual_mut(FlatNode& node);

// Turns a node whose contents were just moved into another list into the placeholder
// it leaves behind: it keeps its parent link, stable id, layout values and layout slot,
// is marked taken, and holds nothing else (every other member as a fresh node has it).
void leave_placeholder(FlatNode& moved_from);

}  // namespace kelp::commit

// Anchored placement reads the flat node itself.
template <>
struct kelp_layout::anchor::NodeAccess<kelp::commit::FlatNode> {
  using FlatNode = kelp::commit::FlatNode;
  static std::optional<std::uint32_t> parent(const FlatNode& n) { return n.parent; }
  static const kelp::commit::OwnKey& own_key(const FlatNode& n) { return n.key; }
  static const AnchorSpec* anchor(const FlatNode& n);
  static float scale(const FlatNode& n) { return n.scale; }
  static bool scale_animated(const FlatNode& n) { return n.scale_tracked; }
  static std::optional<Point> transform_origin(const FlatNode&) { return std::nullopt; }
};
