#pragma once
// The tree an adapter publishes, kept on the adapter's thread: nodes by id as
// the updates left them, each node's parent, the focus, and what a screen
// reader asks of a node (children it sees, extents, text). Applying an update
// answers the change events that tell listening clients what moved.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "kelp/a11y/atspi/vocabulary.h"
#include "kelp/a11y/tree.h"

namespace kelp::a11y::atspi {

// An integer rectangle in window pixels.
struct Extents {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Extents&) const = default;
};

// One change signal of the Event.Object interface, sent from node `id`
// (0: the application object). `child` names a node reference as its data;
// otherwise the data is `text` when set, else the integer 0.
struct Change {
  std::uint64_t id = 0;
  std::string member;  // StateChanged, ChildrenChanged, PropertyChange, TextChanged
  std::string detail;  // "focused", "add", "accessible-name", "insert"
  std::int32_t detail1 = 0, detail2 = 0;
  std::optional<std::uint64_t> child;
  std::optional<std::string> text;
  bool operator==(const Change&) const = default;
};

class PublishedTree {
 public:
  // Applies an update. One that carries the tree information replaces the
  // whole tree; until such a one arrives, partial updates are ignored (they
  // belong to a tree this adapter never published). Answers the changes to
  // announce; a replacement announces only the window's arrival.
  std::vector<Change> apply(const tree::TreeUpdate& update);
  // Forgets everything (the adapter went inactive).
  void clear();

  bool has_tree() const { return root_.has_value(); }
  const node::Node* find(std::uint64_t id) const;
  std::uint64_t root() const { return root_.value_or(tree::kRootId); }
  std::uint64_t focus() const { return focus_; }
  const std::optional<tree::TreeInfo>& info() const { return info_; }
  // The parent's id; none for the window root (whose parent is the application).
  std::optional<std::uint64_t> parent(std::uint64_t id) const;
  // What a client sees below a node: its children without text runs, whose
  // text the node itself offers.
  std::vector<std::uint64_t> visible_children(std::uint64_t id) const;
  StateSet states(std::uint64_t id) const;
  // The node's box through every transform above it, in window pixels.
  std::optional<Extents> extents(std::uint64_t id) const;
  // The box of the character at a character offset into `text`, in window
  // pixels; none past the end or when the node has no runs.
  std::optional<Extents> character_extents(std::uint64_t id, std::int32_t offset) const;
  // The deepest node below `id` that a client sees and whose extents hold the
  // point (window pixels); later children lie on top of earlier ones.
  std::optional<std::uint64_t> at_point(std::uint64_t id, std::int32_t x, std::int32_t y) const;
  // The node's text: its text runs joined, else its value.
  std::optional<std::string> text(std::uint64_t id) const;
  // The accessible name a client reads: the node's own name; for a label or
  // a heading without one, its text (clients read a label's words from its
  // name, not through the Text interface); for a button, a link, a menu item,
  // a check box or a radio button without one, the label and picture inside.
  std::string name(std::uint64_t id) const;
  // A position in the node's runs as a character offset into `text`.
  std::optional<std::int32_t> offset_of(std::uint64_t id, const node::TextPosition& at) const;
  // The caret as a character offset into `text`, from the node's selection.
  std::optional<std::int32_t> caret(std::uint64_t id) const;
  // The run and character at a character offset into `text`; an offset past
  // the end stands for the end of the last run.
  std::optional<node::TextPosition> position_at(std::uint64_t id, std::int32_t offset) const;
  // Every id, for export.
  std::vector<std::uint64_t> ids() const;

 private:
  void relink();
  // A box in the coordinates of node `id` through its transform and every one above it.
  Extents placed(std::uint64_t id, const node::Bounds& box) const;
  std::vector<Change> changes(const std::unordered_map<std::uint64_t, node::Node>& before,
                              const std::unordered_map<std::uint64_t, std::optional<std::string>>& texts_before,
                              const std::unordered_map<std::uint64_t, std::string>& names_before,
                              std::uint64_t focus_before) const;

  std::unordered_map<std::uint64_t, node::Node> nodes_;
  std::unordered_map<std::uint64_t, std::uint64_t> parents_;
  std::optional<std::uint64_t> root_;
  std::optional<tree::TreeInfo> info_;
  std::uint64_t focus_ = tree::kRootId;
};

}  // namespace kelp::a11y::atspi
