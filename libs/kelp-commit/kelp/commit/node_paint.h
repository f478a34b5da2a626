#pragma once
// A flat node's paint properties, for the phases that read or change them. A
// node carries its own record only when a property differs from the default.

#include "kelp/commit/flat_node.h"
#include "kelp/el/paint.h"

namespace kelp::commit {

// The properties of a node without a record of its own.
inline const el::PaintProps kDefaultPaint{};

inline const el::PaintProps& paint_of(const FlatNode& node) { return node.props ? *node.props : kDefaultPaint; }

// The node's paint properties for changing: created with the defaults when
// absent, copied when shared.
inline el::PaintProps& paint_mut(FlatNode& node) { return node.props.make_mut(); }

}  // namespace kelp::commit
