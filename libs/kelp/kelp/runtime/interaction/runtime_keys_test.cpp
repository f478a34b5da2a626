/*
 * Drives the key fallback, the interaction log and the motion trace on real runtimes. Most tests
 * start from a runtime with one hand-made focused text field and a hook that takes what it is
 * given, then send keys or log lines and compare the log. The last two put data on the pending
 * transaction and run a frame, which carries it to the log or the trace.
 */
#include "kelp/el/el.h"
#include "kelp/window/runtime_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "kelp/commit/flat_node.h"
#include "kelp/runtime/paint/window_services.h"
#include "kelp/runtime/runtime.h"
#include "kelp/text/text_cx.h"
#include "kelp_motion/trace.h"

namespace kelp::runtime {
namespace {

struct App {
  std::vector<std::string> keys;
};

// Returning true marks the key as taken. The recorded form lets a test see that the hook got the
// key even when the log hides or skips it.
bool window_hook(el::StateRef state, const el::KeyEvent& event, el::Tx&) {
  state.as<App>().keys.push_back(el::debug_form(event.key));
  return true;
}

// The node is pushed by hand and no frame is run here, so the text context can be null.
// `focused_key` has to equal the node's `key_path`, because that is how the focused field, and
// with it the secure flag, is found.
std::unique_ptr<Runtime> runtime_with_field(bool secure) {
  auto rt = std::make_unique<Runtime>(WindowDescription{}, [](el::StateRef) { return el::El(); }, app_state(App{}),
                                      true, nullptr, 400.0f, 300.0f, 1.0f);
  commit::FlatNode field;
  field.key_path = "app/password";
  field.key = "password";
  el::EditField edit;
  edit.state.set_secure(secure);
  field.edit = el::Rc<el::EditField>::make(std::move(edit));
  rt->nodes.push_back(std::move(field));
  rt->focused_key = "app/password";
  rt->key_hook = &window_hook;
  return rt;
}

TEST(RuntimeKeys, FallbackLogsKeysTheHookTookWithoutSecureText) {
  for (const bool secure : {false, true}) {
    auto rt = runtime_with_field(secure);
    interaction::KeyMarks marks;
    el::Tx tx;
    EXPECT_TRUE(window::key_fallback(*rt, {.key = el::TextKey{"s"}}, tx, marks));
    EXPECT_TRUE(window::key_fallback(*rt, {.key = el::NamedKey::Enter}, tx, marks));
    // Only typed text is hidden in a secure field: "s" becomes "[redacted]", while Enter is logged
    // by name in both cases.
    const std::vector<std::string> want = {secure ? "key [redacted]" : "key Text(\"s\")", "key Enter"};
    EXPECT_EQ(rt->interaction_log.lines(), want);
    EXPECT_EQ(rt->state_ref().as<App>().keys.size(), 2u);
  }
}

TEST(RuntimeKeys, LineSwitchesAndTheTraceTakeTheLog) {
  auto rt = runtime_with_field(false);
  // Turning key lines off affects the log alone; the fallback still reports the key as taken.
  rt->log_lines = false;
  interaction::KeyMarks marks;
  el::Tx tx;
  EXPECT_TRUE(window::key_fallback(*rt, {.key = el::NamedKey::Tab}, tx, marks));
  EXPECT_TRUE(rt->interaction_log.empty());

  window::log_interaction(*rt, "press row");  // no trace attached: not recorded
  EXPECT_TRUE(rt->interaction_log.empty());
  rt->trace_attached = true;
  window::log_interaction(*rt, "press row");
  EXPECT_EQ(rt->interaction_log.lines(), std::vector<std::string>{"press row"});
}

TEST(RuntimeKeys, FrameTransactionLinesReachTheLogWhileTraced) {
  auto rt = runtime_with_field(false);
  rt->trace_attached = true;
  rt->pending_tx.log("copy app/text");
  rt->frame(0.0, 0.0);
  EXPECT_EQ(rt->interaction_log.lines(), std::vector<std::string>{"copy app/text"});
}

// A frame's trace samples become channels of the motion trace: declared with their kind
// in the frame's line, with their values.
TEST(RuntimeKeys, FrameTransactionSamplesReachTheMotionTrace) {
  auto rt = std::make_unique<Runtime>(
      WindowDescription{}, [](el::StateRef) { return el::El::column().key("app"); }, app_state(App{}), true,
      std::make_unique<text::TextCx>(std::vector<std::vector<std::uint8_t>>{}, "Inter", "Inter"), 320.0f, 200.0f,
      1.0f, paint::window_services());
  const auto trace = std::make_shared<kelp_motion::trace::Trace>();
  rt->motion->attach_trace(trace);
  // The transaction's trace is optional and has to be created before samples can be added to it.
  rt->pending_tx.trace.emplace();
  rt->pending_tx.trace->samples.push_back({.channel = "list.fill", .kind = "level", .value = 3.5f});
  rt->frame(0.0, 0.0);
  std::string line;
  trace->write_json(line);
  EXPECT_NE(line.find(R"("name":"list.fill","kind":"level")"), std::string::npos) << line;
  EXPECT_NE(line.find(R"("c":[[1,3.5]])"), std::string::npos) << line;
}

}  // namespace
}  // namespace kelp::runtime
