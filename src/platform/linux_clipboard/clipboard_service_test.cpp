/*
 * Drives whole pastes over the X protocol: a ClipboardPeer plays the program that held CLIPBOARD
 * before, x11_clipboard_service() reads its targets and takes the selection, and restore() puts
 * them back. Results are looked at from outside the service, through xclip_read() or through a
 * second ClipboardReader on its own connection. A peer has to claim the selection before the
 * service call, since that call decides what is kept. A successful restore() of an owned clipboard
 * moves the serving owner into a process-wide slot, so it lives on after the snapshot until a
 * newer claim ends it or release_kept_clipboard_owner() drops it.
 */
#include "platform/linux_clipboard/clipboard_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/testing/pseudo_random_bytes.h"
#include "platform/linux_clipboard/clipboard_prefetch.h"
#include "platform/linux_clipboard/clipboard_reader.h"
#include "platform/testing/x_clients.h"
#include "platform/testing/x_server_test.h"

namespace talvo::platform {
namespace {

using fixtures::ClipboardPeer;
using fixtures::PeerOptions;
using fixtures::xclip_read;
using namespace std::chrono_literals;

// Long enough that a loaded machine never runs out of it: these tests are
// about the bytes, not the limit.
constexpr auto kPatient = 10min;

// Splits at newlines and drops the terminator, so "a\nb\n" gives {"a", "b"} with no empty last
// item. An empty line in the middle stays as an empty string, and empty input gives no lines.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < s.size()) {
    std::size_t end = s.find('\n', start);
    // The last line may lack its newline. Left at npos, `end + 1` would wrap to 0 and the loop
    // would start over from the beginning.
    if (end == std::string::npos) end = s.size();
    out.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

using ClipboardService = fixtures::XServerTest;

TEST_F(ClipboardService, OffersTheTextInEveryTextTarget) {
  struct Case {
    std::string text;
    std::vector<std::string> targets;
  };
  // The comparison below is on whole vectors, so the order in which the owner lists its targets
  // counts as well as their names.
  const std::vector<std::string> common = {"TARGETS", "TIMESTAMP", "UTF8_STRING", "text/plain;charset=utf-8",
                                           "text/plain;charset=UTF-8", "text/plain", "TEXT"};
  auto with_string = common;
  with_string.push_back("STRING");
  // STRING is Latin-1 text, so it is listed only when every character fits. The first text has
  // U+00E9, which does; the second has U+65E5, which does not, so its list ends at TEXT.
  const Case cases[] = {{"caf\xC3\xA9 ok", with_string}, {"\xE6\x97\xA5 and more", common}};
  for (const Case& c : cases) {
    auto snapshot = x11_clipboard_service(c.text);
    ASSERT_TRUE(snapshot) << snapshot.error().full();
    EXPECT_EQ(lines(xclip_read("TARGETS").out), c.targets) << c.text;
    EXPECT_EQ(xclip_read("UTF8_STRING").out, c.text);
  }
}

// The same text comes back in two encodings: TEXT leaves the choice of type to the owner, which
// answers UTF8_STRING with 5 bytes, while STRING gives 4, the two-byte C3 A9 having become the
// single byte E9.
TEST_F(ClipboardService, AnswersTypesAndRefusals) {
  auto snapshot = x11_clipboard_service("caf\xC3\xA9");
  ASSERT_TRUE(snapshot) << snapshot.error().full();
  auto reader = open_clipboard_reader();
  ASSERT_TRUE(reader) << reader.error().full();
  const ClipboardAtoms& a = reader->atoms;

  auto text = materialize_target(*reader, a.text);
  ASSERT_TRUE(text) << text.error().full();
  EXPECT_EQ(text->type, a.utf8_string);
  EXPECT_EQ(text->bytes, "caf\xC3\xA9");
  auto latin = materialize_target(*reader, XCB_ATOM_STRING);
  ASSERT_TRUE(latin) << latin.error().full();
  EXPECT_EQ(latin->type, XCB_ATOM_STRING);
  EXPECT_EQ(latin->bytes, "caf\xE9");

  // A refusal must reach the requestor as an answer of its own, not as silence, or the reader
  // would run into its wait and report a timeout instead of this message.
  for (xcb_atom_t refused : {a.multiple, fixtures::intern(reader->conn.get(), "image/png")}) {
    auto answer = materialize_target(*reader, refused);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message(), "X11 clipboard owner declined target atom " + std::to_string(refused));
  }
}

// ICCCM lets an old client name no property in its request; the owner then uses the target atom as
// the property name. materialize_target() isn't used here, so the request is written out by hand.
TEST_F(ClipboardService, RequestWithoutPropertyIsAnsweredOnTheTargetAtom) {
  auto snapshot = x11_clipboard_service("plain");
  ASSERT_TRUE(snapshot);
  auto reader = open_clipboard_reader();
  ASSERT_TRUE(reader);
  xcb_connection_t* c = reader->conn.get();
  xcb_convert_selection(c, reader->window, reader->atoms.clipboard, reader->atoms.utf8_string, XCB_NONE,
                        XCB_CURRENT_TIME);
  // xcb only buffers the request; without the flush it could still be unsent while the loop below
  // waits for its answer.
  xcb_flush(c);
  // One fixed point in time for the whole loop, so unrelated events that arrive in between don't
  // extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (true) {
    auto event = next_reader_event(*reader, deadline);
    ASSERT_TRUE(event) << event.error().full();
    std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(*event, &std::free);
    // The top bit marks an event sent by another client, as a SelectionNotify is. It arrives as 31
    // + 128 = 159, and the mask brings it back to 31; without it the comparison would never match.
    if ((owned->response_type & 0x7F) != XCB_SELECTION_NOTIFY) continue;
    // XCB_NONE here would mean that the owner refused the conversion.
    EXPECT_EQ(reinterpret_cast<xcb_selection_notify_event_t*>(owned.get())->property, reader->atoms.utf8_string);
    break;
  }
}

TEST_F(ClipboardService, RestoresEveryTargetByteForByte) {
  const std::string png = base::testing::pseudo_random_bytes(3 * 1024 * 1024 + 7);
  // The three targets differ in what they put to the test: a short text, an image of 3145735 bytes
  // that needs chunks, and 32-bit items whose type, INTEGER, is not the name of their target.
  ClipboardPeer peer(
      PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "before the paste"},
                              {"image/png", "image/png", 8, png},
                              {"application/x-words", "INTEGER", 32, base::testing::pseudo_random_bytes(64)}},
                  .also_listed = {"TIMESTAMP", "MULTIPLE"}});
  auto snapshot = x11_clipboard_service("the transcript", {.target = kPatient, .total = kPatient});
  ASSERT_TRUE(snapshot) << snapshot.error().full();
  ASSERT_TRUE(snapshot->entries());
  // TIMESTAMP and MULTIPLE are in the peer's list but hold no content to keep, so five listed
  // names leave three entries.
  ASSERT_EQ(snapshot->entries()->size(), 3u);
  EXPECT_EQ(*snapshot->entries()->at(1).data, png) << "read through INCR";
  EXPECT_EQ(snapshot->entries()->at(2).format, 32);
  EXPECT_EQ(xclip_read("UTF8_STRING").out, "the transcript");
  EXPECT_TRUE(peer.saw_ownership_lost());

  ASSERT_TRUE(snapshot->restore());
  // TARGETS and TIMESTAMP come from our own owner, followed by the kept targets in the peer's
  // order.
  EXPECT_EQ(lines(xclip_read("TARGETS").out),
            (std::vector<std::string>{"TARGETS", "TIMESTAMP", "UTF8_STRING", "image/png", "application/x-words"}));
  EXPECT_EQ(xclip_read("UTF8_STRING").out, "before the paste");
  const auto served = xclip_read("image/png");
  EXPECT_EQ(served.out.size(), png.size());
  // Compared inside EXPECT_TRUE so that a mismatch doesn't print megabytes of binary data; the
  // size check above still tells a cut transfer from a corrupted one.
  EXPECT_TRUE(served.out == png);

  auto reader = open_clipboard_reader();
  ASSERT_TRUE(reader);
  // Read through the reader because the type and format matter here as well as the bytes: the 64
  // bytes must come back as sixteen 32-bit items.
  auto words = materialize_target(*reader, peer.atom("application/x-words"));
  ASSERT_TRUE(words) << words.error().full();
  EXPECT_EQ(words->type, XCB_ATOM_INTEGER);
  EXPECT_EQ(words->format, 32);
  EXPECT_EQ(words->bytes, base::testing::pseudo_random_bytes(64));
}

TEST_F(ClipboardService, LargeOwnTargetsAreServedThroughIncr) {
  // Bigger than one request even with BIG-REQUESTS.
  const std::string big = base::testing::pseudo_random_bytes(17 * 1024 * 1024);
  auto snapshot = x11_clipboard_service(big);
  ASSERT_TRUE(snapshot) << snapshot.error().full();
  auto reader = open_clipboard_reader();
  ASSERT_TRUE(reader);
  // materialize_target() is called without a budget, so this wait is the one to lengthen;
  // snapshot_wait plays no part.
  reader->target_wait = kPatient;
  auto value = materialize_target(*reader, reader->atoms.utf8_string);
  ASSERT_TRUE(value) << value.error().full();
  EXPECT_TRUE(value->bytes == big);
}

// A requestor that vanishes in mid-transfer must cost the owner only that transfer: its thread has
// to keep running and serve the next requestor in full.
TEST_F(ClipboardService, RequestorGoneDuringIncrIsForgotten) {
  const std::string big = base::testing::pseudo_random_bytes(17 * 1024 * 1024);
  auto snapshot = x11_clipboard_service(big);
  ASSERT_TRUE(snapshot) << snapshot.error().full();
  {
    auto quitter = open_clipboard_reader();
    ASSERT_TRUE(quitter);
    xcb_connection_t* c = quitter->conn.get();
    const xcb_atom_t property = quitter->atoms.transfer_property;
    xcb_convert_selection(c, quitter->window, quitter->atoms.clipboard, quitter->atoms.utf8_string, property,
                          XCB_CURRENT_TIME);
    xcb_flush(c);
    const auto deadline = std::chrono::steady_clock::now() + kPatient;
    bool started = false;
    // The SelectionNotify says that the property is filled, here with the INCR marker. Deleting
    // the property afterwards is what asks the owner for the first chunk.
    while (!started) {
      auto event = next_reader_event(*quitter, deadline);
      ASSERT_TRUE(event) << event.error().full();
      started = ((*event)->response_type & 0x7F) == XCB_SELECTION_NOTIFY;
      std::free(*event);
    }
    // Take the INCR marker and one chunk, then go away mid-transfer.
    xcb_delete_property(c, quitter->window, property);
    // The round trip makes sure that the server has handled the deletion before the pause, which
    // then gives the owner time to write a chunk.
    fixtures::sync(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    xcb_destroy_window(c, quitter->window);
    fixtures::sync(c);
  }
  EXPECT_FALSE(snapshot->owner()->stopped()->load());
  auto reader = open_clipboard_reader();
  ASSERT_TRUE(reader);
  reader->target_wait = kPatient;
  auto value = materialize_target(*reader, reader->atoms.utf8_string);
  ASSERT_TRUE(value) << value.error().full();
  EXPECT_TRUE(value->bytes == big);
}

TEST_F(ClipboardService, AClipboardNobodyOwnedIsLeftWithoutAnOwner) {
  auto snapshot = x11_clipboard_service("text");
  ASSERT_TRUE(snapshot) << snapshot.error().full();
  // The list is present but empty, which is how a clipboard without an owner is told apart from a
  // snapshot already restored, where entries() holds no list at all.
  EXPECT_TRUE(snapshot->entries()->empty());
  // Fetched before restore(), which moves the handle out of the snapshot and leaves owner() empty.
  const auto stopped = snapshot->owner()->stopped();
  EXPECT_NE(fixtures::selection_owner("CLIPBOARD"), XCB_NONE) << "the transcript is offered";
  ASSERT_TRUE(snapshot->restore());
  EXPECT_EQ(fixtures::selection_owner("CLIPBOARD"), XCB_NONE);
  stopped->wait(false);  // the owner thread ends on its SelectionClear
}

// The service claims CLIPBOARD only after the whole snapshot has succeeded, so one target that
// can't be read fails the paste while the peer still owns the selection. The silent case runs with
// the default waits and takes about three seconds.
TEST_F(ClipboardService, SnapshotFailuresLeaveTheClipboardAlone) {
  struct Case {
    const char* name;
    PeerOptions options;
    std::string message;            // "%" stands for the atom number of "odd/type"
    std::vector<std::string> causes;
  };
  const std::string big = base::testing::pseudo_random_bytes(400 * 1024);
  // An owner that lists only standard targets is an error, not an empty snapshot: restore() takes
  // an empty list to mean that nobody owned the clipboard and would give it up.
  const Case cases[] = {
      {"declined",
       {.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "x"}, {"odd/type", "odd/type", 8, "y"}}, .decline = "odd/type"},
       "could not materialize X11 clipboard target atom %",
       {"X11 clipboard owner declined target atom %"}},
      {"type change in INCR",
       {.targets = {{"odd/type", "odd/type", 8, big}}, .change_type_mid_incr = true},
       "could not materialize X11 clipboard target atom %",
       {"X11 clipboard owner changed type during an INCR transfer"}},
      {"only standard targets",
       {.also_listed = {"TIMESTAMP", "MULTIPLE"}},
       "X11 clipboard had no materializable formats",
       {}},
      {"silent owner",
       {.targets = {{"odd/type", "odd/type", 8, "y"}}, .silent = "odd/type"},
       "could not materialize X11 clipboard target atom %",
       {"timed out after three seconds while materializing an X11 clipboard target"}},
  };
  for (const Case& c : cases) {
    ClipboardPeer peer(c.options);
    const std::string number = std::to_string(peer.atom("odd/type"));
    // Atom numbers are handed out by the server at run time, so the expected texts carry a
    // placeholder. With atom 412, "target atom %" becomes "target atom 412"; a text without "%" is
    // returned unchanged.
    auto fill = [&](std::string text) {
      if (auto at = text.find('%'); at != std::string::npos) text.replace(at, 1, number);
      return text;
    };
    auto snapshot = x11_clipboard_service("transcript");
    ASSERT_FALSE(snapshot) << c.name;
    EXPECT_EQ(snapshot.error().message(), fill(c.message)) << c.name;
    std::vector<std::string> causes;
    for (const auto& cause : c.causes) causes.push_back(fill(cause));
    EXPECT_EQ(snapshot.error().causes(), causes) << c.name;
    EXPECT_FALSE(peer.lost_ownership()) << c.name;
  }
}

TEST_F(ClipboardService, CopyAfterThePasteIsNotTakenBack) {
  auto snapshot = x11_clipboard_service("transcript");
  ASSERT_TRUE(snapshot);
  ClipboardPeer newer(PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "copied later"}}});
  // Finding another owner is a success for restore(): it sees that the current owner is not its
  // own window and returns without claiming anything.
  ASSERT_TRUE(snapshot->restore());
  EXPECT_EQ(xclip_read("UTF8_STRING").out, "copied later");
  EXPECT_FALSE(newer.lost_ownership());
}

TEST_F(ClipboardService, SecondRestorationReleasesTheFirstOwner) {
  ClipboardPeer peer(PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "kept"}}});
  auto first = x11_clipboard_service("one");
  ASSERT_TRUE(first);
  const auto first_stopped = first->owner()->stopped();
  ASSERT_TRUE(first->restore());
  // The current owner is now our own from the first paste, so its entries are taken over directly
  // through kept_serving(), and this claim is what sends the first owner its SelectionClear.
  auto second = x11_clipboard_service("two");
  ASSERT_TRUE(second) << second.error().full();
  ASSERT_TRUE(second->restore());
  // The first owner ends on its SelectionClear, which the server has sent;
  // the bound only keeps a broken owner from hanging the test.
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (!first_stopped->load() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(first_stopped->load()) << "the first owner never saw its SelectionClear";
  // The peer's text has been through two pastes by now, the second time copied from our own owner.
  EXPECT_EQ(xclip_read("UTF8_STRING").out, "kept");
  release_kept_clipboard_owner();
}

// The clipboard an image and a text, whose owner counts the requests it answers.
PeerOptions counted_clipboard(const std::string& text, const std::string& png, std::atomic<int>& requests) {
  // The callback holds a reference to the counter, so the counter must outlive the peer; callers
  // declare it first. It is atomic because the count goes up while the test thread is reading it.
  return PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, text}, {"image/png", "image/png", 8, png}},
                     .on_request = [&requests] { ++requests; }};
}

TEST_F(ClipboardService, ThePasteKeepsWhatWasReadWhileTheKeyWasHeld) {
  const std::string png = base::testing::pseudo_random_bytes(1024 * 1024 + 3);
  // One paste without a read ahead: how many requests one reading takes.
  std::atomic<int> one_read = 0;
  {
    ClipboardPeer first(counted_clipboard("first", png, one_read));
    auto snapshot = x11_clipboard_service("one", {.target = kPatient, .total = kPatient});
    ASSERT_TRUE(snapshot) << snapshot.error().full();
    ASSERT_TRUE(snapshot->restore());
  }
  // Guards the comparison further down, which would pass as 0 == 0 if the peer had never counted a
  // request.
  ASSERT_GT(one_read.load(), 0);

  std::atomic<int> requests = 0;
  ClipboardPeer peer(counted_clipboard("held", png, requests));
  prefetch_clipboard({.target = kPatient, .total = kPatient});
  auto snapshot = x11_clipboard_service("the transcript", {.target = kPatient, .total = kPatient});
  ASSERT_TRUE(snapshot) << snapshot.error().full();
  // The owner was asked for its targets once, at the press, not again.
  EXPECT_EQ(requests.load(), one_read.load());
  ASSERT_TRUE(snapshot->entries());
  ASSERT_EQ(snapshot->entries()->size(), 2u);
  EXPECT_TRUE(*snapshot->entries()->at(1).data == png);
  ASSERT_TRUE(snapshot->restore());
  EXPECT_EQ(xclip_read("UTF8_STRING").out, "held");
  EXPECT_TRUE(xclip_read("image/png").out == png);
  release_kept_clipboard_owner();
}

TEST_F(ClipboardService, ACopyMadeWhileTheKeyIsHeldIsReadAgain) {
  std::atomic<int> requests = 0;
  // Held by pointer so that this owner can be ended in the middle of the test, after the newer one
  // has claimed the selection.
  auto before =
      std::make_unique<ClipboardPeer>(counted_clipboard("before", base::testing::pseudo_random_bytes(64), requests));
  prefetch_clipboard({.target = kPatient, .total = kPatient});
  // The user copies something else before letting go, once the read ahead
  // has asked for the targets (it may or may not have finished).
  while (requests.load() < 2) std::this_thread::sleep_for(1ms);
  ClipboardPeer newer(PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "copied while held"}}});
  before.reset();
  auto snapshot = x11_clipboard_service("the transcript", {.target = kPatient, .total = kPatient});
  ASSERT_TRUE(snapshot) << snapshot.error().full();
  ASSERT_TRUE(snapshot->restore());
  EXPECT_EQ(xclip_read("UTF8_STRING").out, "copied while held");
  release_kept_clipboard_owner();
}

TEST_F(ClipboardService, AReadAheadStuckOnAnOwnerThatWasReplacedIsNotWaitedFor) {
  // The owner asked at the press never answers while the key is held.
  std::atomic<bool> asked = false, answer = false;
  auto stuck = std::make_unique<ClipboardPeer>(PeerOptions{
      .targets = {{"UTF8_STRING", "UTF8_STRING", 8, "never sent"}}, .on_request = [&] {
        // From here the peer is stuck inside its callback, so the read ahead gets no answer until
        // `answer` is set.
        asked = true;
        while (!answer) std::this_thread::sleep_for(1ms);
      }});
  prefetch_clipboard({.target = kPatient, .total = kPatient});
  while (!asked) std::this_thread::sleep_for(1ms);
  ClipboardPeer newer(PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "copied while held"}}});
  // The paste reads the new owner at once instead of waiting out the read.
  auto snapshot = x11_clipboard_service("the transcript", {.target = kPatient, .total = kPatient});
  // Set before the first ASSERT: a failed one returns from the test at once, and the callback
  // would otherwise go on spinning.
  answer = true;
  ASSERT_TRUE(snapshot) << snapshot.error().full();
  ASSERT_TRUE(snapshot->restore());
  EXPECT_EQ(xclip_read("UTF8_STRING").out, "copied while held");
  stuck.reset();
  release_kept_clipboard_owner();
}

TEST_F(ClipboardService, APasteWithoutAReadAheadReadsItself) {
  ClipboardPeer peer(PeerOptions{.targets = {{"UTF8_STRING", "UTF8_STRING", 8, "kept"}}});
  // With no read ahead started there is nothing to take, so the paste below has to open its own
  // reader.
  EXPECT_FALSE(take_prefetched_clipboard());
  auto snapshot = x11_clipboard_service("the transcript");
  ASSERT_TRUE(snapshot) << snapshot.error().full();
  ASSERT_TRUE(snapshot->restore());
  EXPECT_EQ(xclip_read("UTF8_STRING").out, "kept");
  release_kept_clipboard_owner();
}

}  // namespace
}  // namespace talvo::platform
