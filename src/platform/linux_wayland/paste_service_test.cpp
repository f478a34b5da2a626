/*
 * Tests PasteService from the outside against StandInPaste, a desktop on a private bus that
 * records the portal calls it gets as strings. A test starts a desktop with a chosen behaviour and
 * clipboard, asks through paste() until the answer is no longer PasteBusy, and then compares
 * recorded calls, received bytes and error texts. The desktop has to be there before the service
 * starts and must outlive it. The generation and the recording flag are process-wide and carry
 * over from test to test, so tests work with the generation's current value rather than a fixed
 * one.
 */
#include "platform/linux_wayland/paste_service.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <thread>

#include "dbus_layer/bus.h"
#include "dbus_layer/testing/private_bus.h"
#include "paste/errors/paste_errors.h"
#include "platform/linux_wayland/testing/stand_in_paste.h"
#include "platform/linux_wayland/paste_flags.h"

namespace talvo::platform {
namespace {
using namespace std::chrono_literals;
using fixtures::StandInPaste;

StandInPaste::Bytes bytes(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

const std::vector<std::string> kCtrlV = {"Keysym 65507 1", "Keysym 118 1", "Keysym 118 0", "Keysym 65507 0"};
// Offered types are recorded in sorted order, so the charset type, which paste_once lists first,
// stands second here.
const char* kOfferTranscript = "SetSelection text/plain text/plain;charset=utf-8";

class WaylandPaste : public ::testing::Test {
 protected:
  dbus_layer::fixtures::PrivateBus bus;
  std::unique_ptr<StandInPaste> desktop;
  std::unique_ptr<PasteService> service;
  // Limits that a loaded machine never reaches, except where a test waits for
  // one to pass; the wait for the target's read always runs out, so it is short.
  PasteTimings timings{.start = 10min, .clipboard = 10min, .announcement = 10min, .read_wait = 1s};

  void SetUp() override {
    // A pipe whose reader left must give an error, not end the test program.
    signal(SIGPIPE, SIG_IGN);
    // A test that failed while recording would otherwise leave the flag set, and each paste of the
    // next test would end as PasteBusy.
    recording_flag() = false;
  }
  void TearDown() override {
    // Joins the service thread while the desktop can still answer it.
    service.reset();
    desktop.reset();
  }

  void start(StandInPaste::Behaviour behaviour, StandInPaste::Content clipboard) {
    // The service opens its portal session as soon as it is constructed, so the desktop must
    // already be on the bus.
    desktop = std::make_unique<StandInPaste>(std::move(behaviour), std::move(clipboard));
    service = std::make_unique<PasteService>(timings);
  }
  // Asks again while the service answers PasteBusy, as the paste queue does.
  PasteAnswer paste(const std::string& text, std::chrono::milliseconds limit = 10min) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
      auto answer = service->send(text);
      // When the limit passes, the last PasteBusy is returned; the recording test relies on this
      // with a limit of 300 ms.
      if (answer || !answer.error().is<paste::PasteBusy>() || std::chrono::steady_clock::now() > end) return answer;
      std::this_thread::sleep_for(5ms);
    }
  }
  std::vector<std::string> calls_from(const std::string& first) const {
    auto calls = desktop->calls();
    // If the call was not made, find gives the end and the result is empty.
    auto it = std::find(calls.begin(), calls.end(), first);
    return {it, calls.end()};
  }
  // Waits until `n` calls start with `prefix`.
  bool calls_reach(const std::string& prefix, std::size_t n) const {
    const auto end = std::chrono::steady_clock::now() + 10min;
    while (count(prefix) < n) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }
  std::size_t count(const std::string& prefix) const {
    auto calls = desktop->calls();
    // Matches by prefix: "SelectionWrite" also counts "SelectionWriteDone", while "SelectionWrite
    // " with its space does not. Likewise "SetSelection" counts both the transcript's offer and
    // the restoring one.
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  }
};

TEST_F(WaylandPaste, BusyUntilReadyThenPastesAndRestoresEveryFormat) {
  start({.hold_start = true}, {{"text/plain", bytes("old text")}, {"text/html", bytes("<b>old</b>")}});
  ASSERT_TRUE(desktop->wait_for_call("Start"));
  // While Start is unanswered the slot is not ready, so send() returns before it queues anything.
  // These five calls therefore leave no trace in the list of calls checked below.
  for (int i = 0; i < 5; ++i) {
    auto answer = service->send("hello world");
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().is<paste::PasteBusy>());
    std::this_thread::sleep_for(10ms);
  }
  desktop->answer_start();
  const auto before = std::chrono::steady_clock::now();
  auto answer = paste("hello world");
  ASSERT_TRUE(answer) << answer.error().full();
  // A successful answer is the time at which the transcript was read, which has to lie after the
  // Start was answered.
  EXPECT_GT(*answer, before);

  // The whole exchange in order: the old formats are read before the transcript is offered, the
  // keys follow the offer, and the old formats are offered last. They are read in the clipboard's
  // order but offered sorted, so text/html comes first in the last call.
  EXPECT_EQ(desktop->calls(),
            (std::vector<std::string>{"CreateSession", "SelectDevices types=1 persist_mode=1", "RequestClipboard", "Start",
                                      "SelectionRead text/plain", "SelectionRead text/html", kOfferTranscript,
                                      "Keysym 65507 1", "Keysym 118 1", "Keysym 118 0", "Keysym 65507 0",
                                      "SelectionWrite text/plain;charset=utf-8",
                                      "SelectionWriteDone text/plain;charset=utf-8 true",
                                      "SetSelection text/html text/plain"}));
  EXPECT_EQ(desktop->received(), (std::map<std::string, std::string>{{"text/plain;charset=utf-8", "hello world"}}));
  // Between pastes the session serves the earlier clipboard.
  EXPECT_EQ(desktop->paste_everything(),
            (std::map<std::string, std::string>{{"text/html", "<b>old</b>"}, {"text/plain", "old text"}}));

  // The next paste copies what the session offers instead of reading it back.
  auto again = paste("second");
  ASSERT_TRUE(again) << again.error().full();
  // Still the two reads of the first paste: the session owns the clipboard by now, so read_formats
  // returns its own offer.
  EXPECT_EQ(count("SelectionRead"), 2u);
  EXPECT_EQ(desktop->paste_everything(),
            (std::map<std::string, std::string>{{"text/html", "<b>old</b>"}, {"text/plain", "old text"}}));
}

TEST_F(WaylandPaste, AnEmptyClipboardComesBackAsEmptyText) {
  // A desktop whose host registry refuses Talvo still pastes.
  start({.refuse_register = true, .target_reads = {"text/plain"}}, {});
  auto answer = paste("only plain text is read");
  ASSERT_TRUE(answer) << answer.error().full();
  EXPECT_EQ(desktop->received(), (std::map<std::string, std::string>{{"text/plain", "only plain text is read"}}));
  // With nothing to preserve, the restoring offer names the same two types as the transcript's.
  // The contents checked next tell them apart.
  EXPECT_EQ(calls_from(kOfferTranscript).back(), kOfferTranscript);
  EXPECT_EQ(desktop->paste_everything(),
            (std::map<std::string, std::string>{{"text/plain", ""}, {"text/plain;charset=utf-8", ""}}));
}

// Each case breaks the opening of the session at another point. The caller gets one and the same
// message, and the particular reason goes to stderr.
TEST_F(WaylandPaste, SessionFailuresStopTheServiceWithTheirText) {
  struct Case {
    StandInPaste::Behaviour behaviour;
    std::string reason;
    std::size_t closed = 1;  // the session is closed once it was created
  };
  // The first case refuses both keyboard and clipboard and shows that the keyboard is reported
  // first. Without a Remote Desktop portal no session is created, so none is closed.
  const std::vector<Case> cases{
      {{.devices = 0, .clipboard_enabled = false}, "keyboard control was not allowed"},
      {{.clipboard_enabled = false}, "clipboard access was not allowed"},
      {{.hold_start = true}, "the desktop clipboard operation timed out"},
      {{.start_response = 1}, "the desktop did not start the automatic paste session"},
      {{.remote_desktop = false}, "the desktop has no Remote Desktop portal", 0},
  };
  for (const auto& c : cases) {
    // Only the Start that is never answered waits for its limit.
    timings.start = c.behaviour.hold_start ? 300ms : 10min;
    testing::internal::CaptureStderr();
    start(c.behaviour, {{"text/plain", bytes("kept")}});
    auto answer = paste("never pasted");
    // Ends the thread, so that its message is complete before the capture is read.
    service.reset();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(answer) << c.reason;
    EXPECT_EQ(answer.error().message(),
              "automatic paste is unavailable. Install wl-clipboard, restart Talvo, and allow access");
    EXPECT_EQ(err.rfind("Wayland automatic paste stopped: " + c.reason, 0), 0u) << err;
    // No offer was made, so the user's clipboard was left as it was.
    EXPECT_EQ(count("SetSelection"), 0u) << c.reason;
    if (c.closed > 0) {
      // The desktop may handle the Close a little after the service has ended, so the test waits
      // for it before comparing the exact number.
      EXPECT_TRUE(calls_reach("Close", 1)) << c.reason;
    }
    EXPECT_EQ(count("Close"), c.closed) << c.reason;
    // start() builds the new desktop before its assignment destroys the old one; without this
    // reset, two would share the bus for a moment.
    desktop.reset();
  }
}

// A failure within one paste must reach the caller and leave the service running, unlike a failure
// of the session. Each case names how far the paste got: refused while reading, failed after the
// offer, or overtaken by another client.
TEST_F(WaylandPaste, EachPasteFailureGivesItsTextAndTheServiceGoesOn) {
  std::vector<std::string> many;
  // 257 types are one more than the 256 that read_formats accepts.
  for (int i = 0; i < 257; ++i) many.push_back("type/" + std::to_string(1000 + i));
  StandInPaste::Content too_many;
  for (const auto& t : many) too_many.emplace_back(t, bytes("x"));
  const StandInPaste::Content usual{{"text/plain", bytes("old")}, {"image/png", bytes("\x89PNG")}};
  struct Case {
    std::string name;
    StandInPaste::Behaviour behaviour;
    StandInPaste::Content clipboard;
    std::string text;
    std::vector<std::string> causes;
    bool offered;   // the transcript reached the clipboard
    bool restored;  // and the old one was offered again
  };
  const std::vector<Case> cases{
      {"too many formats", {}, too_many, "could not preserve the clipboard",
       {"the clipboard advertises too many formats to preserve safely"}, false, false},
      {"file transfer", {}, {{"text/plain", bytes("a")}, {"application/vnd.portal.filetransfer", bytes("b")}},
       "could not preserve the clipboard",
       {"the clipboard contains a file-transfer session that cannot be restored safely"}, false, false},
      {"owner change during a read", {.change_during_read_of = "image/png"}, usual, "could not preserve the clipboard",
       {"the clipboard changed"}, false, false},
      {"nothing read", {.target_reads = {}}, usual, "the app did not read the transcript", {}, true, true},
      {"only html read", {.target_reads = {"text/html"}}, usual, "the app did not read the transcript", {}, true, true},
      {"keyboard refused", {.fail_control_press = true}, usual, "the keyboard is not available", {}, true, true},
      // The other client's copy stays: nothing is offered over it.
      {"copied over the offer", {.steal_on_offer = true}, usual, "the clipboard changed before automatic paste", {},
       true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.behaviour, c.clipboard);
    auto answer = paste("transcript");
    ASSERT_FALSE(answer);
    // Where context was added, it is the message and the original error is listed under the
    // causes; errors from after the offer come without context and have no causes.
    EXPECT_EQ(answer.error().message(), c.text);
    EXPECT_EQ(answer.error().causes(), c.causes);
    EXPECT_EQ(count(kOfferTranscript), c.offered ? 1u : 0u);
    EXPECT_EQ(desktop->clipboard().second, c.restored);
    if (c.restored) {
      EXPECT_EQ(desktop->paste_everything(), (std::map<std::string, std::string>{{"image/png", "\x89PNG"}, {"text/plain", "old"}}));
    }
    // The service goes on: the next paste is taken.
    auto next = service->send("next");
    ASSERT_FALSE(next);
    // PasteBusy shows that the request was queued. A stopped service would give its stop reason
    // here.
    EXPECT_TRUE(next.error().is<paste::PasteBusy>());
    service.reset();
    desktop.reset();
  }
}

TEST_F(WaylandPaste, AFailedRestorationIsReportedAndThePreservedFormatsAreStillServed) {
  for (const bool read : {true, false}) {
    SCOPED_TRACE(read ? "the target read the transcript" : "the target read nothing");
    StandInPaste::Behaviour behaviour{.fail_restore = true};
    // A target that reads nothing makes the paste itself fail, so the failed restoration comes on
    // top of an earlier error.
    if (!read) behaviour.target_reads = {};
    start(behaviour, {{"text/plain", bytes("old")}, {"image/png", bytes("\x89PNG")}});
    auto answer = paste("transcript");
    ASSERT_FALSE(answer);
    // The text is the same in both runs, since restore() replaces the earlier error; the kind of
    // error checked below is what differs.
    EXPECT_EQ(answer.error().full(), "Could not restore the clipboard after paste: the selection cannot be set");
    // Only a pasted text makes it the restoration's failure alone; otherwise the text may still be copied.
    EXPECT_EQ(answer.error().is<paste::ClipboardRestoreFailed>(), read);
    // The transcript has no image/png, so getting these bytes shows that the session serves the
    // preserved formats although the desktop refused the offer.
    desktop->transfer("image/png");
    EXPECT_EQ(desktop->received("image/png"), "\x89PNG");
    EXPECT_TRUE(desktop->wait_for_call("SelectionWriteDone image/png true"));
    service.reset();
    desktop.reset();
  }
}

TEST_F(WaylandPaste, AFailedControlPressStillReleasesTheKeys) {
  start({.fail_control_press = true}, {});
  ASSERT_FALSE(paste("text"));
  // The refused Control press and the two releases; the press of v is left out, which makes three
  // calls instead of four.
  EXPECT_EQ(count("Keysym"), 3u);
  EXPECT_EQ(count("Keysym 118 1"), 0u);
  EXPECT_EQ(calls_from("Keysym 65507 1"), (std::vector<std::string>{"Keysym 65507 1", "Keysym 118 0", "Keysym 65507 0",
                                                                    "SetSelection text/plain text/plain;charset=utf-8"}));
}

TEST_F(WaylandPaste, StalledReadersTimeOutWithTheirDescriptorClosed) {
  // The stalled exchange must run out; the others on the way are quick.
  timings.clipboard = 2s;
  {
    SCOPED_TRACE("a writer that never writes SelectionRead's pipe");
    start({.stall_read_of = "text/plain"}, {{"text/plain", bytes("old")}});
    auto answer = paste("transcript");
    ASSERT_FALSE(answer);
    // The time ran out before anything was offered, so the error carries the context of
    // preserving.
    EXPECT_EQ(answer.error().full(), "could not preserve the clipboard: the desktop clipboard operation timed out");
    EXPECT_TRUE(desktop->held_pipes_closed_by_app());
    service.reset();
    desktop.reset();
  }
  {
    SCOPED_TRACE("a target that never drains SelectionWrite's pipe");
    start({.target_stalls = true}, {{"text/plain", bytes("old")}});
    // More than a pipe holds, so the write must wait for the reader.
    const std::string big(1 << 20, 'w');
    auto answer = paste(big);
    ASSERT_FALSE(answer);
    // A write that timed out counts as not read but does not end the session, so the paste still
    // goes on to its restoration.
    EXPECT_EQ(answer.error().message(), "the app did not read the transcript");
    EXPECT_EQ(count("SelectionWriteDone text/plain;charset=utf-8 false"), 1u);
    EXPECT_TRUE(desktop->held_pipes_closed_by_app());
    EXPECT_EQ(desktop->calls().back(), "SetSelection text/plain");
  }
}

// Cancels a paste at the one point where the transcript is already on the clipboard but no key has
// been sent, so the old formats must come back.
TEST_F(WaylandPaste, ABumpedGenerationCancelsThePasteAndRestores) {
  const std::uint64_t asked = paste_generation().load();
  StandInPaste::Behaviour behaviour;
  behaviour.on_call = [](const std::string& call) {
    // Runs while the desktop handles the offer, hence before paste_once looks at the generation
    // again. The restoring offer names text/plain alone and does not match, so the value moves
    // once.
    if (call == kOfferTranscript) paste_generation().fetch_add(1);
  };
  start(std::move(behaviour), {{"text/plain", bytes("old")}});
  // Asking stops as soon as the paste has begun to read. A later call under the new generation
  // would throw the finished answer away and paste again.
  while (count("SelectionRead") == 0) {
    ASSERT_TRUE(service->send("transcript").error().is<paste::PasteBusy>());
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(desktop->wait_for_call("SetSelection text/plain"));
  // The check after the offer comes before press_ctrl_v, so no key was touched.
  EXPECT_EQ(count("Keysym"), 0u);
  EXPECT_EQ(desktop->paste_everything(), (std::map<std::string, std::string>{{"text/plain", "old"}}));
  // The answer is kept for the generation it was asked under.
  paste_generation() = asked;
  auto answer = paste("transcript");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message(), "automatic paste was cancelled");
}

TEST_F(WaylandPaste, AnOlderGenerationsAnswerIsDroppedAndTheTextPastedAgain) {
  start({}, {{"text/plain", bytes("old")}});
  ASSERT_TRUE(paste("warm-up"));
  ASSERT_TRUE(service->send("first").error().is<paste::PasteBusy>());
  // Offered and restored twice: the warm-up and "first" are done.
  ASSERT_TRUE(calls_reach("SetSelection", 4));
  // By the fourth SetSelection the last cancellation check of "first" is over, so the new value
  // cannot cancel it. It only makes the stored answer outdated, and send() drops it.
  paste_generation().fetch_add(1);
  auto answer = paste("first");
  ASSERT_TRUE(answer) << answer.error().full();
  // Warm-up, "first" and its repetition; had the old answer been handed out, there would be two
  // offers.
  EXPECT_EQ(count(kOfferTranscript), 3u);
}

TEST_F(WaylandPaste, ADifferentTextWaitsForTheRunningPasteThenReplacesItsAnswer) {
  start({}, {{"text/plain", bytes("old")}});
  ASSERT_TRUE(paste("warm-up"));
  ASSERT_TRUE(service->send("first").error().is<paste::PasteBusy>());
  // While "first" runs these calls get PasteBusy. Once it is finished, its answer is dropped,
  // since the text differs, and "other" is queued.
  auto answer = paste("other");
  ASSERT_TRUE(answer) << answer.error().full();
  // Three offers show that "first" ran to its end and was not replaced on the way.
  EXPECT_EQ(count(kOfferTranscript), 3u);
  EXPECT_EQ(desktop->received("text/plain;charset=utf-8"), "other");
}

TEST_F(WaylandPaste, ThePortalLeavingTheBusStopsTheService) {
  start({}, {{"text/plain", bytes("old")}});
  ASSERT_TRUE(paste("one"));
  testing::internal::CaptureStderr();
  // Taken before the desktop leaves, as the name identifies the connection that the loop below
  // waits to see gone.
  const std::string app = desktop->app_name();
  desktop->leave();
  // A paste asked before the service noticed would race its end; ask once its
  // session's connection has left the bus.
  auto watcher = dbus_layer::Bus::session();
  ASSERT_TRUE(watcher);
  while ((*watcher)->name_owner(app)) std::this_thread::sleep_for(5ms);
  auto answer = paste("two");
  if (!answer && answer.error().message() == "Could not restore the clipboard after paste") {
    // Sent between the end of the session and the stop being recorded: its answer comes first.
    EXPECT_EQ(answer.error().causes(), std::vector<std::string>{"clipboard session closed"});
    // The first call took the pending answer out of the slot, so this one reaches the stop reason.
    answer = paste("two");
  }
  service.reset();
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message(),
            "automatic paste is unavailable. Install wl-clipboard, restart Talvo, and allow access");
  // Compared as a whole, so the service must have reported its end once and printed nothing else.
  EXPECT_EQ(err, "Wayland automatic paste stopped: clipboard session closed\n");
}

TEST_F(WaylandPaste, RecordingHoldsThePasteUntilReleased) {
  start({}, {{"text/plain", bytes("old")}});
  ASSERT_TRUE(desktop->wait_for_call("Start"));
  recording_flag() = true;
  // Each request that reaches paste_once is answered PasteBusy at its first check, and paste()
  // keeps asking until its limit has passed.
  auto held = paste("later", 300ms);
  ASSERT_FALSE(held);
  EXPECT_TRUE(held.error().is<paste::PasteBusy>());
  // That check comes before read_formats, so the clipboard is not even read during a recording.
  EXPECT_EQ(count("SelectionRead"), 0u);
  recording_flag() = false;
  // An answer left over from the recording can only be PasteBusy, so paste() asks once more and
  // the text is queued again.
  auto answer = paste("later");
  ASSERT_TRUE(answer) << answer.error().full();
  EXPECT_EQ(desktop->received("text/plain;charset=utf-8"), "later");
}

TEST_F(WaylandPaste, TransfersBetweenPastesAskingForOtherTypesFailAndServiceGoesOn) {
  start({}, {{"text/plain", bytes("old")}});
  ASSERT_TRUE(paste("one"));
  desktop->transfer("image/png");
  ASSERT_TRUE(desktop->wait_for_call("SelectionWriteDone image/png false"));
  // The type is not on offer, so the request is declined without a pipe being asked for.
  EXPECT_EQ(count("SelectionWrite image/png"), 0u);
  EXPECT_EQ(desktop->paste_everything(), (std::map<std::string, std::string>{{"text/plain", "old"}}));
}

TEST_F(WaylandPaste, ForgedClipboardSignalsFromAnotherClientAreIgnored) {
  start({}, {{"text/plain", bytes("old")}});
  ASSERT_TRUE(paste("one"));
  // A second connection has a bus name of its own. The forged signal carries the right path,
  // interface and session handle, so its sender is what sets it apart.
  auto forger = sdbus::createSessionBusConnection();
  auto forged = sdbus::createObject(*forger, "/org/freedesktop/portal/desktop");
  forged->registerSignal("org.freedesktop.portal.Clipboard", "SelectionTransfer", "osu");
  forged->finishRegistration();
  forged->emitSignal("SelectionTransfer")
      .onInterface("org.freedesktop.portal.Clipboard")
      .withArguments(sdbus::ObjectPath(desktop->session_handle()), std::string("text/plain"), std::uint32_t{99});
  // An ignored signal leaves nothing to wait for, so the test allows some time for a wrong
  // reaction to show.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(count("SelectionWrite "), 1u);  // only the paste's own
}

}  // namespace
}  // namespace talvo::platform

namespace talvo::platform {
namespace {

TEST_F(WaylandPaste, ClipboardsOver128MiBAreNotPreserved) {
  // 64 MiB; both formats share this one string, so the case does not hold it twice here.
  auto half = bytes(std::string(64u << 20, 'h'));
  struct Case {
    StandInPaste::Content clipboard;
    bool preserved;
  };
  // Two halves add up to exactly 128 MiB and pass; a third format of a single byte goes over the
  // limit.
  const std::vector<Case> cases{
      {{{"a/one", half}, {"b/two", half}}, true},
      {{{"a/one", half}, {"b/two", half}, {"c/three", bytes("!")}}, false},
  };
  for (const auto& c : cases) {
    start({}, c.clipboard);
    auto answer = paste("small");
    if (c.preserved) {
      EXPECT_TRUE(answer) << answer.error().full();
      // The last call offers the two old types again, so the large clipboard was restored as well
      // as read.
      EXPECT_EQ(desktop->calls().back(), "SetSelection a/one b/two");
    } else {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error().full(), "could not preserve the clipboard: the clipboard is too large to preserve safely");
      // The refusal comes before the transcript is offered, so the large clipboard stays in place.
      EXPECT_EQ(count("SetSelection"), 0u);
    }
    service.reset();
    desktop.reset();
  }
}

}  // namespace
}  // namespace talvo::platform
