#pragma once
// Image boxes that take their picture's aspect ratio. An element names its picture by
// address only, so the ratio comes from the window's table of picture sizes, which
// painting fills as it decodes pictures: 0 until the picture was decoded. The frame's
// watch compares every such node's ratio with the table and asks for a new layout when
// one became known or changed.

#include <optional>
#include <vector>

#include "kelp/commit/flat_list.h"
#include "kelp/el/paint.h"
#include "kelp/pixels/image_sizes.h"
#include "kelp_layout/style/convert.h"

namespace kelp::commit::image_aspect {

// The flatten's ratio of a node whose decoration shows a picture, whose style has no
// aspect ratio yet and exactly one of whose width and height is auto: the picture's
// width over its height (0 while unknown), written into `style` when above 0. None for
// any other node.
std::optional<float> take_from_image(const el::Decoration* decoration, kelp_layout::style::Style& style,
                                     pixels::ImageSizes& sizes);

// Every node whose ratio came from its picture takes the picture's current ratio; the
// ids of the nodes whose ratio changed (a ratio that is not a number always does).
std::vector<NodeId> refresh(FlatList& nodes, pixels::ImageSizes& sizes);

}  // namespace kelp::commit::image_aspect
