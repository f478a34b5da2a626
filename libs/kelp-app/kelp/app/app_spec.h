#pragma once
// What an application declares to kelp: its state and view, its scenes, its
// window's geometry and the further windows it opens beside the main one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelp/el/handlers.h"
#include "kelp/el/states.h"
#include "kelp/native_menu/menu_item.h"
#include "kelp/playground/story.h"
#include "kelp/runtime/app_state.h"
#include "kelp/runtime/root_view.h"
#include "kelp/runtime/tx.h"
#include "kelp/tooling/desktop/displays.h"
#include "kelp/windows/any_host.h"
#include "kelp/windows/app/app_handle.h"

namespace kelp::runtime {
class Runtime;
}
namespace kelp::windows {
struct WindowSpec;
}
namespace kelp::gpu {
struct GpuContext;
namespace vk {
class CommandEncoder;
class TextureView;
}  // namespace vk
}  // namespace kelp::gpu

namespace kelp::app {

class App;

struct WindowGeometry {
  float width = 800, height = 600;  // logical size, points
  // When set, the size was given in physical pixels and the logical size
  // follows from it and the run's scale.
  bool physical_size = false;
  std::uint32_t physical_width = 0, physical_height = 0;
  bool straight_alpha = false;  // the compositor wants straight alpha
  // The window's height follows its content's: each commit that changes it
  // asks the window for the new height, on a spring after the first.
  bool fit_to_content = false;
  // The radius of the window's corners where a virtual desktop draws it,
  // points; none: 10, or square corners for a transparent window, which
  // draws its own shape.
  std::optional<float> corner_radius;
  // Where the window asks to be placed on a virtual desktop; none: centred
  // on the primary display.
  std::optional<desktop::displays::Placement> placement;
  // Where the title bar's three window buttons sit over the window's
  // content, points from its top left corner; none: nowhere, unless the
  // application draws its own title bar, which puts them at (7, 6).
  std::optional<el::Point> title_buttons;
  // The window's content runs under a title bar the application draws.
  bool draws_title_bar = false;
};

// The application's own drawing of its window in headless runs, in place of
// the renderer's: it records into the frame's encoder what the target
// (width x height device pixels) shows at `time` seconds of the run and
// answers whether that still animates.
struct CustomRender {
  std::function<bool(const gpu::GpuContext& gpu, gpu::vk::CommandEncoder& encoder,
                     const std::shared_ptr<gpu::vk::TextureView>& target, std::uint32_t width, std::uint32_t height,
                     double time)>
      draw;
  // A line of its own for the end of the run's report; none: nothing.
  std::function<std::string()> statistics;
};

// A named starting point of the state, for tooling runs and the playground.
struct Scene {
  std::string name;
  std::function<void(el::StateRef)> set;
};

struct AppSpec {
  std::string title;
  std::string sans_family = "Inter";
  std::string mono_family = "Inter";
  runtime::RootView view;
  std::function<std::unique_ptr<runtime::AppState>()> initial_state;
  std::vector<Scene> scenes;
  // Tooling options the application gives itself instead of the process's.
  std::optional<std::vector<std::string>> args;
  std::vector<std::unique_ptr<App>> windows;  // beside the main window, in declared order
  WindowGeometry geometry;
  bool desktop_flag = false;  // handed to the desktop composite unchanged
  // The application's handle: its own threads post through it, and the main
  // window runs what they post and ends the run when it asks to quit.
  windows::AppHandle handle;
  // Hosts the application made before the run (its overlays): the loop
  // attaches them right after the main window opens.
  std::vector<std::unique_ptr<windows::OverlayHostBase>> hosts;
  // Sets the platform window's own options (its minimum size, what closing
  // it does, whether it holds the application open) before it opens.
  std::function<void(windows::WindowSpec&)> platform_window;
  // Called with each runtime made for the window, once it is built.
  std::function<void(runtime::Runtime&)> on_runtime;
  // Called when the application is opened again (a second launch, a
  // scripted reopen) with whether a window of it shows; true when it took
  // care of it. Headless runs call it with true. None: the windows' own
  // rule brings the window back.
  el::SharedFn<bool(el::HS, bool, el::Tx&)> reopen;
  // Called on the UI thread with a link handed to the application from
  // outside; none when the application takes no links.
  std::function<void(const el::HandlerStates&, const std::string& url, runtime::Tx&)> url_handler;
  // The application's own one-line summary, printed after the frame
  // statistics when a trace of its window's real frames closes; none: nothing.
  std::function<std::string()> summary;
  // The bar of the desktop's own menu, in declaration order; each host that
  // shows the window serves it (tooling runs activate its items in-process).
  std::vector<native_menu::MenuItem> menu_bar;
  // The component playground of the main window; none when it has none.
  std::shared_ptr<const playground::PlaygroundSpec> playground;
  // Draws the window's frames of headless runs; none: the renderer does.
  std::optional<CustomRender> custom_render;
  // How the window's text is rasterised: 0 darkens the glyphs' stems, any
  // other mode adapts their coverage to their colour; none: mode 1. Every run
  // of the window takes it, headless and desktop runs included.
  std::optional<std::uint8_t> text_render_mode;
};

}  // namespace kelp::app
