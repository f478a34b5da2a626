// The setup flow's operations over a stand-in for the controller's side
// that answers the window's setup asks the way the controller does: a
// session per BeginSetup, a new session id per step change, the progress
// written into the store's records.
#include <gtest/gtest.h>

#include "main_window/main_window.h"

namespace talvo::main_window {
namespace {

// The tests play the controller by changing facts and records directly, and the window reads both
// through the two accessors when it syncs. Asks are answered inside ask() itself, so the answer is
// in place before the call that asked returns.
class SessionLink final : public ControllerLink {
 public:
  ControllerFacts facts;
  StoreFacts records;
  // Keeps the writes in order, so a test can tell that nothing was stored even where the records
  // look the same.
  std::vector<Progress> written;
  std::optional<std::string> refuse;          // BeginSetup fails with this text
  std::optional<std::string> shortcut_error;  // SetupShortcut fails with this text
  // Numbers the failure answers, so two failures with the same text still differ.
  std::uint64_t seq = 0;

  const ControllerFacts& controller() const override { return facts; }
  const StoreFacts& store() const override { return records; }
  void request(PageRequest) override {}
  std::expected<void, std::string> copy_text(std::string_view) override { return {}; }
  void ask(Ask what, std::uint8_t value) override {
    // The mask keeps the value within the four steps. BeginSetup and SetSetupStep use the result;
    // SetupShortcut and WriteProgress unpack the same byte as a whole Progress instead.
    const auto step = static_cast<SetupStep>(value & 3);
    switch (what) {
      case Ask::BeginSetup:
        // The refusal is tested first, so it applies even while a session exists. Without a
        // refusal, BeginSetup over a running session changes nothing and keeps its step and id.
        if (refuse) {
          facts.setup_answers.refused = SetupAnswer{++seq, *refuse};
        } else if (!facts.setup) {
          facts.setup = SetupFacts{.step = step};
          facts.setup->session_id[0] = 1;
        }
        break;
      case Ask::SetSetupStep: move_to(step); break;
      case Ask::EndSetup: facts.setup.reset(); break;
      case Ask::SetupShortcut:
        // A failure leaves both the step and the records alone, while success takes both from the
        // packed progress. The write also happens without a session, since the check for one is in
        // move_to.
        if (shortcut_error) {
          facts.setup_answers.shortcut_failed = SetupAnswer{++seq, *shortcut_error};
        } else {
          move_to(unpack_progress(value).step);
          write(unpack_progress(value));
        }
        break;
      case Ask::WriteProgress: write(unpack_progress(value)); break;
      default: break;
    }
  }

 private:
  // Asking for the current step does nothing, so the id and the practice survive. A real change
  // clears the practice and shortcut_used but leaves mic as it is. With the id byte starting at 1,
  // two moves give 3.
  void move_to(SetupStep step) {
    if (!facts.setup || facts.setup->step == step) return;
    facts.setup->step = step;
    facts.setup->practice = {};
    facts.setup->shortcut_used = false;
    ++facts.setup->session_id[0];
  }
  // The new revision marks the records as changed; a test that ends the loading by hand has to
  // raise it too.
  void write(const Progress& p) {
    written.push_back(p);
    records.progress = p;
    ++records.revision;
  }
};

// The scope and the account id match, so a test that wants another account has to change one of
// them.
std::shared_ptr<SessionLink> loaded(Progress progress, Auth auth = Auth::SignedIn) {
  auto link = std::make_shared<SessionLink>();
  link->records.revision = 1;
  link->records.loading = false;
  link->records.scope = "acct";
  link->records.progress = progress;
  link->facts.auth = auth;
  link->facts.account_id = "acct";
  return link;
}

constexpr Progress kPending{};
constexpr Progress kComplete{.status = SetupStatus::complete};

TEST(SetupFlow, APendingProgressOpensSetupOnceTheStoreHasLoadedAndAFinishedOneNever) {
  auto link = loaded(kPending, Auth::SignedOut);
  link->records.loading = true;
  MainWindow w(link);
  w.sync();
  EXPECT_FALSE(w.setup_open) << "nothing opens while the store loads";
  link->records.loading = false;
  link->records.revision = 2;
  // The second sync must leave setup open and at the same step.
  w.sync();
  w.sync();
  ASSERT_TRUE(w.setup_open);
  EXPECT_EQ(w.setup.step, SetupStep::account);
  EXPECT_TRUE(w.setup_checked);

  auto done = loaded(kComplete);
  MainWindow finished(done);
  finished.sync();
  finished.sync();
  EXPECT_FALSE(finished.setup_open);
  EXPECT_FALSE(done->facts.setup) << "no session was asked for";
}

TEST(SetupFlow, OpeningResumesTheStoredStepOnlyWhenSignedIn) {
  struct Case {
    Auth auth;
    SetupStatus status;
    SetupStep expected;
  };
  // The stored step is try_it in all three cases. Signed out, setup starts at account because the
  // later steps need the sign-in; with complete, a new run starts over although the user is signed
  // in.
  for (const Case c : {Case{Auth::SignedOut, SetupStatus::later, SetupStep::account},
                       Case{Auth::SignedIn, SetupStatus::later, SetupStep::try_it},
                       Case{Auth::SignedIn, SetupStatus::complete, SetupStep::account}}) {
    auto link = loaded(Progress{.status = c.status, .step = SetupStep::try_it}, c.auth);
    MainWindow w(link);
    w.open_setup();
    w.sync();
    ASSERT_TRUE(w.setup_open);
    EXPECT_EQ(w.setup.step, c.expected);
    ASSERT_TRUE(link->facts.setup);
    EXPECT_EQ(link->facts.setup->step, c.expected);
  }
}

TEST(SetupFlow, ContinueWalksTheStepsAndStoresTheProgressOfEach) {
  auto link = loaded(Progress{.status = SetupStatus::later});
  MainWindow w(link);
  w.open_setup();
  w.sync();
  ASSERT_TRUE(w.setup_open);
  // No sync runs between this call and the two checks, so Continue itself has to update both the
  // window's step and the stored progress.
  w.setup_continue();
  EXPECT_EQ(w.setup.step, SetupStep::microphone);
  EXPECT_EQ(link->records.progress.step, SetupStep::microphone);
  // A check that found sound counts as checked though nothing stored it yet.
  link->facts.setup->mic = MicCheckFacts{.state = MicState::SoundFound};
  w.sync();
  EXPECT_TRUE(w.setup_done_flags().microphone);
  // The sign-in counts as one and the sound found in the session as the other, so the result is 2
  // while microphone_checked is still false in the store.
  EXPECT_EQ(w.setup_done_flags().count(), 2);
  w.setup_continue();
  w.sync();
  EXPECT_EQ(w.setup.step, SetupStep::shortcut);
  EXPECT_TRUE(link->records.progress.microphone_checked);
  w.setup_continue();  // the controller applies the shortcut again and moves on
  w.sync();
  EXPECT_EQ(w.setup.step, SetupStep::try_it);
  EXPECT_TRUE(link->records.progress.shortcut_checked);
  EXPECT_EQ(link->records.progress.step, SetupStep::try_it);

  // The practice is set after the step change, because move_to would clear it.
  link->facts.setup->practice = PracticeFacts{.stage = PracticeStage::Listening, .by_shortcut = true};
  w.sync();
  w.setup_continue();
  EXPECT_TRUE(w.setup_open) << "Finish waits while the practice records";
  link->facts.setup->practice = PracticeFacts{.stage = PracticeStage::Done, .text = "Hello there."};
  w.sync();
  w.setup_continue();
  EXPECT_FALSE(w.setup_open);
  EXPECT_FALSE(link->facts.setup) << "the session ended";
  EXPECT_TRUE(w.setup_done);
  // The three flags stand for the microphone, the shortcut and the dictation. The last one comes
  // from the practice that reached Done.
  EXPECT_EQ(link->records.progress,
            (Progress{SetupStatus::complete, SetupStep::try_it, true, true, true}));
}

TEST(SetupFlow, ContinueAtAccountWaitsForTheSignInAndBackStoresThePreviousStep) {
  auto link = loaded(kPending, Auth::SignedOut);
  MainWindow w(link);
  w.sync();
  ASSERT_TRUE(w.setup_open);
  // The written list is still empty after both calls, so this also shows that opening setup by
  // itself stores nothing.
  w.setup_back();
  w.setup_continue();
  EXPECT_EQ(w.setup.step, SetupStep::account);
  EXPECT_TRUE(link->written.empty()) << "neither Back nor Continue at Account while signed out stores anything";
  link->facts.auth = Auth::SignedIn;
  w.sync();
  w.setup_continue();
  w.sync();
  EXPECT_EQ(w.setup.step, SetupStep::microphone);
  w.setup_back();
  w.sync();
  EXPECT_EQ(w.setup.step, SetupStep::account);
  EXPECT_EQ(link->records.progress.step, SetupStep::account);
}

TEST(SetupFlow, SigningOutOrAnotherAccountAtALaterStepReturnsToAccountWithoutStoring) {
  for (const bool other_account : {false, true}) {
    auto link = loaded(Progress{.status = SetupStatus::later, .step = SetupStep::shortcut});
    MainWindow w(link);
    w.open_setup();
    w.sync();
    ASSERT_EQ(w.setup.step, SetupStep::shortcut);
    // Taken after setup has opened, so the comparison covers just the writes caused by the account
    // change.
    const std::size_t writes = link->written.size();
    // records.scope stays "acct", so the store still describes the first account while the
    // controller reports another.
    if (other_account) link->facts.account_id = "another";
    else link->facts.auth = Auth::SignedOut;
    w.sync();
    w.sync();
    EXPECT_EQ(w.setup.step, SetupStep::account);
    EXPECT_EQ(link->facts.setup->step, SetupStep::account);
    EXPECT_EQ(link->written.size(), writes);
  }
}

TEST(SetupFlow, SetUpLaterStoresLaterAndKeepsComplete) {
  for (const SetupStatus before : {SetupStatus::pending, SetupStatus::complete}) {
    auto link = loaded(Progress{.status = before});
    MainWindow w(link);
    w.open_setup();
    w.sync();
    // Moves from account to microphone, so that the close has a step other than the first one to
    // keep.
    w.setup_continue();
    w.sync();
    // false closes without finishing: pending becomes later, complete is not lowered, and
    // setup_done stays false.
    w.close_setup(false);
    EXPECT_FALSE(w.setup_open);
    EXPECT_FALSE(w.setup_done);
    EXPECT_EQ(link->records.progress.status, before == SetupStatus::complete ? SetupStatus::complete : SetupStatus::later);
    EXPECT_EQ(link->records.progress.step, SetupStep::microphone);
  }
}

TEST(SetupFlow, ASessionThatVanishesClosesSetupAsLaterAndARefusalIsShownUntilItOpens) {
  auto link = loaded(Progress{.status = SetupStatus::later});
  MainWindow w(link);
  w.open_setup();
  w.sync();
  ASSERT_TRUE(w.setup_open);
  // The session goes away without an EndSetup from the window. sync_setup is called directly so
  // that its return value, which reports the change, can be checked.
  link->facts.setup.reset();
  EXPECT_TRUE(w.sync_setup());
  EXPECT_FALSE(w.setup_open);
  EXPECT_EQ(link->records.progress.status, SetupStatus::later);

  link->refuse = "Finish the current dictation before setup.";
  w.open_setup();
  w.sync();
  EXPECT_FALSE(w.setup_open);
  EXPECT_EQ(w.setup.error, "Finish the current dictation before setup.");
  // The link does not clear the old refusal from its answers, so the window has to drop the error
  // by itself once the new session opens.
  link->refuse.reset();
  w.open_setup();
  w.sync();
  EXPECT_TRUE(w.setup_open);
  EXPECT_FALSE(w.setup.error);
}

TEST(SetupFlow, AShortcutThatCannotBeAppliedKeepsTheStepAndSaysWhy) {
  auto link = loaded(Progress{.status = SetupStatus::later, .step = SetupStep::shortcut});
  link->shortcut_error = "The desktop refused the keys";
  MainWindow w(link);
  w.open_setup();
  w.sync();
  w.setup_continue();
  w.sync();
  EXPECT_EQ(w.setup.step, SetupStep::shortcut);
  // The window adds the period and the advice, so the reason is given without a final period.
  EXPECT_EQ(w.capture.shortcut_error, "The desktop refused the keys. Choose different keys.");
}

TEST(SetupFlow, ProgressSurvivesItsOneBytePacking) {
  // Three statuses, four steps and three flags fit in 2 + 2 + 3 = 7 bits. The last two cases have
  // opposite flags, so a flag that spills into its neighbour changes the result.
  for (const Progress p : {Progress{}, Progress{SetupStatus::complete, SetupStep::try_it, true, true, true},
                           Progress{SetupStatus::later, SetupStep::shortcut, false, true, false},
                           Progress{SetupStatus::pending, SetupStep::microphone, true, false, true}}) {
    EXPECT_EQ(unpack_progress(pack_progress(p)), p);
  }
}

}  // namespace
}  // namespace talvo::main_window
