#pragma once
// One application window on the virtual desktop: its own runtime, stepped by
// the desktop instead of a platform window, drawn into a texture of its own
// that the compositor samples.

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "kelp/app/app_spec.h"
#include "kelp/gpu/context.h"
#include "kelp/popup/host.h"
#include "kelp/render/frame_resources.h"
#include "kelp/render/renderer.h"
#include "kelp/runtime/window_resize/window_resize.h"
#include "kelp/shortcuts/service/shortcut_service.h"
#include "kelp/tooling/desktop/composite.h"
#include "kelp/tooling/desktop/window_manager.h"
#include "kelp/tooling/replay.h"
#include "kelp/windows/window/host.h"

namespace kelp::desktop {

class RunWindow final : public DesktopWindow {
 public:
  // `scene`: the named scene the window's state starts from; none: its initial state.
  RunWindow(std::string key, app::AppSpec spec, bool dark, float scale, const gpu::GpuContext& context,
            gpu::vk::TextureFormat format, const std::optional<std::string>& scene = std::nullopt);
  ~RunWindow() override;
  RunWindow(const RunWindow&) = delete;
  RunWindow& operator=(const RunWindow&) = delete;

  std::string_view key() const override { return key_; }
  Frame frame() const override { return frame_; }
  bool visible() const override { return shown_ && !closed_; }
  bool input_passes_through() const override { return declared_.click_through; }
  bool on_top() const override { return declared_.keep_above; }
  void set_focused(bool focused) override;
  // The pending placement, the application's size, placement, activation
  // and focus requests, then a close its handlers asked for.
  RaiseFocus take_requests(const displays::DisplayLayout& layout, double t) override;
  bool wants_another_pass() const override;
  // Carried out at the next settling.
  void request_placement(displays::Placement request);
  std::optional<std::string> deliver_event(const tooling::script::ScriptEvent& event, el::Point at) override;
  // Offers a scripted chord to the application's registered global
  // shortcuts; the reason when none takes it.
  std::optional<std::string> press_shortcut(const shortcuts::keys::Shortcut& chord) const;
  // The application's shortcuts as the run attached them.
  void serve_shortcuts(std::shared_ptr<shortcuts::ShortcutLink> link) { shortcuts_ = std::move(link); }
  windows::AppHandle handle() const { return spec_.handle; }
  void pointer_left() override;
  std::optional<el::Point> pointer_position() const override;
  std::optional<el::Point> element_point(std::string_view key) const override;

  // Shows, hides or closes the window as the shell would; the raise and
  // focus it leaves for the window manager.
  RaiseFocus command(windows::WindowCommand command);

  // What the choice of a window to reopen reads of this one.
  struct ReopenState {
    bool reopenable = false;  // not closed, and not kept out of reopening
    bool shown = false;
    std::optional<std::uint64_t> last_hidden;  // a larger one was hidden later
    bool fallback = false;                      // reopened when none was hidden
  };
  ReopenState reopen_state() const;
  // Offers the reopen to the window's own handler; true when it took it.
  bool reopen(bool any_open);

  // Whether a scripted answer has something to answer here.
  bool has_popup_menu() const;
  bool has_file_dialog() const;

  // Runs a frame of the window's runtime; true while it still has work.
  bool step(double dt);
  bool needs_frame() const;
  // Draws and submits the prepared frame into the window's texture; none
  // before the window has a frame.
  std::expected<std::optional<composite::WindowDraw>, std::string> draw(std::uint64_t id);
  runtime::Runtime& runtime() { return *rt_; }
  // The window's own background, when it can tell.
  std::optional<bool> is_dark() const;

 private:
  // Draws in the render format of the blending the window's handlers asked for.
  void follow_blend();
  void place(const displays::DisplayLayout& layout, const displays::Placement& request, double t);
  // The application's size request, within the window's limits.
  void resize_to(windows::InnerSize asked);
  // The size change the window's last frame asked for (a handler's, or the
  // fit to its content's height), moved on its spring at the run's clock
  // and held on the window's display.
  void take_resize(const displays::DisplayLayout& layout, double t);
  // Puts the window where that motion has it at `t`.
  void step_resize(const displays::DisplayLayout& layout, double t);
  // The window's place on the desktop reaches the elements that watch their place
  // on the screen, in the window's next frame.
  void report_origin();
  void show();
  void hide();
  void close();
  // Answers the menus the window's callbacks keep asking for as cancelled:
  // the window went away.
  void close_popups();
  void apply_tx(runtime::Tx tx);

  std::string key_;
  app::AppSpec spec_;
  // The window's options as the application declares them for a platform
  // window: whether it shows at start, what closing it does, its focus.
  windows::WindowSpec declared_;
  std::unique_ptr<runtime::Runtime> rt_;
  const gpu::GpuContext& context_;
  render::Renderer renderer_;
  render::FrameResources resources_;
  gpu::vk::TextureFormat format_;
  std::shared_ptr<gpu::vk::Texture> texture_;
  std::shared_ptr<gpu::vk::TextureView> view_;
  std::optional<tooling::headless::ScriptReplay> input_;
  std::optional<displays::Placement> placement_;
  Frame frame_;
  runtime::WindowResizeMotion resize_motion_;
  bool resized_ = false;  // the size changed since the window's last frame
  popup::HostPopup popups_;  // no pop-up service: every menu is cancelled
  std::uint32_t display_ = 0;
  bool shown_ = true;
  bool closed_ = false;
  std::optional<std::uint64_t> hidden_stamp_;
  std::shared_ptr<shortcuts::ShortcutLink> shortcuts_;
};

}  // namespace kelp::desktop
