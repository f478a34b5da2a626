// The rail's plan card in the main window's runtime over the local store and
// the stand-in service: "Upgrade" opens the checkout in the browser, the card
// then waits for it with a "Cancel" link, and "Cancel" ends the wait without
// a word to the service. A cancel outside a waiting checkout changes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "history/local_store.h"
#include "kelp/commit/flat_node.h"
#include "kelp/runtime/runtime.h"
#include "main/app/app_windows.h"
#include "main/controller/window_facts.h"
#include "main/testing/commit_now.h"
#include "main_window/look.h"
#include "main_window/views.h"
#include "transcription/testing/stand_in_service.h"

namespace talvo::main::rail_checkout {
namespace {

using main_window::MainWindow;
using transcription::testing::stand_in_service;

const std::string kScope(64, 'r');

// Polls before it checks, so done sees what that poll brought in. The loop has no time limit of
// its own, so a condition must also accept the failing outcome if one is possible, as SetUp does
// with stats_error().
template <class Done>
void poll_until(history::LocalStore& store, Done done) {
  for (;;) {
    store.poll();
    if (done()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The controller's side of the link over the store: the rail's billing asks
// go where the controller sends them.
class BillingLink final : public main_window::ControllerLink {
 public:
  explicit BillingLink(history::LocalStore& store) : store_(store) {
    facts.auth = main_window::Auth::SignedIn;
    facts.client_ready = true;
    refresh();
  }
  // The window reads this snapshot and not the store itself: a change in the store stays unseen by
  // it until the next refresh. The last test relies on that to press a Cancel that is out of date.
  void refresh() { records_ = controller::store_facts(store_); }
  const main_window::ControllerFacts& controller() const override { return facts; }
  const main_window::StoreFacts& store() const override { return records_; }
  // Carries the ask out on the store at once and takes a new snapshot, so the next frame already
  // draws the result.
  void ask(main_window::Ask what, std::uint8_t value) override {
    controller::apply_billing_ask(store_, what, value);
    refresh();
  }
  void request(main_window::PageRequest) override {}
  std::expected<void, std::string> copy_text(std::string_view) override { return {}; }

  main_window::ControllerFacts facts;

 private:
  // Not owned: the store must exist whenever refresh() or ask() runs.
  history::LocalStore& store_;
  main_window::StoreFacts records_;
};

// Drives the window without a display. A press goes in as a runtime event, reaches the store
// through link_->ask(), and shows in rt_->nodes once a later frame has drawn the new snapshot.
class RailCheckout : public transcription::testing::ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so the failure has to be
    // checked here before its service is used.
    if (HasFatalFailure()) return;
    // Every statistics answer of the run is a week of a free plan with words left.
    std::string days;
    // Builds the days 2026-12-01 to 2026-12-07, with a comma before each but the first. The
    // backslashes stay in the text because the raw string is placed in a JSON body that is itself
    // a JSON string.
    for (int d = 1; d <= 7; ++d) {
      days += std::string(d > 1 ? "," : "") + R"({\"date\":\"2026-12-0)" + std::to_string(d) +
              R"(\",\"words\":0,\"dictations\":0,\"duration_ms\":0})";
    }
    // The limit of 2000 and the 1204 words used are what the tests expect on the card as "1,204 of
    // 2,000 words today"; change them together.
    const std::string answer = R"({"status": 200, "body": "{\"days\":[)" + days +
                               R"(],\"quota\":{\"plan\":\"free\",\"daily_word_limit\":2000,\"words_used\":1204},)"
                               R"(\"purchases\":true,\"gift\":false}"})";
    for (int i = 0; i < 20; ++i) stand_in_service().script("GET /v1/stats", answer);
    store_.emplace(history::LocalStore::start_at(auth::testing::fresh_folder("rail-checkout") / "history.json"));
    store_->set_scope(kScope);
    store_->settle();
    store_->set_account_service(api_, std::string(auth::testing::kSubject));
    // An error ends the wait too, so a failed answer is reported by the next assertion.
    poll_until(*store_, [&] { return (store_->account_stats() && store_->account_stats()->quota) || store_->stats_error(); });
    ASSERT_FALSE(store_->stats_error()) << *store_->stats_error();
    // Made only after the statistics have arrived, so its first snapshot is taken from a store
    // that has the quota.
    link_ = std::make_shared<BillingLink>(*store_);
    rt_ = main_window_runtime(MainWindow(link_), false, main_window::kMainWidth, main_window::kMainHeight, 1);
    frame();
  }
  // The runtime goes first because its window reads through the link, which refers to the store.
  // The store may be empty here if SetUp ended early.
  void TearDown() override {
    rt_.reset();
    if (store_) store_->flush();
    store_.reset();
  }
  // The clock is moved by hand, 0.05 seconds a frame, so animations take no real time: 20 frames
  // make one second.
  void frame() {
    link_->refresh();
    at_ += 0.05;
    rt_->frame(at_, at_);
  }
  // Gives the first node with that key, or null. The pointer leads into rt_->nodes, so look the
  // node up again after a frame.
  const kelp::commit::FlatNode* node(const std::string& key) const {
    for (const auto& n : rt_->nodes) {
      if (n.key == key) return &n;
    }
    return nullptr;
  }
  // The text must match in full, on the element itself or on a node whose key path begins with the
  // element's. The answer is false both when the text is missing and when the element is.
  bool shows(const std::string& key, const std::string& text) const {
    const kelp::commit::FlatNode* within = node(key);
    if (!within) return false;
    for (const auto& n : rt_->nodes) {
      if (n.text && n.text->text == text && n.key_path.starts_with(within->key_path)) return true;
    }
    return false;
  }
  // The assertion ends only this helper when the element is missing; the calling test goes on.
  void press(const std::string& key) {
    const kelp::commit::FlatNode* n = node(key);
    ASSERT_NE(n, nullptr) << "no element " << key;
    rt_->events.push(kelp::runtime::InputEvent(kelp::runtime::EventKind::press, n->key_path));
    frame();
  }
  std::size_t billing_requests() const {
    std::size_t n = 0;
    for (const auto& r : stand_in_service().received()) n += r.path.starts_with("/v1/billing/");
    return n;
  }
  void wait_for_checkout() {
    // The answer is scripted before the press, because the press sets off the request.
    stand_in_service().script("POST /v1/billing/checkout", R"({"status": 200, "body": "{\"url\":\"https://pay.invalid/c\"}"})");
    press("rail-billing");
    poll_until(*store_, [&] { return std::holds_alternative<history::billing::AwaitingPurchase>(store_->billing()); });
    settle();
  }
  // Frames for a second of the window's clock: what left the card has played its way out.
  void settle() {
    for (int i = 0; i < 20; ++i) frame();
    link_->refresh();
    testing::commit_now(*rt_);
  }

  // Declared before link_ and rt_, so it is destroyed after them.
  std::optional<history::LocalStore> store_;
  std::shared_ptr<BillingLink> link_;
  std::unique_ptr<kelp::runtime::Runtime> rt_;
  double at_ = 0;
};

TEST_F(RailCheckout, CancelEndsTheWaitForACheckoutWithoutAskingTheService) {
  ASSERT_TRUE(shows("plan-card", "1,204 of 2,000 words today"));
  ASSERT_TRUE(shows("rail-billing", "Upgrade"));
  EXPECT_EQ(node("rail-cancel-checkout"), nullptr) << "no checkout is awaited yet";

  wait_for_checkout();
  EXPECT_TRUE(shows("plan-card", "Finish checkout in your browser."));
  EXPECT_TRUE(shows("rail-billing", "Waiting for checkout\xe2\x80\xa6"));
  EXPECT_FALSE(shows("plan-card", "Unlimited is $5 a month.")) << "no price note while waiting";
  ASSERT_TRUE(shows("rail-cancel-checkout", "Cancel"));
  // The one billing request so far is the checkout's own POST. The same count after Cancel shows
  // that cancelling sent nothing.
  const std::size_t asked = billing_requests();
  EXPECT_EQ(asked, 1u);

  const std::uint64_t revision = store_->revision();
  press("rail-cancel-checkout");
  EXPECT_TRUE(std::holds_alternative<history::billing::Idle>(store_->billing()));
  EXPECT_GT(store_->revision(), revision) << "the window hears of the change";
  settle();
  EXPECT_EQ(node("rail-cancel-checkout"), nullptr);
  EXPECT_TRUE(shows("rail-billing", "Upgrade"));
  EXPECT_TRUE(shows("plan-card", "1,204 of 2,000 words today"));
  EXPECT_EQ(billing_requests(), asked) << "nothing reaches the service";
}

// The plan card's notice: its title above its note, 2 points apart, both
// wrapping; the note's lines are 16 points high.
TEST_F(RailCheckout, ThePlanCardsTitleSitsAboveItsNoteOnSixteenPointLines) {
  const kelp::commit::FlatNode* title = nullptr;
  const kelp::commit::FlatNode* note = nullptr;
  for (const auto& n : rt_->nodes) {
    if (!n.text) continue;
    if (n.text->text == "Free plan") title = &n;
    if (n.text->text == "1,204 of 2,000 words today") note = &n;
  }
  ASSERT_TRUE(title && note);
  EXPECT_EQ(note->parent, title->parent);
  EXPECT_FLOAT_EQ(note->rect.y0 - title->rect.y1, 2.0f);
  // Checked before the remainder, since a height of 0 would also leave none. Heights of 16 or 32
  // pass below; 20 would leave 4.
  EXPECT_GT(note->height(), 0.0f);
  EXPECT_FLOAT_EQ(std::fmod(note->height(), 16.0f), 0.0f) << note->height();
  EXPECT_EQ(title->text->wrap, 1);
  EXPECT_EQ(note->text->wrap, 1);
}

TEST_F(RailCheckout, ACancelOutsideAWaitingCheckoutChangesNothing) {
  struct Case {
    const char* name;
    const char* checkout_answer;  // none: the store stays Idle
    bool failed;
  };
  const Case cases[] = {
      {"idle", nullptr, false},
      {"failed", R"({"status": 404, "body": "{\"error\":{\"code\":\"no_subscription\"}}"})", true},
  };
  // The cases share one store and run in order: the idle one must come first, as the second leaves
  // the store Failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.checkout_answer) {
      stand_in_service().script("POST /v1/billing/checkout", c.checkout_answer);
      press("rail-billing");
      poll_until(*store_, [&] { return std::holds_alternative<history::billing::Failed>(store_->billing()); });
      frame();
    }
    const history::BillingState before = store_->billing();
    const std::uint64_t revision = store_->revision();
    // Goes straight to the store, so the check does not depend on a Cancel link being drawn in
    // these states.
    controller::apply_billing_ask(*store_, main_window::Ask::CancelCheckout, 0);
    EXPECT_EQ(store_->revision(), revision);
    EXPECT_EQ(std::holds_alternative<history::billing::Failed>(store_->billing()), c.failed);
    // index() compares only which state is held; the unchanged revision covers the rest.
    EXPECT_EQ(store_->billing().index(), before.index());
  }
  // A Cancel drawn for a checkout that ended before the press does nothing.
  wait_for_checkout();
  const kelp::commit::FlatNode* cancel = node("rail-cancel-checkout");
  ASSERT_NE(cancel, nullptr);
  // Copied, so the event does not depend on the node list staying as it is.
  const std::string path = cancel->key_path;
  store_->cancel_checkout();
  // Read after cancel_checkout(), whose own change must not count against the late press.
  const std::uint64_t revision = store_->revision();
  rt_->events.push(kelp::runtime::InputEvent(kelp::runtime::EventKind::press, path));
  // Steps the clock and draws by hand because frame() would refresh the link first, and the window
  // would then know that the checkout had ended.
  at_ += 0.05;
  rt_->frame(at_, at_);  // the link still holds the waiting checkout it drew
  EXPECT_EQ(store_->revision(), revision);
}

}  // namespace
}  // namespace talvo::main::rail_checkout
