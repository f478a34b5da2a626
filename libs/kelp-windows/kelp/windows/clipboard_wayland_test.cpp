// The clipboard worker under a headless sway, with wl-clipboard's programs as
// the other client: the worker owns and reads the selection through the
// compositor's data control, with no window of its own. DISPLAY is unset, so
// no X server can stand in.
#include "kelp/windows/clipboard_worker.h"

#include <gtest/gtest.h>

#include <condition_variable>

#include "base/run_program.h"
#include "kelp/input/queue.h"
#include "kelp/input/testing/window.h"
#include "kelp/platform/wayland/testing/headless_sway.h"
#include "kelp/window_state/window_state.h"
#include "kelp/windows/window_requests.h"
#include "kelp/windows/testing/asked_until.h"
#include "kelp/windows/testing/waiting_proxy.h"

namespace kelp::windows {
namespace {

base::ProgramRun program(std::vector<std::string> argv, bool capture = true) {
  return {.argv = std::move(argv),
          .environment = std::nullopt,
          .input = std::nullopt,
          .capture_output = capture,
          .deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30)};
}

// What wl-paste finds on the clipboard, in `type` (none: its own choice of text).
std::string pasted_by_wl_paste(std::optional<std::string> type = std::nullopt) {
  std::vector<std::string> argv{"wl-paste", "--no-newline"};
  if (type) argv.insert(argv.end(), {"--type", *type});
  const auto out = base::run_program(program(argv));
  return out && out->status && out->status->success() ? out->out : "<no answer>";
}

// What wl-paste finds as `type`, asked again for a while until it is `want`.
std::string pasted_once_there(const std::string& want, std::optional<std::string> type = std::nullopt) {
  return testing::asked_until(want, [&type] { return pasted_by_wl_paste(type); });
}

// Puts `bytes` on the clipboard as `type` through wl-copy, which stays behind
// serving it until another client takes the selection.
void copy_with_wl_copy(const std::string& type, const std::string& bytes) {
  auto run = program({"wl-copy", "--type", type, bytes}, false);
  const auto out = base::run_program(run);
  ASSERT_TRUE(out && out->status && out->status->success()) << "wl-copy failed";
}

using testing::WaitingProxy;

class WaylandClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    sway_ = std::make_unique<platform::wayland::testing::HeadlessSway>();
    sway_->use();
    unsetenv("DISPLAY");
  }
  void TearDown() override {
    clipboard::stop_worker();
    sway_.reset();
  }

  std::unique_ptr<platform::wayland::testing::HeadlessSway> sway_;
};

TEST_F(WaylandClipboard, AWindowsCopyIsWhatWlPastePastes) {
  const struct Case {
    const char* name;
    runtime::ClipboardContent content;
    std::vector<std::pair<std::string, std::string>> found;  // type, bytes
    std::vector<std::string> absent;
  } cases[] = {
      {"text and HTML", {.text = "héllo wörld", .html = "<b>héllo</b>"},
       {{"text/plain;charset=utf-8", "héllo wörld"}, {"text/html", "<b>héllo</b>"}},
       {"text/uri-list", "image/png"}},
      {"files", {.text = "x", .files = {"/tmp/a b"}, .html = "<b>x</b>"},
       {{"text/uri-list", "file:///tmp/a%20b\r\n"}},
       {"text/plain;charset=utf-8", "text/html"}},
  };
  // A window with the input service, which dispatches queued events to handlers.
  input::testing::TestWindow window;
  window_state::WindowState& rt = window.state();
  WindowRequests requests(std::make_shared<WindowHandle>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt.clipboard.write = c.content;
    requests.drain(window.runtime());
    ASSERT_NE(clipboard::running(), nullptr);
    for (const auto& [type, bytes] : c.found) EXPECT_EQ(pasted_once_there(bytes, type), bytes) << type;
    const auto listing = base::run_program(program({"wl-paste", "--list-types"}));
    ASSERT_TRUE(listing && listing->status && listing->status->success());
    for (const auto& [type, bytes] : c.found) EXPECT_NE(listing->out.find(type + "\n"), std::string::npos) << listing->out;
    for (const std::string& type : c.absent) EXPECT_EQ(listing->out.find(type + "\n"), std::string::npos) << listing->out;
  }
  rt.clipboard.clear = true;
  requests.drain(window.runtime());
  EXPECT_EQ(pasted_once_there("<no answer>"), "<no answer>") << "a clear gives the clipboard up";
}

// A handler's read and a paste get what another client owns; a read of an
// empty clipboard still runs its callback, with empty content.
TEST_F(WaylandClipboard, ReadsAndPastesGetWhatWlCopyOwns) {
  // A window with the input service, which dispatches queued events to handlers.
  input::testing::TestWindow window;
  window_state::WindowState& rt = window.state();
  const auto handle = std::make_shared<WindowHandle>();
  const auto proxy = std::make_shared<WaitingProxy>();
  handle->attach(proxy, 0);
  WindowRequests requests(handle);
  std::vector<runtime::ClipboardContent> answers;
  const auto read = [&] {
    rt.pending_tx.read_clipboard(
        [&](const el::HandlerStates&, const runtime::ClipboardContent& c, runtime::Tx&) { answers.push_back(c); });
  };

  read();
  window.frame(0.0, 0.0);
  requests.drain(window.runtime());
  proxy->wait_for(1);
  ASSERT_TRUE(requests.deliver(window.runtime()));
  window.frame(0.016, 0.016);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].text, "");
  EXPECT_TRUE(answers[0].files.empty());

  copy_with_wl_copy("text/plain;charset=utf-8", "from wl-copy");
  read();
  rt.input.paste_request.emplace(std::nullopt);
  window.frame(0.032, 0.032);
  requests.drain(window.runtime());
  proxy->wait_for(3);
  ASSERT_TRUE(requests.deliver(window.runtime()));
  const auto* paste = dynamic_cast<const input::PastePayload*>(rt.events.records().at(0).event.payload.get());
  ASSERT_NE(paste, nullptr);
  EXPECT_EQ(paste->request.text, "from wl-copy");
  window.frame(0.048, 0.048);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].text, "from wl-copy");

  copy_with_wl_copy("text/uri-list", "file:///srv/one\r\nfile:///srv/t%C3%A9\r\n");
  read();
  window.frame(0.064, 0.064);
  requests.drain(window.runtime());
  proxy->wait_for(4);
  ASSERT_TRUE(requests.deliver(window.runtime()));
  window.frame(0.080, 0.080);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[2].files, (std::vector<std::string>{"/srv/one", "/srv/té"}));
}

}  // namespace
}  // namespace kelp::windows
