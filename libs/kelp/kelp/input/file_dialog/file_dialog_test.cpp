/*
 * Follows file dialog requests from the transaction that asks to the callback that hears the
 * answer. Applying the transaction gives each request an id and stores its callback under that id;
 * a request that cannot open gets an error by the same route. A host takes the open request once,
 * and the answer, whether from the host, a script or a failure, waits in the event queue until a
 * drain runs the callback. The last tests cover a window that goes away, where pump does this work
 * without a drain, and the JSON form of an open dialog.
 */
#include "kelp/input/file_dialog/file_dialog.h"

#include <gtest/gtest.h>

#include "kelp/input/testing/window.h"
#include "kelp/runtime/effects/apply.h"
#include "kelp/runtime/file_dialog_request.h"

namespace kelp::input {
namespace {

using testing::TestWindow;

// A continuation that writes who asked and what it heard.
runtime::FileDialogDone answer_to(const testing::Log& log, std::string asker) {
  // The log and the name are copied into the callback, which runs long after answer_to has
  // returned.
  return [log, asker](const el::HandlerStates&, const runtime::FileDialogResult& a, runtime::Tx&) {
    // The kind is tested first because an error carries text too and would otherwise read as a
    // path. A result that is no error and has no text means a cancel, so a default result logs
    // "cancel".
    const std::string what = a.kind == runtime::FileDialogResultKind::error ? "error " + a.text.value_or("")
                             : a.text                          ? "path " + *a.text
                                                               : "cancel";
    log->push_back(asker + ": " + what);
  };
}

// Asks for a dialog through a handler transaction, as handlers do; the id it got.
std::uint64_t ask(window_state::WindowState& rt, runtime::FileDialogDone done,
                  runtime::FileDialogKind kind = runtime::FileDialogKind::Open) {
  runtime::Tx tx;
  tx.open_file_dialog({.title = "Pick", .on_done = std::move(done), .kind = kind});
  runtime::effects::apply(rt, tx);
  // Applying takes the requests out of the transaction, so applying it again cannot open them
  // twice.
  EXPECT_TRUE(tx.file_dialogs.empty());
  // Despite its name, next_id holds the id given out last. The transaction carried one request, so
  // this is that request's id.
  return rt.input.dialogs.next_id;
}

TEST(FileDialog, TheAnswerReachesTheHandlerThatAsked) {
  struct Case {
    const char* name;
    // Delivering needs the id, while script_answer takes none and answers the dialog that is open.
    // It can do so here even though the host has already taken the request.
    std::function<void(window_state::WindowState&, std::uint64_t id)> answer;
    std::string want;
    std::string trace;
  } cases[] = {
      {"the host chose a path",
       [](window_state::WindowState& rt, std::uint64_t id) { file_dialog::deliver(rt, id, {.kind = runtime::FileDialogResultKind::chosen, .text = "/home/a.wav"}); },
       "second: path /home/a.wav", "file-dialog:answer:path"},
      {"the user cancelled",
       [](window_state::WindowState& rt, std::uint64_t id) { file_dialog::deliver(rt, id, {}); }, "second: cancel",
       "file-dialog:answer:cancel"},
      {"the script cancelled",
       [](window_state::WindowState& rt, std::uint64_t) { EXPECT_FALSE(file_dialog::script_answer(rt, std::nullopt)); },
       "second: cancel", "file-dialog:answer:cancel"},
      {"the platform failed",
       [](window_state::WindowState& rt, std::uint64_t id) {
         file_dialog::deliver(rt, id, {.kind = runtime::FileDialogResultKind::error, .text = "portal gone"});
       },
       "second: error portal gone", "file-dialog:answer:error"},
  };
  for (const Case& c : cases) {
    TestWindow w;
    // A first dialog was answered already; the second one waits.
    const std::uint64_t first = ask(w.state(), answer_to(w.log, "first"));
    // The first dialog has to be answered before the second is asked for; while it is open, the
    // second would be refused as busy.
    file_dialog::deliver(w.state(), first, {.kind = runtime::FileDialogResultKind::chosen, .text = "/x"});
    w.drain();
    // Both lists are emptied so that the expectations below see the second dialog alone.
    w.take_log();
    w.take_traces();
    const std::uint64_t second = ask(w.state(), answer_to(w.log, "second"));
    // Taking hands the request to the host but leaves its callback waiting, so the answer can
    // still find it by id.
    const auto taken = file_dialog::take_request(w.state());
    ASSERT_TRUE(taken) << c.name;
    EXPECT_EQ(taken->id, second) << c.name;
    EXPECT_EQ(taken->title, "Pick") << c.name;
    EXPECT_FALSE(file_dialog::take_request(w.state())) << c.name << ": a second take answers none";
    c.answer(w.state(), second);
    w.drain();
    EXPECT_EQ(w.take_log(), std::vector<std::string>{c.want}) << c.name;
    EXPECT_EQ(w.take_traces(), (std::vector<std::string>{"file-dialog:open:Open", c.trace})) << c.name;
    // The stored callback is gone once it has run, so no later answer can reach it twice.
    EXPECT_TRUE(w.state().input.dialogs.waiting.empty()) << c.name;
  }
}

// Two requests in one transaction: the first opens, the second is refused
// at once and its callback still hears why; a dialog the host took keeps
// refusing; an overlay refuses even with no dialog open.
TEST(FileDialog, ARefusedRequestIsAnsweredThroughItsCallback) {
  struct Case {
    const char* name;
    bool overlay;
    bool take_first;
    // In the busy cases "a" is missing on purpose: its dialog is still open and nobody has
    // answered it.
    std::vector<std::string> want;
    // Under an overlay both refusals are traced before the first answer, because refusing happens
    // when the transaction is applied and answering when the queue is drained.
    std::vector<std::string> traces;
  } cases[] = {
      {"busy", false, false, {std::string("b: error ") + file_dialog::kBusy},
       {"file-dialog:open:Save", "file-dialog:busy", "file-dialog:answer:error"}},
      {"busy while the host shows the first", false, true, {std::string("b: error ") + file_dialog::kBusy},
       {"file-dialog:open:Save", "file-dialog:busy", "file-dialog:answer:error"}},
      {"overlay",
       true,
       false,
       {std::string("a: error ") + file_dialog::kOverlay, std::string("b: error ") + file_dialog::kOverlay},
       {"file-dialog:overlay", "file-dialog:overlay", "file-dialog:answer:error", "file-dialog:answer:error"}},
  };
  for (const Case& c : cases) {
    TestWindow w;
    w.state().input.dialogs.overlay = c.overlay;
    const std::uint64_t before = w.state().input.dialogs.next_id;
    runtime::Tx tx;
    tx.open_file_dialog({.title = "Save as", .on_done = answer_to(w.log, "a"), .kind = runtime::FileDialogKind::Save});
    // Applying here empties the transaction, so "b" arrives in a second application, after the
    // host took "a". In the other cases both requests are applied together.
    if (c.take_first) {
      runtime::effects::apply(w.state(), tx);
      ASSERT_TRUE(file_dialog::take_request(w.state())) << c.name;
    }
    tx.open_file_dialog({.title = "Again", .on_done = answer_to(w.log, "b")});
    runtime::effects::apply(w.state(), tx);
    runtime::effects::apply(w.state(), tx);  // a second application finds nothing left
    // A refused request uses up an id as well, since its callback needs one to wait under. The
    // count therefore goes up by two even under an overlay, where neither dialog opens.
    EXPECT_EQ(w.state().input.dialogs.next_id, before + 2) << c.name;
    EXPECT_EQ(w.state().input.dialogs.waiting.size(), 2u) << c.name << ": both callbacks wait for their answers";
    // A request stays open after the host took it, until it is answered; that is what makes "b"
    // busy in the second case.
    EXPECT_EQ(w.state().input.dialogs.open.has_value(), !c.overlay) << c.name;
    if (!c.overlay) {
      EXPECT_EQ(w.state().input.dialogs.open->id, before + 1) << c.name;
    }
    w.drain();
    EXPECT_EQ(w.take_log(), c.want) << c.name;
    EXPECT_EQ(w.take_traces(), c.traces) << c.name;
  }
}

TEST(FileDialog, AnAnswerForAnIdNobodyWaitsForIsDropped) {
  TestWindow w;
  const std::uint64_t id = ask(w.state(), answer_to(w.log, "a"));
  // No request has this id, so the answer must neither run a callback nor use up the one waiting
  // under the real id.
  file_dialog::deliver(w.state(), id + 7, {});
  w.drain();
  EXPECT_TRUE(w.take_log().empty()) << "an answer for an id nobody waits for is dropped";
  // An empty return means the script's answer was accepted. The dialog stops being open at once,
  // before any drain, so the same call right after it gets the reason back as text.
  EXPECT_EQ(file_dialog::script_answer(w.state(), std::string("/p")), std::nullopt);
  EXPECT_EQ(file_dialog::script_answer(w.state(), std::string("/p")), std::string(file_dialog::kNoDialogOpen));
  w.drain();
  EXPECT_EQ(w.take_log(), std::vector<std::string>{"a: path /p"});
}

TEST(FileDialog, FailAnswersOnlyARequestNoHostTook) {
  for (const bool taken_first : {false, true}) {
    TestWindow w;
    ask(w.state(), answer_to(w.log, "a"));
    if (taken_first) {
      ASSERT_TRUE(file_dialog::take_request(w.state()));
    }
    // Once a host has taken the request, the answer is the host's to give. Failing then leaves the
    // callback unheard instead of answering it early.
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
    // With a callback that asks each time, the first request and the 64 callbacks make 65
    // requests. Pump answers 64 and drops the last one, which is the 1 in the message on stderr.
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
    // The function refers to itself so that each callback can make the next one. Callbacks hold it
    // by reference, so it has to stay alive while pump runs them.
    std::function<runtime::FileDialogDone()> again = [&]() -> runtime::FileDialogDone {
      return [calls, rt, &again, keeps = c.keeps_asking](const el::HandlerStates&, const runtime::FileDialogResult& a, runtime::Tx&) {
        // A cancel from pump looks like one from the user: the kind is chosen and there is no
        // text.
        EXPECT_EQ(a.kind, runtime::FileDialogResultKind::chosen);
        EXPECT_FALSE(a.text);
        ++*calls;
        // This asks through a transaction of its own, so the new request is already open when the
        // callback returns to pump.
        if (keeps) ask(*rt, again());
      };
    };
    ask(w.state(), again());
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
    // No answer may stay queued either, as the callback it was meant for is gone.
    EXPECT_FALSE(w.state().events.holds(runtime::EventKind::file_dialog_result)) << c.name;
  }
}

TEST(FileDialog, TheElementTreeFormOfTheOpenDialog) {
  struct Case {
    const char* name;
    runtime::FileDialogRequest request;
    // An unset directory or file name is left out of the object, while filters is written even
    // when the list is empty. The kind is in lower case here, unlike in the traces.
    std::string want;
  } cases[] = {
      {"no directory and no file name",
       {.title = "Open audio", .filters = {{.name = "Audio", .extensions = {"wav", "ogg"}}}},
       R"({"kind":"open","title":"Open audio","filters":[{"name":"Audio","extensions":["wav","ogg"]}]})"},
      {"a filter without extensions, a directory and a name",
       {.title = "Save",
        .filters = {{.name = "Any", .extensions = {}}},
        .directory = std::filesystem::path("/home/a"),
        .file_name = "take.wav",
        .kind = runtime::FileDialogKind::Save},
       R"({"kind":"save","title":"Save","filters":[{"name":"Any","extensions":[]}],"directory":"/home/a","fileName":"take.wav"})"},
      {"a folder", {.title = "Where", .kind = runtime::FileDialogKind::Folder},
       R"({"kind":"folder","title":"Where","filters":[]})"},
  };
  // The cases are not const because accept takes over the request; the name and the wanted text
  // stay usable after the move.
  for (Case& c : cases) {
    TestWindow w;
    file_dialog::accept(w.state(), std::move(c.request));
    ASSERT_TRUE(w.state().input.dialogs.open) << c.name;
    EXPECT_EQ(file_dialog::to_json(*w.state().input.dialogs.open), c.want) << c.name;
  }
}

}  // namespace
}  // namespace kelp::input
