#pragma once
// What the windows know of the dictation controller and the local store: a
// snapshot (`ControllerFacts`, `StoreFacts`) taken where the controller
// runs, and the link through which the windows' handlers ask it for
// something. The windows' state, views and handlers read only these, so they
// do not depend on the thread the controller lives on nor on how the windows
// are started; tests hand them a stand-in link.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/account_stats.h"
#include "history/saved.h"
#include "history/snippet_sync_state.h"
#include "main_window/page_requests.h"
#include "main_window/setup_facts.h"

namespace talvo::main_window {

using MonoClock = std::chrono::steady_clock;
using Instant = MonoClock::time_point;

enum class Phase : std::uint8_t { Idle, Recording, Writing, Failed, NotPasted };
// The controller's sign-in state; `Starting` is "not known yet".
enum class Auth : std::uint8_t { Starting, Checking, SignedOut, SigningIn, SignedIn };
// The notice's kind.
enum class NoticeKind : std::uint8_t { Info = 0, Success = 1, Error = 2 };

struct NoticeFacts {
  std::string message;
  Instant created{};
  NoticeKind kind = NoticeKind::Info;
  bool operator==(const NoticeFacts&) const = default;
};

struct SuggestionFacts {
  std::string heard;
  std::string replacement;
  Instant created{};
  bool operator==(const SuggestionFacts&) const = default;
};

struct ControllerFacts {
  Phase phase = Phase::Idle;
  std::string failure;        // Failed: the message
  Instant failed_at{};        // Failed: when
  std::string not_pasted;     // NotPasted: the reason
  bool copied = false;        // NotPasted: the transcript went to the clipboard
  Auth auth = Auth::Starting;
  bool signing_out = false;
  bool client_ready = false;
  bool client_starting = false;
  std::optional<NoticeFacts> notice;
  std::optional<SuggestionFacts> suggestion;
  std::optional<std::string> update_ready;
  std::size_t pastes_queued = 0;
  bool job_kept = false;  // a failed recording kept for a retry
  bool stream_open = false;
  float level = 0;             // the open stream's live input level
  std::uint64_t polls = 0;     // Controller::poll runs so far
  std::uint64_t main_window_requests = 0;  // how many times the main window was asked to show
  PageAnswers answers;  // what the pages' requests came to
  bool update_nightly = false;     // the chosen update channel is Nightly
  bool installed_nightly = false;  // the running build is a nightly build
  std::optional<SetupFacts> setup;  // while the controller holds a setup session
  std::optional<std::string> account_id;  // the signed-in account
  SetupAnswers setup_answers;
  bool operator==(const ControllerFacts&) const = default;

  // Recording or Writing, an uncopied NotPasted, a kept job, queued pastes.
  bool busy() const;
};

// The local records the windows show, copied where the store lives whenever
// its change counter moves.
struct StoreFacts {
  std::uint64_t revision = ~std::uint64_t{0};
  history::Saved saved;  // the history, the snippet caches and the settings
  std::optional<std::string> scope;  // the current account scope
  std::uint8_t theme = 2;  // 0 light, 1 dark, 2 system
  bool loading = true;
  std::string setup_status = "pending";  // "pending", "later" or "complete"
  Progress progress;  // the stored setup progress
  bool update_channel_set = false;
  std::optional<history::AccountStats> stats;  // a signed-in account's statistics, once loaded
  history::BillingState billing = history::billing::Idle{};
  std::optional<std::string> notice;  // a storage problem the pages show
  // The snippets' exchanges with the account service.
  bool snippet_service = false;      // the account-service link is present
  // The account-service link's identity while there is one: a new link (another
  // client or account) gives another text.
  std::optional<std::string> service_identity;
  bool snippets_connected = false;   // the account connected its snippets
  bool snippets_fetched = false;     // fetched at least once
  std::optional<std::string> snippets_notice;
  std::vector<history::SnippetReport> snippet_reports;  // how the changes ended, by change number
};

// What a handler asks of the controller; it runs where the controller lives.
enum class Ask : std::uint8_t {
  BeginSignIn,
  CancelSignIn,
  SignOut,
  Restart,
  PillPress,        // the pill's body: stop, nothing while Writing, or start by click
  CancelDictation,
  AddSpelling,
  DismissSuggestion,
  PillAction,       // with the action code
  Quit,
  WindowFocused,    // with 1 or 0
  SetTheme,         // with the theme byte
  OpenBilling,      // with 0 for the subscription portal, 1 for the checkout
  CancelCheckout,   // stops waiting for a checkout; the service hears nothing
  // The setup session: the steps take the step's byte, progress its packed form.
  BeginSetup,
  SetSetupStep,
  EndSetup,
  StartMicCheck,
  StopMicCheck,
  ResetPractice,
  SetupShortcut,    // applies the saved shortcut again, then moves to TryIt storing the packed progress
  WriteProgress,
};

class ControllerLink {
 public:
  virtual ~ControllerLink() = default;
  virtual const ControllerFacts& controller() const = 0;
  virtual const StoreFacts& store() const = 0;
  virtual void ask(Ask what, std::uint8_t value = 0) = 0;
  // What a page asks beyond a plain `Ask`; the answer comes in `ControllerFacts::answers`.
  virtual void request(PageRequest what) = 0;
  // Places the text on the clipboard (the window's thread: the copy's
  // feedback shows at once); the error's text when that failed.
  virtual std::expected<void, std::string> copy_text(std::string_view text) = 0;
};

// A link that holds the facts it is given and records what is asked: the
// tests' and the scenes' link.
class HeldLink final : public ControllerLink {
 public:
  ControllerFacts facts;
  StoreFacts records;
  std::vector<std::pair<Ask, std::uint8_t>> asked;
  std::vector<PageRequest> requests;
  std::vector<std::string> copied;
  std::optional<std::string> copy_error;  // set: every copy fails with it
  const ControllerFacts& controller() const override { return facts; }
  const StoreFacts& store() const override { return records; }
  void ask(Ask what, std::uint8_t value) override { asked.emplace_back(what, value); }
  void request(PageRequest what) override { requests.push_back(std::move(what)); }
  std::expected<void, std::string> copy_text(std::string_view text) override {
    if (copy_error) return std::unexpected(*copy_error);
    copied.emplace_back(text);
    return {};
  }
};

}  // namespace talvo::main_window
