#pragma once
// The bodies of the controller's worker threads. Each is given everything it
// needs, reports once through a channel or the application handle (or a line
// on standard error), and ends. Those that talk to the service or write files
// run on the controller's owned threads, which wait for them when the
// controller goes; the sign-in workers are detached (they wait on the user's
// browser or on the sign-in client, which has no way to stop them). A thread
// that cannot be started stops the program.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio_stream/recording_stream.h"
#include "auth/auth_client.h"
#include "auth/cancel_flag.h"
#include "base/channel.h"
#include "corrections/correction_watch.h"
#include "history/local_store.h"
#include "main/controller/app_handle.h"
#include "main/controller/types.h"
#include "base/owned_threads.h"
#include "recordings/recorded_audio.h"

namespace talvo::main::controller {

// Runs `body` on a detached thread; stops the program with "failed to spawn thread" when it can't.
void spawn_detached(std::function<void()> body);

struct StreamingWork {
  audio_stream::RecordingStream stream;
  base::Uuid request_id{};
  std::optional<std::string> account;
  history::OutputSettings output;
  SharedClient client;
  base::Sender<UploadResult> results;
  base::Receiver<RecordingFinished> finished;
};

// Streams the live recording, then waits for the sealed audio; no result when the dictation ended without it.
void start_streaming_worker(base::OwnedThreads& threads, StreamingWork work);
// Sends a kept recording again.
void start_upload_worker(base::OwnedThreads& threads, RecordingJob job, base::Sender<UploadResult> results,
                         SharedClient client);

// Builds the service client; its requests stop when `threads` stops.
void start_client_worker(base::OwnedThreads& threads, base::Sender<AccountEvent> events);
void start_stored_account_worker(base::Sender<AccountEvent> events, std::shared_ptr<auth::AuthClient> auth);
void start_sign_in_worker(base::Sender<AccountEvent> events, std::shared_ptr<auth::AuthClient> auth,
                          auth::CancelFlag cancel, std::uint64_t attempt);
void start_sign_out_worker(base::Sender<AccountEvent> events, std::shared_ptr<auth::AuthClient> auth);

// Drops the pairs whose corrected spelling the dictionary holds and posts the rest.
void start_suggestion_check(base::OwnedThreads& threads, std::vector<corrections::CorrectionSuggestion> pairs,
                            history::AccountService link, kelp::windows::AppHandle app);
// Adds a spelling to the dictionary and posts the notice of how that went.
void start_spelling_worker(base::OwnedThreads& threads, history::AccountService link, std::string spelling,
                           kelp::windows::AppHandle app);
// Reads the account's dictionary, or replaces it with `words` guarded by
// `revision`, and hands the service's answer to `answer` on the worker's thread.
void start_dictionary_sync(base::OwnedThreads& threads, history::AccountService link,
                           std::optional<std::vector<std::string>> words, std::int64_t revision,
                           std::function<void(main_window::DictionaryAnswer)> answer);
// Keeps the audio as the history entry's recording.
void start_recording_save(base::OwnedThreads& threads, recordings::RecordedAudio audio, std::string entry_id,
                          std::uint64_t generation);

}  // namespace talvo::main::controller
