#pragma once
// The paint pass's retained layers, as the apply trims them: a paint service
// that keeps layers drawn for cache roots implements this beside
// `PaintService`, and the apply finds it there.

namespace kelp::runtime {

class Runtime;

class CacheLayerOwner {
 public:
  virtual ~CacheLayerOwner() = default;
  // After an apply: with `any_cached` false every retained layer goes;
  // otherwise those of nodes that have no scene node any more.
  virtual void trim_cache_layers(Runtime& rt, bool any_cached) = 0;
};

}  // namespace kelp::runtime
