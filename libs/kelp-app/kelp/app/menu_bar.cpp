/*
 * Builds a shared menu record from the declared items and routes each posted message through the
 * application's handle.
 */
#include "kelp/app/menu_bar.h"

#include <utility>

#include "kelp/app/app_spec.h"

namespace kelp::app {

std::shared_ptr<native_menu::MenuShared> menu_bar(const AppSpec& spec) {
  auto shared = std::make_shared<native_menu::MenuShared>();
  shared->state.lock()->items = spec.menu_bar;
  // Captures a copy of the handle, so the callback does not depend on spec's lifetime.
  shared->post = [handle = spec.handle](native_menu::MenuMessage message) {
    handle.send([message = std::move(message)](const el::HandlerStates& states, runtime::Tx& tx) mutable {
      return message(states.primary, tx);
    });
  };
  return shared;
}

}  // namespace kelp::app
