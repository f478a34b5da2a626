#pragma once
// Handlers are written against the application's own state type; the runtime
// holds states only type-erased. `states::erase` bridges the two: it wraps a
// handler over S into a callable over `HandlerStates` that finds the S by its
// type identity before every call.

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/fatal.h"
#include "kelp/el/shared_fn.h"
#include "kelp/el/type_id.h"

namespace kelp::el {

inline constexpr const char* kStateTypeMismatch = "handler registered for a different state type than the app's";

// A changeable reference to a state object together with its type identity.
class StateRef {
 public:
  template <class S>
  static StateRef of(S& state) {
    return StateRef(static_cast<void*>(std::addressof(state)), &type_id_of<S>);
  }

  TypeId type_id() const { return identity_(); }

  // Another object of this reference's type: the caller vouches for its type.
  StateRef at(void* object) const { return StateRef(object, identity_); }

  // The state viewed as an S; the conversion repeats the identity test.
  template <class S>
  S& as() const {
    if (identity_() != type_id_of<S>()) base::fatal(kStateTypeMismatch);
    return *static_cast<S*>(object_);
  }

 private:
  StateRef(void* object, TypeId (*identity)()) : object_(object), identity_(identity) {}
  void* object_;
  TypeId (*identity_)();
};

// The states of one handler call: the primary (the application's, or the
// state a playground entry works on) and the playground's own, if any.
struct HandlerStates {
  StateRef primary;
  std::optional<StateRef> secondary;

  // The state of type S: the primary when it has S's identity, else the
  // secondary; stops the program when neither does.
  template <class S>
  S& get() const {
    if (primary.type_id() == type_id_of<S>()) return primary.as<S>();
    if (!secondary || secondary->type_id() != type_id_of<S>()) base::fatal(kStateTypeMismatch);
    return secondary->as<S>();
  }
};

namespace states {

namespace detail {
template <class T>
struct first_param;
template <class R, class S, class... A>
struct first_param<R (*)(S&, A...)> {
  using type = S;
};
template <class C, class R, class S, class... A>
struct first_param<R (C::*)(S&, A...)> {
  using type = S;
};
template <class C, class R, class S, class... A>
struct first_param<R (C::*)(S&, A...) const> {
  using type = S;
};
template <class F>
struct callable_state : first_param<decltype(&F::operator())> {};
template <class R, class S, class... A>
struct callable_state<R (*)(S&, A...)> {
  using type = S;
};
}  // namespace detail

// The state type a handler takes first: `AppState` for `[](AppState&, Tx&) {...}`.
template <class F>
using state_of = typename detail::callable_state<std::decay_t<F>>::type;

// Tells a call's argument that an application handler runs with it: the transaction
// a handler fills notes that handlers ran for its frame. Other arguments hear nothing.
template <class T>
void note_call(T& argument) {
  if constexpr (requires { argument.note_handler_call(); }) argument.note_handler_call();
}

template <class Sig>
struct Erased;
template <class R, class... A>
struct Erased<R(A...)> {
  using type = SharedFn<R(const HandlerStates&, A...)>;
};

// The handler `f` over S, taking the slot's arguments `Sig`, as a callable
// that takes the erased states first.
template <class Sig, class S, class F>
typename Erased<Sig>::type erase_as(F f) {
  return [&]<class R, class... A>(std::type_identity<R(A...)>) {
    return typename Erased<Sig>::type([f = std::move(f)](const HandlerStates& states, A... args) mutable -> R {
      S& state = states.get<S>();
      (note_call(args), ...);
      return std::invoke(f, state, std::forward<A>(args)...);
    });
  }(std::type_identity<Sig>{});
}

// As `erase_as`, with S read from the handler's first parameter.
template <class Sig, class F>
typename Erased<Sig>::type erase(F f) {
  return erase_as<Sig, state_of<F>>(std::move(f));
}

}  // namespace states
}  // namespace kelp::el
