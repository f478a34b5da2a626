// The modes that talk to the Talvo service or the sign-in client.
#include <cstdio>
#include <iostream>

#include "auth/auth_client.h"
#include "auth/browser.h"
#include "auth/cancel_flag.h"
#include "main/modes/modes.h"
#include "recordings/recordings.h"
#include "talvo_audio/pcm/wav_file.h"
#include "transcription/api_client.h"
#include "transcription/transcription_requests.h"

namespace talvo::main::modes {
namespace {

// Runs the modes that work through a client configured from the environment: each builds one, asks
// it or its auth object for what it needs, and returns the first error to the caller. Lines for
// standard output are flushed as they are printed, so a prompt is visible before a long wait.
// Order matters in two modes: sign-in takes the storage lock before it mentions a browser, and
// sign-out removes the local session before it tells the server.
void print_line(const std::string& text) { std::cout << text << "\n" << std::flush; }

}  // namespace

ModeResult check(Args) {
  auto client = transcription::ApiClient::from_env();
  if (!client) return std::unexpected(client.error());
  auto status = (*client)->session_status();
  if (!status) return std::unexpected(status.error());
  print_line(*status);
  return {};
}

ModeResult stats(Args) {
  auto client = transcription::ApiClient::from_env();
  if (!client) return std::unexpected(client.error());
  auto usage = (*client)->account_stats(std::nullopt, {});
  if (!usage) return std::unexpected(usage.error());
  std::string out;
  usage->to_json(out);
  print_line(out);
  return {};
}

ModeResult sign_in(Args) {
  auto client = transcription::ApiClient::from_env();
  if (!client) return std::unexpected(client.error());
  // A running application holds the sign-in: say so before promising a browser.
  if (auto locked = (*client)->auth()->lock_session_storage(); !locked) return std::unexpected(locked.error());
  print_line("Continue in your browser to sign in. Waiting up to 5 minutes.");
  // Nothing here raises this flag, so the wait ends with whatever sign_in itself returns.
  const auth::CancelFlag cancel;
  auto account = (*client)->auth()->sign_in(cancel, auth::show_sign_in_url);
  if (!account) return std::unexpected(account.error());
  print_line("Signed in.");
  // Asks the service with the new session; if that fails the mode ends in an error although
  // "Signed in." is already printed.
  auto status = (*client)->session_status();
  if (!status) return std::unexpected(status.error());
  print_line(*status);
  return {};
}

ModeResult sign_out(Args) {
  auto client = transcription::ApiClient::from_env();
  if (!client) return std::unexpected(client.error());
  const auto& auth = (*client)->auth();
  auto removed = auth->forget_session();
  if (!removed) return std::unexpected(removed.error());
  // Runs whether or not a session was stored, so recordings left on a signed-out device go too. An
  // error in removing the session returns before this.
  recordings::clear_recordings();
  if (!*removed) {
    print_line("Already signed out on this device.");
    return {};
  }
  print_line("Signed out on this device.");
  // The local sign-out is already done, so a server that cannot confirm it gets a warning on
  // standard error and the mode still succeeds.
  if (auth->logout_on_server(std::move(**removed))) {
    print_line("The Talvo server ended the session.");
  } else {
    std::cerr << "The Talvo server could not confirm the sign-out; its session may remain valid until it expires.\n";
  }
  return {};
}

ModeResult account(Args) {
  auto client = transcription::ApiClient::from_env();
  if (!client) return std::unexpected(client.error());
  const auto& auth = (*client)->auth();
  auto stored = auth->stored_account();
  if (!stored) return std::unexpected(stored.error());
  // An empty account is a normal answer and not an error, so the mode succeeds when signed out.
  // Unlike check, it does not ask for the session's status.
  if (!*stored) {
    print_line("Signed out. Run talvo --sign-in.");
  } else {
    print_line("Signed in to " + auth->issuer() + " as " + auth::short_account_id(**stored) + ".");
  }
  return {};
}

ModeResult transcribe_file(Args args) {
  // Checked before the client is built, so the usage text appears even without a valid
  // configuration.
  if (args.empty()) return std::unexpected(base::Error("Usage: talvo --transcribe-file path.wav"));
  auto client = transcription::ApiClient::from_env();
  if (!client) return std::unexpected(client.error());
  auto wav = talvo_audio::pcm::read_wav_file(args[0]);
  if (!wav) return std::unexpected(wav.error());
  auto text = transcription::transcribe_wav_file(**client, *wav);
  if (!text) return std::unexpected(text.error());
  print_line(*text);
  return {};
}

}  // namespace talvo::main::modes
