#pragma once
// The application's state as the runtime holds it: behind an interface, so
// that neither the runtime nor the input paths depend on the application's type.

#include <memory>
#include <utility>

#include "kelp/el/states.h"

namespace kelp::runtime {

// The application's state, held type-erased; handlers find their own type.
class AppState {
 public:
  virtual ~AppState() = default;
  virtual el::StateRef ref() = 0;
};

template <class S>
class AppStateOf final : public AppState {
 public:
  explicit AppStateOf(S value) : value(std::move(value)) {}
  el::StateRef ref() override { return el::StateRef::of(value); }
  S value;
};

template <class S>
std::unique_ptr<AppState> app_state(S value) {
  return std::make_unique<AppStateOf<S>>(std::move(value));
}

}  // namespace kelp::runtime
