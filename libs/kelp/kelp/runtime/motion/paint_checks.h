#pragma once
// The paint pass trims lists whose entries only make sense while the scene
// still shows the nodes they name.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "kelp_motion/scene/checks.h"
#include "kelp_motion/scene/scene.h"

namespace kelp::runtime::paint {

// A painted copy of an element, named by its key path.
struct KeyedCopy {
  std::string key_path;
  std::vector<std::uint8_t> elements;
  std::vector<std::uint8_t> extra;
};

// What the check reads of a current flat node.
struct KeyedElement {
  std::string key_path;
  std::optional<std::string> key;
  kelp_motion::NodeId id = 0;
};

// Whether a copy's key path names the element (the runtime's key-path match).
using PathMatches = std::function<bool(std::string_view copy_path, const KeyedElement& element)>;

void retain_keyed_copies(std::vector<KeyedCopy>& copies, std::span<const KeyedElement> current,
                         const kelp_motion::Scene& scene, const PathMatches& matches);
void retain_moving_ids(std::vector<kelp_motion::scene::MovingEntry>& moving, const kelp_motion::Scene& scene);

}  // namespace kelp::runtime::paint
