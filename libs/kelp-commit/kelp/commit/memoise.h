#pragma once
// Memoised views. `memoise(key, deps, build)` builds `build()` once and, while
// the view runs again under the same scope and window environment with the
// same `deps`, hands the same element back without calling `build`; the commit
// then takes the subtree's previous nodes over instead of flattening it again.
// `deps` is what the subtree is made from (a hash of the values `build` reads):
// a change of it builds again. A handler's `Tx::rebuild(path)` forgets every
// memo whose key `path` names, so the next run builds them again; a changed
// window environment (appearance, scale, colour blending, scroll bars) builds
// every memo again. Outside a view run there is nothing to keep a memo in and
// `build` simply runs.
//
// The element gets `key` as its key, and its children become a list it shares
// with its memo handle. Keys must be unique among the memos of one row scope.
// A subtree that holds a virtual stack is not memoised (its rows may be).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "kelp/commit/memo_scope.h"
#include "kelp/el/el.h"

namespace kelp::commit {

namespace detail {
// Moves the element's own children behind its shared children, so that a copy
// of it carries its whole subtree by reference.
el::El share_children(el::El element);
}  // namespace detail

template <class F>
el::El memoise(std::string key, std::uint64_t deps, F&& build) {
  if (std::shared_ptr<const el::MemoHandle> kept = find_memo(key, deps)) {
    el::El element = kept->element;
    return std::move(element).memo(std::move(kept));
  }
  const std::size_t mark = recorded_memos();
  el::El built = std::forward<F>(build)().key(key);
  // A subtree holding a virtual stack is built every run: each commit windows its rows.
  if (built.expand()) return built;
  built = detail::share_children(std::move(built));
  std::shared_ptr<const el::MemoHandle> handle = record_built(std::move(key), deps, built, mark);
  if (!handle) return built;
  return std::move(built).memo(std::move(handle));
}

}  // namespace kelp::commit
