/*
 * Hands window creation to the event loop, which keeps platform code out of here, and derives both
 * name fields of the attributes from one identifier.
 */
#include "kelp/platform/window.h"

#include "kelp/platform/event_loop.h"

namespace kelp::platform::window {

std::expected<std::shared_ptr<PlatformWindow>, base::Error> create_platform_window(EventLoop& loop,
                                                                                   const WindowAttributes& attributes) {
  return loop.create_window(attributes);
}

// Changes the attributes only, so call it before the window is created from them.
void set_app_id(WindowAttributes& attributes, std::string_view app_id) {
  attributes.app_class = std::string(app_id);
  attributes.app_instance = std::string(app_id);
}

}  // namespace kelp::platform::window
