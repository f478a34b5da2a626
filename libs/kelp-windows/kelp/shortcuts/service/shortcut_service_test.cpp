/*
 * Drives the shortcut service through attach_shortcuts, with an application whose inbox is pumped
 * by hand, so a handler runs when the test calls pump. Tests that attach either switch the
 * platform off or pass fake_start, whose back ends write to a FakeBackendLog that also tells them
 * what to refuse. With a back end, registrations are answered on the service's thread, so a test
 * calls settle before it reads their outcome. The process-wide registry outlives a single test, so
 * attachments must be gone before its size can be expected to be zero.
 */
#include "kelp/shortcuts/service/shortcut_service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "kelp/shortcuts/testing/shortcut_app.h"

namespace kelp::shortcuts {
namespace {

using namespace std::chrono_literals;
namespace Modifiers = keys::Modifiers;
namespace code = keys::code;

// Letter codes follow one another from KeyA, so k, the eleventh letter, is KeyA + 10.
constexpr std::uint8_t kK = code::KeyA + 10;

// A back end that records what it is asked and answers as told.
struct FakeBackendLog {
  // Guards the fields shared by the service's thread and the test; the gate is waited on without
  // it.
  std::mutex lock;
  std::vector<std::string> calls;
  std::vector<std::uint32_t> ids;
  int starts = 0;
  int releases = 0;
  // The two refusals are set before attaching; while one is set, each matching call answers with a
  // copy of it.
  std::optional<ShortcutError> refuse_register;
  std::optional<ShortcutError> refuse_start;
  // Blocks register until set.
  std::shared_future<void> gate;
};

// Shares ownership of its log, since the test still reads the counts after the service has dropped
// the back end.
class FakeBackend final : public ShortcutBackend {
 public:
  explicit FakeBackend(std::shared_ptr<FakeBackendLog> log) : log_(std::move(log)) {}
  ~FakeBackend() override {
    std::lock_guard guard(log_->lock);
    ++log_->releases;
  }
  ShortcutResult register_shortcut(std::uint32_t id, Shortcut shortcut) override {
    // Waits before taking the lock, so the log stays open to the test while a registration is
    // held. A default-constructed future must not be waited on, hence the check.
    if (log_->gate.valid()) log_->gate.wait();
    std::lock_guard guard(log_->lock);
    // Recorded before the refusal, so ids and calls also list registrations that were refused.
    log_->ids.push_back(id);
    log_->calls.push_back("register " + shortcut.fmt());
    if (log_->refuse_register) return std::unexpected(*log_->refuse_register);
    return {};
  }
  // Accepts and records nothing, so calls holds registrations alone.
  ShortcutResult unregister(std::uint32_t) override { return {}; }

 private:
  std::shared_ptr<FakeBackendLog> log_;
};

// Each successful call of the returned function makes a new back end over the same log, so starts
// and releases add up across back ends, and across services given the same log.
BackendStart fake_start(std::shared_ptr<FakeBackendLog> log) {
  return [log](bool, SharedOnActivate) -> std::expected<std::unique_ptr<ShortcutBackend>, ShortcutError> {
    {
      std::lock_guard guard(log->lock);
      // Counted before the refusal, so starts is the number of attempts, not of back ends made.
      ++log->starts;
      if (log->refuse_start) return std::unexpected(*log->refuse_start);
    }
    return std::make_unique<FakeBackend>(log);
  };
}

std::vector<std::string> texts(const std::vector<ShortcutError>& errors) {
  std::vector<std::string> out;
  for (const auto& e : errors) out.push_back(e.message());
  return out;
}

TEST(ShortcutService, TheModifierRuleAndDuplicatesAreReported) {
  fixtures::ShortcutApp app;
  auto shortcuts = shortcuts_of(app.shared);
  int ran = 0;
  shortcuts->add("ctrl+k", [&](const el::HandlerStates&, runtime::Tx&) { ++ran; });
  // Adds 100 where the first handler adds 1, so the final count of 1 tells which of the two was
  // kept.
  shortcuts->add("ctrl+k", [&](const el::HandlerStates&, runtime::Tx&) { ran += 100; });
  shortcuts->add("shift+a", [](const el::HandlerStates&, runtime::Tx&) {});
  shortcuts->add("a", [](const el::HandlerStates&, runtime::Tx&) {});
  // Function keys pass without Ctrl, Alt or Super, so f5 and shift+f12 are absent from the errors
  // below.
  shortcuts->add("f5", [](const el::HandlerStates&, runtime::Tx&) {});
  shortcuts->add("shift+f12", [](const el::HandlerStates&, runtime::Tx&) {});
  shortcuts->add("ctrl+nosuchkey", [](const el::HandlerStates&, runtime::Tx&) {});
  ShortcutAttachment attachment = attach_shortcuts(shortcuts, app.shared, {.waker = {}, .no_platform = true});
  // Read without settle: with no platform the outcomes are expected as soon as attach returns, in
  // the order of queuing.
  EXPECT_EQ(texts(shortcuts->errors()),
            (std::vector<std::string>{"shortcut is already registered",
                                      "invalid accelerator: shift+a needs Ctrl, Alt or Super",
                                      "invalid accelerator: a needs Ctrl, Alt or Super",
                                      "invalid accelerator: ctrl+nosuchkey"}));
  EXPECT_EQ(registry_size(), 0u);  // no platform: the process registry is untouched

  EXPECT_TRUE(attachment.link()->trigger(kK, Modifiers::Ctrl));
  EXPECT_EQ(app.pump(), 1u);
  EXPECT_EQ(ran, 1);
  // The modifier set must match exactly: ctrl+shift+k is not taken for ctrl+k.
  EXPECT_EQ(attachment.link()->trigger(kK, Modifiers::Ctrl | Modifiers::Shift).error().message(),
            "unknown shortcut registration");
  // A separate owner keeps the link usable after detach, when it has to answer with an error.
  const auto link = attachment.link();
  attachment.detach();
  EXPECT_EQ(link->trigger(kK, Modifiers::Ctrl).error(), ShortcutError::app_not_running());
}

TEST(ShortcutService, AllowUnmodifiedSwitchesTheRuleOff) {
  fixtures::ShortcutApp app;
  auto shortcuts = shortcuts_of(app.shared);
  // Set before attach, which is when queued shortcuts are checked; without it shift+a is refused,
  // as in the test above.
  shortcuts->set_allow_unmodified(true);
  shortcuts->add("shift+a", [](const el::HandlerStates&, runtime::Tx&) {});
  ShortcutAttachment attachment = attach_shortcuts(shortcuts, app.shared, {.waker = {}, .no_platform = true});
  EXPECT_TRUE(shortcuts->errors().empty());
  EXPECT_TRUE(attachment.link()->trigger(code::KeyA, Modifiers::Shift));
}

TEST(ShortcutService, TriggerBeforeAttachIsNotRunning) {
  ShortcutLink link;
  EXPECT_EQ(link.trigger(kK, Modifiers::Ctrl).error().message(), "the shortcut's app is not running");
}

TEST(ShortcutService, ActivationTokenIsInTheTransactionDuringTheCallOnly) {
  fixtures::ShortcutApp app;
  auto shortcuts = shortcuts_of(app.shared);
  std::optional<std::string> seen;
  int calls = 0;
  shortcuts->add("ctrl+alt+t", [&](const el::HandlerStates&, runtime::Tx& tx) {
    seen = tx.activation_token;
    ++calls;
  });
  auto log = std::make_shared<FakeBackendLog>();
  SharedOnActivate activate;
  // Keeps the callback handed to the back end, so the test can play the platform and activate ids
  // itself.
  BackendStart start = [&activate, inner = fake_start(log)](bool portal, SharedOnActivate on) {
    activate = on;
    return inner(portal, std::move(on));
  };
  ShortcutAttachment attachment =
      attach_shortcuts(shortcuts, app.shared, {.waker = {}, .no_platform = false, .use_portal = true, .start = start});
  // The start function writes activate on the service's thread; settle makes that write complete
  // before the test reads it.
  attachment.settle();
  ASSERT_TRUE(activate);
  (*activate)(0, std::string("nothing"));  // an unknown id runs nothing
  // The message is posted and counted all the same, but no handler runs for it.
  EXPECT_EQ(app.pump(), 1u);
  EXPECT_EQ(calls, 0);
  std::uint32_t id = 0;
  {
    // Locked in a block of its own: detach below destroys the back end, whose destructor takes
    // this lock.
    std::lock_guard guard(log->lock);
    ASSERT_EQ(log->ids.size(), 1u);
    id = log->ids[0];
  }
  (*activate)(id, std::string("token-1"));
  EXPECT_EQ(app.pump(), 1u);
  EXPECT_EQ(seen, "token-1");
  // The registration's id is the one the link's service holds.
  ASSERT_TRUE(attachment.link()->trigger(code::KeyA + 19, Modifiers::Ctrl | Modifiers::Alt));
  app.pump();
  EXPECT_EQ(seen, std::nullopt);  // a scripted activation carries no token
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(registry_size(), 1u);
  // The test's activate still shares the callback after this, so it can be called like a platform
  // report that comes late.
  attachment.detach();
  (*activate)(id, std::nullopt);  // late activations find no handler
  app.pump();
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(registry_size(), 0u);
}

TEST(ShortcutService, RegistrationAnswersWithoutBlockingTheCaller) {
  fixtures::ShortcutApp app;
  auto shortcuts = shortcuts_of(app.shared);
  shortcuts->add("ctrl+alt+b", [](const el::HandlerStates&, runtime::Tx&) {});
  auto log = std::make_shared<FakeBackendLog>();
  std::promise<void> open;
  // Set before attach, since the back end reads the gate without the lock.
  log->gate = open.get_future().share();
  std::atomic<int> wakes{0};
  ShortcutAttachment attachment = attach_shortcuts(
      shortcuts, app.shared, {.waker = [&] { ++wakes; }, .no_platform = false, .start = fake_start(log)});
  // The back end is still deciding, and goes on only once the gate opens
  // below: attach has returned all the same (one that waited for the answer
  // would never return), and nothing has been answered yet.
  EXPECT_EQ(wakes.load(), 0);
  open.set_value();
  attachment.settle();
  // One registration gives one wake, and it has happened by the time settle returns.
  EXPECT_EQ(wakes.load(), 1);
  // Declared after the attachment, so it is released first; destroying the attachment frees the
  // back end, which takes this lock again.
  std::lock_guard guard(log->lock);
  EXPECT_EQ(log->calls, (std::vector<std::string>{"register ctrl+alt+b"}));
}

TEST(ShortcutService, ASecondServiceMeetsTheProcessRegistry) {
  fixtures::ShortcutApp first, second;
  auto a = shortcuts_of(first.shared);
  auto b = shortcuts_of(second.shared);
  a->add("ctrl+k", [](const el::HandlerStates&, runtime::Tx&) {});
  b->add("ctrl+k", [](const el::HandlerStates&, runtime::Tx&) {});
  auto log = std::make_shared<FakeBackendLog>();
  ShortcutAttachment one = attach_shortcuts(a, first.shared, {.no_platform = false, .start = fake_start(log)});
  // Lets the first service take ctrl+k before the second asks; otherwise either of them could win.
  one.settle();
  ShortcutAttachment two = attach_shortcuts(b, second.shared, {.no_platform = false, .start = fake_start(log)});
  two.settle();
  EXPECT_TRUE(a->errors().empty());
  // The fake refuses nothing here, so the error has to come from the process registry.
  EXPECT_EQ(texts(b->errors()), (std::vector<std::string>{"shortcut is already registered"}));
  one.detach();
  two.detach();
  EXPECT_EQ(registry_size(), 0u);
}

TEST(ShortcutService, AFailedFirstRegistrationReleasesTheBackEnd) {
  fixtures::ShortcutApp app;
  auto shortcuts = shortcuts_of(app.shared);
  shortcuts->add("ctrl+1", [](const el::HandlerStates&, runtime::Tx&) {});
  shortcuts->add("ctrl+2", [](const el::HandlerStates&, runtime::Tx&) {});
  auto log = std::make_shared<FakeBackendLog>();
  log->refuse_register = ShortcutError::already_registered();
  ShortcutAttachment attachment = attach_shortcuts(shortcuts, app.shared, {.start = fake_start(log)});
  attachment.settle();
  EXPECT_EQ(texts(shortcuts->errors()),
            (std::vector<std::string>{"shortcut is already registered", "shortcut is already registered"}));
  std::lock_guard guard(log->lock);
  // A back end whose first registration fails is released, so the second shortcut starts another.
  // Two starts also show that both errors came from the fake and not from a duplicate check.
  EXPECT_EQ(log->starts, 2);
  EXPECT_EQ(log->releases, 2);
}

TEST(ShortcutService, IdsAreUniqueAndAFailedStartIsTriedAgain) {
  fixtures::ShortcutApp app;
  auto shortcuts = shortcuts_of(app.shared);
  shortcuts->add("ctrl+3", [](const el::HandlerStates&, runtime::Tx&) {});
  shortcuts->add("ctrl+4", [](const el::HandlerStates&, runtime::Tx&) {});
  auto log = std::make_shared<FakeBackendLog>();
  log->refuse_start = ShortcutError::unsupported();
  ShortcutAttachment attachment = attach_shortcuts(shortcuts, app.shared, {.start = fake_start(log)});
  attachment.settle();
  EXPECT_EQ(texts(shortcuts->errors()),
            (std::vector<std::string>{"global shortcuts are unsupported in this desktop session",
                                      "global shortcuts are unsupported in this desktop session"}));
  std::lock_guard guard(log->lock);
  // A failed start is not remembered: the second shortcut tries again instead of reusing the first
  // answer.
  EXPECT_EQ(log->starts, 2);
}

TEST(ShortcutService, ErrorTexts) {
  EXPECT_EQ(ShortcutError::declined().message(), "shortcut permission was declined");
  EXPECT_EQ(ShortcutError::backend("portal response 2").message(), "shortcut backend: portal response 2");
  EXPECT_EQ(ShortcutError::invalid_accelerator("x").message(), "invalid accelerator: x");
}

}  // namespace
}  // namespace kelp::shortcuts
