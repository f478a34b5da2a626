#include "kelp/input/file_dialog/file_dialog.h"

#include <gtest/gtest.h>

#include "kelp/input/testing/window.h"

namespace kelp::input {
namespace {

using testing::TestWindow;

// A continuation that writes who asked and what it heard.
window_state::DialogContinuation answer_to(const testing::Log& log, std::string asker) {
  return [log, asker](const el::HandlerStates&, const window_state::DialogAnswer& a, runtime::Tx&) {
    const std::string what = a.kind == window_state::DialogAnswerKind::error ? "error " + a.text.value_or("")
                             : a.text                          ? "path " + *a.text
                                                               : "cancel";
    log->push_back(asker + ": " + what);
  };
}

TEST(FileDialog, TheAnswerReachesTheHandlerThatAsked) {
  struct Case {
    const char* name;
    std::function<void(window_state::WindowState&, std::uint64_t id)> answer;
    std::string want;
    std::string trace;
  } cases[] = {
      {"the host chose a path",
       [](window_state::WindowState& rt, std::uint64_t id) { file_dialog::deliver(rt, id, {.kind = window_state::DialogAnswerKind::chosen, .text = "/home/a.wav"}); },
       "second: path /home/a.wav", "file-dialog:answer:path"},
      {"the user cancelled",
       [](window_state::WindowState& rt, std::uint64_t id) { file_dialog::deliver(rt, id, {}); }, "second: cancel",
       "file-dialog:answer:cancel"},
      {"the script cancelled",
       [](window_state::WindowState& rt, std::uint64_t) { EXPECT_FALSE(file_dialog::script_answer(rt, std::nullopt)); },
       "second: cancel", "file-dialog:answer:cancel"},
      {"the platform failed",
       [](window_state::WindowState& rt, std::uint64_t id) {
         file_dialog::deliver(rt, id, {.kind = window_state::DialogAnswerKind::error, .text = "portal gone"});
       },
       "second: error portal gone", "file-dialog:answer:error"},
  };
  for (const Case& c : cases) {
    TestWindow w;
    // A first dialog was answered already; the second one waits.
    const auto first = file_dialog::request(w.state(), nullptr, answer_to(w.log, "first"));
    ASSERT_TRUE(first) << c.name;
    file_dialog::deliver(w.state(), *first, {.kind = window_state::DialogAnswerKind::chosen, .text = "/x"});
    w.drain();
    w.take_log();
    w.take_traces();
    const auto second = file_dialog::request(w.state(), nullptr, answer_to(w.log, "second"));
    ASSERT_TRUE(second) << c.name;
    const auto taken = file_dialog::take_request(w.state());
    ASSERT_TRUE(taken) << c.name;
    EXPECT_EQ(taken->id, *second) << c.name;
    EXPECT_FALSE(file_dialog::take_request(w.state())) << c.name << ": a second take answers none";
    c.answer(w.state(), *second);
    w.drain();
    EXPECT_EQ(w.take_log(), std::vector<std::string>{c.want}) << c.name;
    EXPECT_EQ(w.take_traces(), std::vector<std::string>{c.trace}) << c.name;
    EXPECT_TRUE(w.state().input.dialogs.waiting.empty()) << c.name;
  }
}

TEST(FileDialog, OneDialogAtATimeAndStaleAnswers) {
  TestWindow w;
  const auto id = file_dialog::request(w.state(), nullptr, answer_to(w.log, "a"));
  ASSERT_TRUE(id);
  EXPECT_FALSE(file_dialog::request(w.state(), nullptr, answer_to(w.log, "b"))) << "one dialog is open";
  file_dialog::deliver(w.state(), *id + 7, {});
  w.drain();
  EXPECT_TRUE(w.take_log().empty()) << "an answer for an id nobody waits for is dropped";
  EXPECT_EQ(file_dialog::script_answer(w.state(), std::string("/p")), std::nullopt);
  EXPECT_EQ(file_dialog::script_answer(w.state(), std::string("/p")), std::string(file_dialog::kNoDialogOpen));
  w.drain();
  EXPECT_EQ(w.take_log(), std::vector<std::string>{"a: path /p"});
}

TEST(FileDialog, FailAnswersOnlyARequestNoHostTook) {
  for (const bool taken_first : {false, true}) {
    TestWindow w;
    ASSERT_TRUE(file_dialog::request(w.state(), nullptr, answer_to(w.log, "a")));
    if (taken_first) {
      ASSERT_TRUE(file_dialog::take_request(w.state()));
    }
    file_dialog::fail(w.state(), file_dialog::kHiddenWindow);
    w.drain();
    const std::vector<std::string> want =
        taken_first ? std::vector<std::string>{} : std::vector<std::string>{std::string("a: error ") + file_dialog::kHiddenWindow};
    EXPECT_EQ(w.take_log(), want) << taken_first;
  }
}

TEST(FileDialog, PumpCancelsAndCutsOffContinuationsThatKeepAsking) {
  struct Case {
    const char* name;
    bool keeps_asking;
    std::size_t want_calls;
    bool cut_off;
  } cases[] = {
      {"one open dialog is cancelled", false, 1, false},
      {"asking again each time", true, 64, true},
  };
  for (const Case& c : cases) {
    TestWindow w;
    auto calls = std::make_shared<std::size_t>(0);
    window_state::WindowState* rt = &w.state();
    std::function<window_state::DialogContinuation()> again = [&]() -> window_state::DialogContinuation {
      return [calls, rt, &again, keeps = c.keeps_asking](const el::HandlerStates&, const window_state::DialogAnswer& a, runtime::Tx&) {
        EXPECT_EQ(a.kind, window_state::DialogAnswerKind::chosen);
        EXPECT_FALSE(a.text);
        ++*calls;
        if (keeps) file_dialog::request(*rt, nullptr, again());
      };
    };
    ASSERT_TRUE(file_dialog::request(w.state(), nullptr, again()));
    ::testing::internal::CaptureStderr();
    file_dialog::pump(w.state());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(*calls, c.want_calls) << c.name;
    EXPECT_EQ(err.empty(), !c.cut_off) << c.name;
    if (c.cut_off) {
      EXPECT_EQ(err, "kelp: file dialog callbacks kept asking for dialogs while their window went away; dropping 1\n");
    }
    EXPECT_TRUE(w.state().input.dialogs.waiting.empty()) << c.name;
    EXPECT_FALSE(w.state().input.dialogs.open) << c.name;
    EXPECT_FALSE(w.state().events.holds(runtime::EventKind::file_dialog_result)) << c.name;
  }
}

}  // namespace
}  // namespace kelp::input
