/*
 * Feeds test handlers to a real runtime one frame at a time. `start` builds the runtime and
 * installs its tick, so it must run before `frame`, which queues a handler and then runs a frame
 * whose tick calls the front one.
 */
#include "kelp/runtime/testing/handler_frames.h"

#include <cstdint>
#include <string>
#include <utility>

#include "kelp/runtime/commit_driver/driver.h"
#include "kelp/runtime/commit_driver/services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"

namespace kelp::runtime::testing {

HandlerFrames::HandlerFrames() = default;
HandlerFrames::~HandlerFrames() = default;

void HandlerFrames::start(RootView view, std::unique_ptr<AppState> state) {
  Services services = commit_driver::window_services();
  // Taken before `services` is moved into the runtime, so `driver` is a borrowed pointer. The
  // reference cast throws if the commit service has another type.
  driver = &dynamic_cast<commit_driver::Driver&>(*services.commit);
  rt = std::make_unique<Runtime>(
      WindowDescription{}, std::move(view), std::move(state), true,
      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320.0f, 480.0f,
      1.0f, std::move(services));
  rt->tick = [this](el::StateRef, Tx& tx, double) {
    if (handlers.empty()) return false;
    handlers.front()(tx);
    handlers.erase(handlers.begin());
    return false;
  };
}

void HandlerFrames::frame(std::function<void(Tx&)> handler) {
  handlers.push_back(std::move(handler));
  rt->frame(step, step);
}

}  // namespace kelp::runtime::testing
