#include "kelp/runtime/live/node_sources.h"

#include "kelp/commit/flat_node.h"
#include "kelp/el/text_body.h"
#include "kelp/el/visual.h"

namespace kelp::runtime::live {

const Live<std::string>* live_text(const commit::FlatNode& node) {
  return node.text ? node.text->live_source.get() : nullptr;
}

const std::vector<el::Binding>& bindings(const commit::FlatNode& node) {
  static const std::vector<el::Binding> none;
  return node.visual ? node.visual->paint_tracks : none;
}

bool reads_live(const commit::FlatNode& node) {
  return (node.text && node.text->live_source) || (node.visual && !node.visual->paint_tracks.empty());
}

}  // namespace kelp::runtime::live
