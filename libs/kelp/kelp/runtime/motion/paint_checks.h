#pragma once
// The paint pass trims lists whose entries only make sense while the scene
// still shows the nodes they name.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "kelp/runtime/motion/flat.h"
#include "kelp_motion/scene/checks.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::runtime::paint {

// A painted copy of an element, named by its key path.
struct KeyedCopy {
  std::string key_path;
  std::vector<std::uint8_t> elements;
  std::vector<std::uint8_t> extra;
};

// Whether a copy's key path names the element (the runtime's key-path match).
using PathMatches = std::function<bool(std::string_view copy_path, const motion::FlatNode& element)>;

void retain_keyed_copies(std::vector<KeyedCopy>& copies, std::span<const motion::FlatNode> current,
                         const kelp_motion::Scene& scene, const PathMatches& matches);
void retain_moving_ids(std::vector<kelp_motion::scene::MovingEntry>& moving, const kelp_motion::Scene& scene);

}  // namespace kelp::runtime::paint
