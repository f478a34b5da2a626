#pragma once
// An element tree laid out for the static export without a runtime: the
// elements flattened depth first with their key paths, each style expanded
// and the tree laid out by the layout engine in a viewport.

#include <functional>

#include "box_layout/tree.h"
#include "kelp/el/el.h"
#include "kelp/export/static_element.h"

namespace kelp::export_ {

// The content measure of a text leaf; an empty function measures it as empty.
using TextMeasureFor = std::function<box_layout::MeasureFn(const el::TextBody&)>;

// The root fills the viewport's width; its height follows its content.
Source lay_out(const el::El& root, float width, float height, const TextMeasureFor& measure = {});

}  // namespace kelp::export_
