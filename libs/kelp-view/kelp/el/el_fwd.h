#pragma once
// The element value by name only, for the headers that pass elements along
// without building or reading them; kelp/el/el.h defines it.

namespace kelp::el {

class El;

}  // namespace kelp::el
