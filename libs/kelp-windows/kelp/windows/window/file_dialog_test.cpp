// File dialogs through a real window host on a private X server: a button's
// handler asks for two dialogs in one transaction, a window callback asks
// while the window is hidden, and a window put away cancels an open dialog.
// Every request is answered through its own callback.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelp/input/file_dialog/file_dialog.h"
#include "kelp/platform/testing/fake_input.h"
#include "kelp/runtime/file_dialog_request.h"
#include "kelp/windows/testing/window_run.h"
#include "kelp/windows/window/host.h"

namespace kelp::windows {
namespace {

using testing::TestState;
using testing::WindowRun;

// Writes "<who>: <what it heard>" into the state's lines.
runtime::FileDialogDone dialog_heard_by(std::string who) {
  return [who](const el::HandlerStates& states, const runtime::FileDialogResult& r, runtime::Tx&) {
    const std::string what = r.kind == runtime::FileDialogResultKind::error ? "error " + r.text.value_or("")
                             : r.text                                       ? "path " + *r.text
                                                                            : "cancel";
    states.get<TestState>().heard.push_back(who + ": " + what);
  };
}

// A button (12..132 across, 12..52 down) whose press asks for two dialogs at once.
el::El two_dialogs_view(el::StateRef) {
  return el::El::column()
      .key("app")
      .padding(12)
      .background({1, 1, 1, 1})
      .child(el::El::column().key("open").size(120, 40).background({0.2f, 0.4f, 0.7f, 1}).on_press([](TestState&, el::Tx& tx) {
        tx.open_file_dialog({.title = "Open a recording", .on_done = dialog_heard_by("first")});
        tx.open_file_dialog({.title = "Save the recording", .on_done = dialog_heard_by("second"), .kind = runtime::FileDialogKind::Save});
      }));
}

WindowSpec dialog_window_spec() {
  WindowSpec spec;
  spec.key = "main";
  spec.title = "Talvo dialogs";
  spec.size = Points{200, 120};
  spec.min_size = Points{100, 80};
  return spec;
}

// A window callback that asks for a dialog, as the application's activation would.
WindowSpec asking_on_activate() {
  WindowSpec spec = dialog_window_spec();
  spec.on_activate = el::SharedFn<bool(el::HS, bool, el::Tx&)>([](el::HS, bool, el::Tx& tx) {
    tx.open_file_dialog({.title = "Open", .on_done = dialog_heard_by("activation")});
    return true;
  });
  return spec;
}

const std::vector<std::string>& dialog_lines(WindowRun& run) { return run.state().state_ref().as<TestState>().heard; }

TEST(WindowFileDialog, TwoDialogsInOneTransactionAreBothAnswered) {
  WindowRun run(dialog_window_spec(), two_dialogs_view);
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  platform::testing::FakeInput input;
  const platform::PhysicalPosition origin = run.host()->window()->inner_position().value_or(platform::PhysicalPosition{});
  input.move_to(static_cast<std::int16_t>(origin.x + 60), static_cast<std::int16_t>(origin.y + 30));
  input.sync();
  input.button(1, true);
  input.button(1, false);
  input.sync();
  ASSERT_TRUE(run.until([&] { return dialog_lines(run).size() >= 2 && run.host()->idle(); }));
  // The second is refused at once; the first reaches the back end, which has no platform dialog.
  EXPECT_EQ(dialog_lines(run), (std::vector<std::string>{"second: error a file dialog is already open",
                                                  "first: error file dialogs need Kelp's native-file-dialog feature"}));
  EXPECT_FALSE(run.state().input.dialogs.open);
  EXPECT_TRUE(run.state().input.dialogs.waiting.empty());
}

TEST(WindowFileDialog, AHiddenWindowRefusesADialogAtOnce) {
  WindowRun run(asking_on_activate());
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  WindowHost& host = *run.host();
  host.hide();
  LoopView view(run.loop());
  ASSERT_TRUE(host.activate(view, false));
  ASSERT_TRUE(run.state().input.dialogs.open) << "the request waits for the host";
  ASSERT_TRUE(run.until([&] { return !dialog_lines(run).empty(); }));
  EXPECT_EQ(dialog_lines(run), std::vector<std::string>{std::string("activation: error ") + input::file_dialog::kHiddenWindow});
  EXPECT_FALSE(run.state().input.dialogs.open);
}

TEST(WindowFileDialog, PuttingTheWindowAwayCancelsTheOpenDialog) {
  // The close callback asks for a dialog as the window goes: it is open when
  // the window hides, and the hide cancels it.
  WindowSpec spec = dialog_window_spec();
  spec.hide_on_close = true;
  spec.on_close = el::TxHandler([](el::HS, el::Tx& tx) {
    tx.open_file_dialog({.title = "Open", .on_done = dialog_heard_by("close")});
  });
  WindowRun run(std::move(spec));
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  LoopView view(run.loop());
  run.host()->close(view);
  EXPECT_EQ(dialog_lines(run), std::vector<std::string>{"close: cancel"});
  EXPECT_FALSE(run.state().input.dialogs.open);
  EXPECT_TRUE(run.state().input.dialogs.waiting.empty());
}

TEST(WindowFileDialog, AQuitStillAnswersTheDialogsItsPumpLeftOpen) {
  // One pump runs a message that asks for a dialog and takes the quit posted
  // after it: the loop ends, and the dialog's callback hears a cancel.
  WindowRun run(dialog_window_spec());
  ASSERT_EQ(run.failure(), "");
  ASSERT_TRUE(run.until([&] { return run.host() && run.host()->launched() && run.host()->idle(); }));
  // The window's state goes with the loop: the callback writes where the test reads after.
  auto heard = std::make_shared<std::vector<std::string>>();
  run.app().shared().append([heard](const el::HandlerStates&, runtime::Tx& tx) {
    tx.open_file_dialog({.title = "Open",
                         .on_done = [heard](const el::HandlerStates&, const runtime::FileDialogResult& r, runtime::Tx&) {
                           heard->push_back(r.kind == runtime::FileDialogResultKind::chosen && !r.text ? "cancel"
                                                                                                      : "answered");
                         }});
    return true;
  });
  run.app().request_quit();
  EXPECT_FALSE(run.until([] { return false; }));
  ASSERT_TRUE(run.exited());
  EXPECT_EQ(*heard, std::vector<std::string>{"cancel"});
}

}  // namespace
}  // namespace kelp::windows
