// The window registry driven through its loop callbacks with recording hosts.
#include "kelp/windows/registry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kelp/runtime/events/input_stamp.h"

namespace kelp::windows {
namespace {

using std::chrono::milliseconds;
using Log = std::vector<std::string>;

// exit only records the call and leaves exiting() false, so a test can watch the pump that asks
// for the exit and then call loop_exiting itself.
struct Loop final : EventLoop {
  bool exiting_now = false;
  bool exit_called = false;
  bool wayland = false;
  std::optional<ControlFlow> flow;
  bool exiting() const override { return exiting_now; }
  void exit() override { exit_called = true; }
  void set_control_flow(ControlFlow f) override { flow = f; }
  bool is_wayland() const override { return wayland; }
};

// Writes to the same log as the hosts, which lets a test compare the order of service calls and
// host calls.
struct Services final : RegistryServices {
  Log& log;
  explicit Services(Log& l) : log(l) {}
  void serve_pending_cursors(EventLoop&) override { log.push_back("cursors"); }
  void clear_incoming_links() override { log.push_back("links"); }
  void discard_parked_gpu() override { log.push_back("gpu"); }
  void shutdown_clipboard() override { log.push_back("clipboard"); }
};

struct Data final : AppData {
  std::unique_ptr<AppData> clone() const override { return std::make_unique<Data>(); }
};

// A host whose answers the test sets and whose calls land in the log.
struct Host : OverlayHostBase {
  // Shared by the hosts of one harness. step, next_wake and status leave no entry, so a log shows
  // just the calls that tell a host something.
  Log& log;
  std::string name;
  std::optional<std::string> window_key;
  std::size_t index = 0;
  bool primary = false;
  bool closed = false;
  // On by default, because otherwise the first pump would find nothing blocking and ask the loop
  // to exit.
  bool keeps_open = true;
  bool polls = false;
  std::optional<Instant> wake;
  HostStatus status_value;
  bool takes_activation = false;
  // Zero stands for no window, so a host owns nothing until a test sets this.
  WindowId window = 0;
  std::optional<Instant> seen_event_instant;

  Host(Log& l, std::string n) : log(l), name(std::move(n)) {}
  void note(const std::string& what) { log.push_back(name + "." + what); }
  void new_events(EventLoop&, const WakeCause& cause) override {
    note(std::holds_alternative<TimerReached>(cause) ? "timer" : "new_events");
  }
  std::optional<Instant> next_wake() override { return wake; }
  void resumed(EventLoop&) override { note("resumed"); }
  // The wake kind is logged as its number: plain gives "wake0", inbox "wake1" and redraw "wake2".
  void user_event(EventLoop&, WakeEvent e) override { note("wake" + std::to_string(static_cast<int>(e.kind))); }
  bool owns_window(WindowId id) const override { return window != 0 && id == window; }
  void window_event(EventLoop&, WindowId, const WindowEvent&) override {
    // Copies the thread's input stamp during the call, since the registry puts the earlier one
    // back as soon as the host returns.
    seen_event_instant = runtime::instant_of(runtime::input_stamp_slot());
    note("window_event");
  }
  bool step(EventLoop&) override { return polls; }
  bool is_closed() const override { return closed; }
  void close_requested(EventLoop&) override { note("close_requested"); }
  void release_presentation() override { note("release"); }
  void destroy() override { note("destroy"); }
  bool blocks_exit() const override { return keeps_open; }
  // Overlays are built without a key, so they never clash with a declared window.
  std::optional<std::string_view> key() const override {
    if (!window_key) return std::nullopt;
    return std::string_view(*window_key);
  }
  HostStatus status() const override { return status_value; }
  bool activate(EventLoop&, bool showing) override {
    note(showing ? "activate(showing)" : "activate");
    return takes_activation;
  }
  void pump_inbox(EventLoop&) override { note("pump_inbox"); }
  void show(EventLoop&) override { note("show"); }
  void attach(AppLink&, std::size_t) override { note("attach"); }
};

struct Harness;

// Declares a window whose host is recorded in the harness; `overlay` makes
// its building create an overlay host as well.
struct Decl final : WindowDecl {
  Harness& h;
  std::string k;
  bool overlay;
  Decl(Harness& harness, std::string key, bool with_overlay = false)
      : h(harness), k(std::move(key)), overlay(with_overlay) {}
  std::string_view key() const override { return k; }
  std::unique_ptr<AnyHost> build(HostInputs inputs) override;
};

// Owns what a registry needs and drives it. The registry keeps references to the handle and the
// services and its hosts keep one to the log, so windows is declared last and destroyed first.
struct Harness {
  Log log;
  Services services{log};
  AppLink handle;
  Loop loop;
  // Plain pointers into hosts the registry owns. An entry dangles once its host has been dropped,
  // so a test may not use it after that.
  std::map<std::string, Host*> hosts;
  std::unique_ptr<Windows> windows;

  // Builds the registry and resumes it at once, so the declared windows exist when this returns.
  // The preferred key has to be set before resumed reads it.
  void start(std::vector<std::string> keys, std::optional<std::string> preferred = std::nullopt,
             std::vector<std::string> with_overlay = {}) {
    windows = std::make_unique<Windows>(
        [this, keys, with_overlay](StartContext& c) {
          for (const auto& k : keys) {
            const bool o = std::find(with_overlay.begin(), with_overlay.end(), k) != with_overlay.end();
            c.windows.push_back(std::make_unique<Decl>(*this, k, o));
          }
        },
        std::make_unique<Data>(), handle, services);
    windows->set_preferred_key(preferred);
    windows->resumed(loop);
  }
  Host& operator[](const std::string& k) { return *hosts.at(k); }
  // The index matters for kinds that go to one host; activate and timer ignore it.
  void wake(std::size_t index, WakeKind kind = WakeKind::redraw) {
    windows->user_event(loop, WakeEvent{.kind = kind, .host = index});
  }
  // Empties the log while returning it, so that the next comparison covers later calls only.
  Log take() { return std::exchange(log, {}); }
};

std::unique_ptr<AnyHost> Decl::build(HostInputs inputs) {
  auto host = std::make_unique<Host>(h.log, k);
  host->window_key = k;
  host->index = inputs.host_index;
  host->primary = inputs.primary;
  // Building a second window with the same key would overwrite this entry, which is how a test can
  // tell that a declaration was refused before being built.
  h.hosts[k] = host.get();
  if (overlay) {
    auto o = std::make_unique<Host>(h.log, k + "-overlay");
    // An overlay alone does not keep the application running.
    o->keeps_open = false;
    h.hosts[o->name] = o.get();
    inputs.overlays.push_back(std::move(o));
  }
  return host;
}

// Both windows are resumed before the overlay is attached, although the overlay was created while
// "main" was built. The services come after the hosts.
TEST(WindowRegistry, StartBuildsDeclaredHostsWithPrimaryFlagThenAttachesOverlays) {
  Harness h;
  h.start({"main", "settings"}, std::nullopt, {"main"});
  EXPECT_TRUE(h["main"].primary);
  EXPECT_FALSE(h["settings"].primary);
  EXPECT_EQ(h["settings"].index, 1u);
  EXPECT_EQ(h.log, (Log{"main.resumed", "settings.resumed", "main-overlay.attach", "main-overlay.resumed", "links",
                        "gpu"}));
  ASSERT_EQ(h.windows->slot_count(), 3u);
  // Two windows take positions 0 and 1, so the overlay lands at 2.
  EXPECT_EQ(h.windows->host(2), h.hosts.at("main-overlay"));

  Harness p;
  // A preferred key moves the primary flag from the first window to the named one.
  p.start({"main", "settings"}, "settings");
  EXPECT_FALSE(p["main"].primary);
  EXPECT_TRUE(p["settings"].primary);
}

// Calls check_keys directly, without a registry. In the last case the quote inside the key is
// escaped in the message.
TEST(WindowRegistry, CheckKeysNamesTheFirstEmptyOrRepeatedKey) {
  Harness h;
  struct Case {
    std::vector<std::string> keys;
    std::optional<std::string> error;
  };
  const std::vector<Case> cases = {
      {{"main", "settings"}, std::nullopt},
      {{}, std::nullopt},
      {{"main", "main"}, "empty or duplicate window key: \"main\""},
      {{"main", "", "x"}, "empty or duplicate window key: \"\""},
      {{"a\"b", "a\"b"}, "empty or duplicate window key: \"a\\\"b\""},
  };
  for (const Case& c : cases) {
    Declarations d;
    for (const auto& k : c.keys) d.push_back(std::make_unique<Decl>(h, k));
    const auto r = check_keys(d);
    EXPECT_EQ(r ? std::nullopt : std::optional(r.error().message()), c.error);
  }
}

// The check fails inside the resumed call that start makes, so the program ends before a window is
// built.
TEST(WindowRegistryDeathTest, DuplicateOrEmptyKeysAtStartStopTheProgram) {
  EXPECT_DEATH(Harness().start({"main", "main"}), "window keys: empty or duplicate window key: \"main\"");
  EXPECT_DEATH(Harness().start({"main", "settings", ""}), "window keys: empty or duplicate window key: \"\"");
}

TEST(WindowRegistry, WakeEventsReachTheHostAtTheirIndexAndOthersAreDropped) {
  Harness h;
  h.start({"a", "b", "c"});
  // Drops the entries written while starting, such as "a.resumed".
  h.take();
  h.wake(1);
  h.wake(3);  // three slots: ignored
  EXPECT_EQ(h.take(), (Log{"b.wake2"}));

  h["b"].closed = true;
  // The wake goes to "a" first, and the pump after it empties slot 1, so the destroy entry comes
  // second.
  h.wake(0, WakeKind::plain);  // any pump drops the closed host
  EXPECT_EQ(h.take(), (Log{"a.wake0", "b.destroy"}));
  EXPECT_EQ(h.windows->host(1), nullptr);
  // Slot 1 is empty now and the event leaves no trace, while "c" is still reached at index 2.
  h.wake(1);  // its slot stays empty
  h.wake(2, WakeKind::inbox);
  EXPECT_EQ(h.take(), (Log{"c.wake1"}));
}

// The index a host is built with is its position in the list, also when
// overlays were appended before it and a host in the middle has closed.
TEST(WindowRegistry, WindowsOpenedWhileRunningAreAddressedByTheirPosition) {
  // The list starts as three hosts, so "settings" has to be built with 3. Counting windows alone
  // would give 2, which is the overlay's position.
  Harness h;
  h.start({"main", "pill"}, std::nullopt, {"main"});  // [main, pill, main-overlay]
  // The closed host keeps its slot after being dropped, so the new window is appended and does not
  // fill the gap.
  h["pill"].closed = true;
  declare_window(std::make_unique<Decl>(h, "settings"));
  h.wake(0, WakeKind::plain);
  EXPECT_EQ(h["settings"].index, 3u);
  // A window opened later is never primary, whatever its key.
  EXPECT_FALSE(h["settings"].primary);
  EXPECT_EQ(h.windows->host(3), h.hosts.at("settings"));
  h.take();
  // One wake for the new window and one for the overlay before it show that both still answer at
  // their own position.
  h.wake(3);
  h.wake(2);
  EXPECT_EQ(h.take(), (Log{"settings.wake2", "main-overlay.wake2"}));
}

// The pending declaration is taken out and dropped with a message. The list stays at one slot, and
// the host is still the first, as a second build would have replaced the recorded pointer.
TEST(WindowRegistry, ASecondWindowWithAnOpenKeyIsRefusedOnce) {
  Harness h;
  h.start({"main"});
  auto* first = h.hosts.at("main");
  declare_window(std::make_unique<Decl>(h, "main"));
  ::testing::internal::CaptureStderr();
  h.wake(0, WakeKind::plain);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "kelp: a window keyed \"main\" is already open\n");
  EXPECT_EQ(h.windows->slot_count(), 1u);
  EXPECT_EQ(h.hosts.at("main"), first);
}

TEST(WindowRegistry, ClosingTheLastBlockingHostEndsTheApplicationAtThatPump) {
  Harness h;
  h.start({"main"}, std::nullopt, {"main"});
  h.take();
  h.wake(0, WakeKind::plain);
  // "main" still blocks the exit, so an ordinary pump leaves the loop running.
  EXPECT_FALSE(h.loop.exit_called);
  h["main"].closed = true;
  // The event goes to the overlay at index 1, yet its pump drops "main" and then finds no host
  // that blocks. Dropping and asking for the exit happen in the same pump.
  h.wake(1, WakeKind::plain);
  EXPECT_TRUE(h.loop.exit_called);
  EXPECT_EQ(h.take(), (Log{"main.wake0", "main-overlay.wake0", "main.destroy", "main-overlay.close_requested"}));

  // The loop then exits: the host that was told already is not told again.
  h.windows->loop_exiting(h.loop);
  // There is no second "close_requested" entry, because the registry remembers having asked.
  EXPECT_EQ(h.take(), (Log{"main-overlay.release", "main-overlay.destroy", "clipboard"}));
  EXPECT_EQ(h.windows->slot_count(), 0u);
}

// Every host lets go of its swapchains before any host is told anything else:
// a window's teardown writes to the display's connection, which breaks it when
// the display went away, and a swapchain given back on a broken X connection
// leaves libxcb's registration behind.
TEST(WindowRegistry, LoopExitNobodyAskedForTellsEveryHost) {
  // No pump asked for this exit, so close_requested is sent from loop_exiting, between the release
  // pass and the destroy pass.
  Harness h;
  h.start({"a", "b"});
  h.take();
  h.windows->loop_exiting(h.loop);
  EXPECT_EQ(h.take(), (Log{"a.release", "b.release", "a.close_requested", "b.close_requested", "a.destroy", "b.destroy", "clipboard"}));
}

TEST(WindowRegistry, AboutToWaitPollsWaitsForTheEarliestWakeOrWaitsWithoutLimit) {
  // A fixed starting instant will do, since about_to_wait compares wakes with each other and not
  // with the clock.
  const Instant t0{};
  struct Case {
    const char* name;
    std::vector<std::optional<Instant>> wakes;
    bool poll;
    ControlFlow flow;
  };
  // The last case has one host with both a wake instant and a wish to poll, which shows that
  // polling wins.
  const std::vector<Case> cases = {
      {"nothing", {std::nullopt, std::nullopt}, false, {.kind = ControlFlow::Kind::wait}},
      {"earliest", {t0 + milliseconds(30), std::nullopt, t0 + milliseconds(10)}, false,
       {.kind = ControlFlow::Kind::wait_until, .until = t0 + milliseconds(10)}},
      {"a step asks to poll", {t0 + milliseconds(30)}, true, {.kind = ControlFlow::Kind::poll}},
  };
  for (const Case& c : cases) {
    Harness h;
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < c.wakes.size(); ++i) keys.push_back("w" + std::to_string(i));
    h.start(keys);
    for (std::size_t i = 0; i < c.wakes.size(); ++i) h[keys[i]].wake = c.wakes[i];
    // Only the last host polls, so the answers of all hosts have to be combined.
    h[keys.back()].polls = c.poll;
    h.take();
    h.windows->about_to_wait(h.loop);
    EXPECT_EQ(h.loop.flow, c.flow) << c.name;
    // Pending cursors are served before any host steps.
    EXPECT_EQ(h.log.front(), "cursors") << c.name;
  }
}

// Runs the whole activation path with prepared statuses and looks for the one host that was told
// to show itself.
TEST(WindowRegistry, ActivationShowsTheRightWindow) {
  struct Case {
    const char* name;
    std::vector<HostStatus> statuses;
    std::optional<std::string> shown;
  };
  const HostStatus hidden1{.last_hidden = 1, .eligible = true, .blocks_exit = true};
  const HostStatus hidden2{.last_hidden = 2, .eligible = true, .blocks_exit = true};
  const HostStatus minimized{.eligible = true, .minimized = true, .blocks_exit = true};
  const HostStatus showing{.eligible = true, .showing = true, .blocks_exit = true};
  const HostStatus fresh{.eligible = true, .blocks_exit = true};
  // Has the largest stamp, 9, but is not eligible, so it must lose to smaller ones.
  const HostStatus withheld{.last_hidden = 9, .eligible = false, .blocks_exit = true};
  // In the first case stamp 2 beats 1 and the ineligible 9. A minimized window without a stamp
  // beats stamp 2, and one showing window means nothing is shown.
  const std::vector<Case> cases = {
      {"hidden last", {hidden2, hidden1, withheld}, "w0"},
      {"equal stamps: the later", {hidden1, hidden1}, "w1"},
      {"minimized first", {hidden2, minimized}, "w1"},
      {"already showing", {hidden2, showing}, std::nullopt},
      {"first that blocks exit", {fresh, fresh}, "w0"},
  };
  for (const Case& c : cases) {
    Harness h;
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < c.statuses.size(); ++i) keys.push_back("w" + std::to_string(i));
    h.start(keys);
    for (std::size_t i = 0; i < keys.size(); ++i) h[keys[i]].status_value = c.statuses[i];
    h.take();
    h.wake(0, WakeKind::activate);
    std::optional<std::string> shown;
    for (const auto& line : h.log) {
      // ".show" is five characters long, so "w1.show" becomes "w1". The entry
      // "w0.activate(showing)" does not end that way and is passed over.
      if (line.ends_with(".show")) shown = line.substr(0, line.size() - 5);
    }
    EXPECT_EQ(shown, c.shown) << c.name;
    const bool told_showing = std::string(c.name) == "already showing";
    // Hosts learn whether a window is showing before one is chosen. "w0" is told so although the
    // window that shows is "w1".
    EXPECT_EQ(h.log.front(), told_showing ? "w0.activate(showing)" : "w0.activate") << c.name;
  }
}

// "b" takes the request after "a" has been asked, so both have an entry. "a" could have been
// restored with its stamp 1, but neither an inbox entry nor a show follows.
TEST(WindowRegistry, AnActivationHandlerThatTakesTheRequestEndsIt) {
  Harness h;
  h.start({"a", "b"});
  h["b"].takes_activation = true;
  h["a"].status_value = {.last_hidden = 1, .eligible = true};
  h.take();
  h.wake(0, WakeKind::activate);
  EXPECT_EQ(h.take(), (Log{"a.activate", "b.activate"}));
}

TEST(WindowRegistry, TimerWakesOnlyHostsWhoseInstantHasPassed) {
  Harness h;
  h.start({"due", "later", "idle"});
  // The timer path compares with the real monotonic clock, so the instants are set around now: 5
  // ms past is due, one hour ahead is not.
  const Instant now = std::chrono::steady_clock::now();
  h["due"].wake = now - milliseconds(5);
  h["later"].wake = now + std::chrono::hours(1);
  h.take();
  h.wake(0, WakeKind::timer);
  EXPECT_EQ(h.take(), (Log{"due.timer", "cursors"}));
  // The test host keeps its wake instant after being told, so an earliest instant still exists and
  // the loop waits for it.
  EXPECT_EQ(h.loop.flow->kind, ControlFlow::Kind::wait_until);

  // Without this the instant would still lie in the past and the host would be woken again.
  h["due"].wake.reset();
  h.wake(0, WakeKind::timer);  // before every wake instant: only the about-to-wait work
  EXPECT_EQ(h.take(), (Log{"cursors"}));
}

// "b" and "c" claim the same window, and only "b", the first in the list, may get the event.
TEST(WindowRegistry, WindowEventsGoToTheFirstOwnerWithTheInputInstant) {
  Harness h;
  h.start({"a", "b", "c"});
  h["b"].window = 7;
  h["c"].window = 7;
  h.take();
  const Instant before = std::chrono::steady_clock::now();
  h.windows->window_event(h.loop, 7, WindowEvent{.kind = WindowEventKind::button});
  EXPECT_EQ(h.take(), (Log{"b.window_event"}));
  ASSERT_TRUE(h["b"].seen_event_instant);
  // The stamp is taken when the event is routed, so it cannot lie before the instant read just
  // ahead of it.
  EXPECT_GE(*h["b"].seen_event_instant, before);
  // No stamp was current before the event, so none may be left afterwards.
  EXPECT_FALSE(runtime::input_stamp_slot().present());
  {
    // An input event routed while a stamp is current (a host handling
    // another input) leaves that stamp behind it.
    const runtime::InputStamp outer = runtime::stamp_of(before - milliseconds(50));
    const runtime::StampScope held(outer);
    h.windows->window_event(h.loop, 7, WindowEvent{.kind = WindowEventKind::keyboard_input});
    EXPECT_EQ(h.take(), (Log{"b.window_event"}));
    EXPECT_GE(*h["b"].seen_event_instant, before);
    // The scope around the host's call puts the older stamp back when it ends.
    EXPECT_EQ(runtime::input_stamp_slot(), outer);
  }

  // This kind is not an input, so no stamp is set and the host sees the empty slot.
  h.windows->window_event(h.loop, 7, WindowEvent{.kind = WindowEventKind::other});
  EXPECT_EQ(h["b"].seen_event_instant, std::nullopt);
  // No host owns window 9, so the single entry checked below comes from the event before it.
  h.windows->window_event(h.loop, 9, WindowEvent{});
  EXPECT_EQ(h.take(), (Log{"b.window_event"}));
}

// The counter belongs to the process and other code may have used it already, so the test compares
// two stamps in a row and does not expect 1.
TEST(WindowRegistry, HiddenStampsGrow) {
  const std::uint64_t first = next_hidden_stamp();
  EXPECT_GE(first, 1u);
  EXPECT_EQ(next_hidden_stamp(), first + 1);
}

// Loop wake-ups are not addressed to one host. Both are told, in list order, and the pump that
// follows adds no entry.
TEST(WindowRegistry, NewEventsReachEveryHost) {
  Harness h;
  h.start({"a", "b"});
  h.take();
  h.windows->new_events(h.loop, PollWake{});
  EXPECT_EQ(h.take(), (Log{"a.new_events", "b.new_events"}));
}

}  // namespace
}  // namespace kelp::windows
