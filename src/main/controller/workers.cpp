/*
 * Moves what a job needs into a closure, runs it on another thread and reports by channel, posted
 * message or callback. The streaming and the upload worker both end in an UploadResult that
 * carries the job with its audio beside the answer, so a failed recording can be sent again. The
 * dictionary workers first get the service client out of the account link and handle a link
 * without one before any request. Failures of the service travel as values in the result; the
 * suggestion check alone drops them silently.
 */
#include "main/controller/workers.h"

#include <cstdio>
#include <system_error>
#include <thread>

#include "api/dictionary_model/conflicts.h"
#include "api/dictionary_model/dictionary_rules.h"
#include "base/detached_thread.h"
#include "base/fatal.h"
#include "latency/log.h"
#include "recordings/recordings.h"
#include "transcription/api_client.h"
#include "transcription/transcription_requests.h"

namespace talvo::main::controller {
namespace {

transcription::UploadAudio upload_audio_of(const recordings::RecordedAudio& audio) {
  using Kind = transcription::UploadAudio::Kind;
  // Whatever is neither Wav nor Ogg goes out as WavAsStream, which the upload worker does not
  // encode.
  const Kind kind = audio.kind == recordings::AudioKind::Wav   ? Kind::Wav
                    : audio.kind == recordings::AudioKind::Ogg ? Kind::Ogg
                                                                : Kind::WavAsStream;
  return transcription::UploadAudio{kind, audio.bytes};
}

// Null when the link holds no client or one of another type, so each caller checks before use.
std::shared_ptr<transcription::ApiClient> service_of(const history::AccountService& link) {
  return std::dynamic_pointer_cast<transcription::ApiClient>(link.client);
}

std::expected<void, base::Error> add_word(const transcription::ApiClient& client,
                                          const std::optional<std::string>& account, const std::string& spelling) {
  namespace dm = api::dictionary_model;
  // Each save sends the whole word list with the revision it was read at. Say revision 7 is read
  // and the save meets a conflict: attempt 1 reads the newer list, adds the word to that and saves
  // again; a second conflict is returned as the error.
  for (int attempt = 0;; ++attempt) {
    auto current = client.sync_dictionary(account, std::nullopt);
    if (!current) return std::unexpected(current.error());
    // A word already there counts as added, also when the other device's change was this very
    // word.
    if (dm::contains_normalized(current->words, spelling)) return {};
    dm::DictionaryUpdate update{current->revision, current->words};
    update.words.push_back(spelling);
    // The list is checked with the new word in it, before anything is sent.
    if (auto valid = dm::validate_dictionary_word(update.words); !valid) return valid;
    auto saved = client.sync_dictionary(account, std::move(update));
    if (saved) return {};
    // Another device changed the dictionary in between: read it again, once.
    if (!saved.error().is<dm::DictionaryConflict>() || attempt > 0) return std::unexpected(saved.error());
  }
}

}  // namespace

// Nobody joins this thread, so the body must own or share everything it touches.
void spawn_detached(std::function<void()> body) { base::spawn_detached(std::move(body)); }

void start_streaming_worker(base::OwnedThreads& threads, StreamingWork work) {
  // std::function needs a closure that can be copied; the shared pointer allows that whatever the
  // work's members are, and lets the body move the stream out of it.
  auto shared = std::make_shared<StreamingWork>(std::move(work));
  threads.start([w = std::move(shared)] {
    const Instant t0 = MonoClock::now();
    // Taken before the stream is moved into the upload, because the recorder's time marks are read
    // after it.
    const std::shared_ptr<audio::Recorder> recorder = w->stream.recorder();
    // The upload works on this copy, so the job built below still carries the account the work
    // began with.
    std::optional<std::string> account = w->account;
    std::optional<transcription::Model> model;
    TranscriptResult answer = transcription::upload_pcm_stream(*w->client, std::move(w->stream), w->request_id,
                                                               account, model, w->output);
    // Blocks until the recording is sealed, even when the upload has already failed: the job needs
    // the sealed audio either way.
    std::optional<RecordingFinished> finished = w->finished.recv();
    if (!finished) return;  // cancelled, or the recording was refused at the release

    // Reads whether there is an answer before the answer is moved into the result. The 0 stands
    // where a resent recording gives its retry number.
    latency::LatencyAttempt sample =
        latency::LatencyAttempt::make(base::format_uuid(w->request_id), 0, latency::UploadMode::streaming,
                                      answer.has_value(), finished->released_at, t0, model);
    sample = latency::LatencyLog::record_stream(std::move(sample), finished->sample_rate,
                                                recorder->speech_confirmed_at.get(), finished->backlog_bytes,
                                                recorder->drained_at.get());
    // Filled by position, so the order must follow RecordingJob's fields. Only the audio is moved
    // out of `finished`; the later lines still read its other values.
    RecordingJob job{recordings::RecordedAudio::of(recordings::AudioKind::Stream, std::move(finished->wav)),
                     w->account,
                     finished->released_at,
                     finished->backlog_bytes,
                     finished->recorded_at_ms,
                     finished->duration_ms,
                     finished->sample_rate,
                     finished->practice,
                     finished->practice_id,
                     std::nullopt,
                     w->request_id,
                     w->output,
                     0,
                     true};
    w->results.send(UploadResult{std::move(sample), std::move(job), std::move(answer)});
  });
}

void start_upload_worker(base::OwnedThreads& threads, RecordingJob job, base::Sender<UploadResult> results,
                         SharedClient client) {
  // Mutable, because the body replaces the job's audio and moves the captures into the result.
  threads.start([job = std::move(job), results = std::move(results), client = std::move(client)]() mutable {
    const Instant t0 = MonoClock::now();
    transcription::UploadAudio audio = upload_audio_of(job.audio);
    std::optional<transcription::Model> model;
    // Run on the spot, so a failed encoding becomes the answer and the latency sample and the
    // result still follow.
    TranscriptResult answer = [&]() -> TranscriptResult {
      if (audio.kind == transcription::UploadAudio::Kind::Wav) {
        if (auto encoded = transcription::encode_recording(audio); !encoded) return std::unexpected(encoded.error());
        // After encoding, the job keeps the Ogg bytes in place of the Wav, so sending the same job
        // once more skips this branch. When encoding fails the job keeps its Wav.
        job.audio = recordings::RecordedAudio{recordings::AudioKind::Ogg, audio.bytes};
      }
      std::optional<std::string> account = job.account;
      return transcription::upload_recording_file(*client, audio, job.request_id, account, model, job.output_flags);
    }();
    // Chosen by the kind of audio, not by the call used: a recording once streamed counts as
    // streaming here too, though it is sent as a file.
    const auto mode =
        job.audio.kind == recordings::AudioKind::Stream ? latency::UploadMode::streaming : latency::UploadMode::file;
    latency::LatencyAttempt sample = latency::LatencyAttempt::make(
        base::format_uuid(job.request_id), job.retry_number, mode, answer.has_value(), job.released_at, t0, model);
    // No live recorder exists on this path, so both of its time marks are left empty.
    sample = latency::LatencyLog::record_stream(std::move(sample), job.sample_rate, std::nullopt, job.backlog_bytes,
                                                std::nullopt);
    results.send(UploadResult{std::move(sample), std::move(job), std::move(answer)});
  });
}

void start_client_worker(base::OwnedThreads& threads, base::Sender<AccountEvent> events) {
  // Takes a share of the threads' cancel flag; handing it to the client is what ties the client's
  // requests to the owner's stop.
  threads.start([events = std::move(events), cancel = threads.cancel()] {
    auto client = transcription::ApiClient::from_env(cancel);
    // A failed build is sent as well, so the receiver gets one ClientReady in either case.
    account_event::ClientReady ready{client ? std::expected<SharedClient, base::Error>(std::move(*client))
                                            : std::unexpected(client.error())};
    events.send(std::move(ready));
  });
}

void start_stored_account_worker(base::Sender<AccountEvent> events, std::shared_ptr<auth::AuthClient> auth) {
  spawn_detached([events = std::move(events), auth = std::move(auth)] {
    events.send(account_event::StoredAccount{auth->stored_account()});
  });
}

void start_sign_in_worker(base::Sender<AccountEvent> events, std::shared_ptr<auth::AuthClient> auth,
                          auth::CancelFlag cancel, std::uint64_t attempt) {
  spawn_detached([events = std::move(events), auth = std::move(auth), cancel = std::move(cancel), attempt] {
    // The attempt number goes back unchanged with the outcome, so the receiver can match a late
    // answer to the sign-in it belongs to.
    events.send(account_event::SignInFinished{auth->sign_in(cancel, auth::present_in_browser), attempt});
  });
}

// Sends one or two events: the local result first, without waiting for the network, then the
// server's answer if there was a session to end.
void start_sign_out_worker(base::Sender<AccountEvent> events, std::shared_ptr<auth::AuthClient> auth) {
  spawn_detached([events = std::move(events), auth = std::move(auth)] {
    auto removed = auth->forget_session();
    if (!removed) {
      events.send(account_event::SignedOutLocally{std::unexpected(removed.error())});
      return;
    }
    events.send(account_event::SignedOutLocally{{}});
    // The removal worked but there was no session, so the server has nothing to be told.
    if (!*removed) return;
    events.send(account_event::ServerLogout{auth->logout_on_server(std::move(**removed))});
  });
}

void start_suggestion_check(base::OwnedThreads& threads, std::vector<corrections::CorrectionSuggestion> pairs,
                            history::AccountService link, kelp::windows::AppHandle app) {
  threads.start([pairs = std::move(pairs), link = std::move(link), app = std::move(app)]() mutable {
    const auto client = service_of(link);
    // Without a client or a readable dictionary nothing is posted at all; otherwise the message is
    // posted even if no pair is left.
    if (!client) return;
    auto dictionary = client->sync_dictionary(link.account, std::nullopt);
    if (!dictionary) return;
    std::erase_if(pairs, [&](const corrections::CorrectionSuggestion& p) {
      return api::dictionary_model::contains_normalized(dictionary->words, p.corrected);
    });
    // The account travels with the pairs, so the receiver can tell whose dictionary they were
    // checked against.
    post(app, app_message::Suggestions{link.account, std::move(pairs)});
  });
}

void start_spelling_worker(base::OwnedThreads& threads, history::AccountService link, std::string spelling,
                           kelp::windows::AppHandle app) {
  threads.start([link = std::move(link), spelling = std::move(spelling), app = std::move(app)] {
    const auto client = service_of(link);
    std::expected<void, base::Error> added =
        client ? add_word(*client, link.account, spelling)
               : std::unexpected(base::Error("Sign in to add spellings."));
    // The wording fits both ways add_word succeeds: the spelling was just saved, or it was there
    // before.
    Notice notice = added ? Notice::make("✓ " + spelling + " is in Spellings.", NoticeKind::Success)
                          : Notice::from_error(added.error(), NoticeKind::Error);
    post(app, app_message::ShowNotice{std::move(notice)});
  });
}

// `answer` is called once on every path. On success the revision and words are filled in; on
// failure the error text, with `conflict` telling a stale revision from other errors.
void start_dictionary_sync(base::OwnedThreads& threads, history::AccountService link,
                           std::optional<std::vector<std::string>> words, std::int64_t revision,
                           std::function<void(main_window::DictionaryAnswer)> answer) {
  threads.start([link = std::move(link), words = std::move(words), revision, answer = std::move(answer)]() mutable {
    namespace dm = api::dictionary_model;
    main_window::DictionaryAnswer a;
    const auto client = service_of(link);
    if (!client) {
      a.error = "Dictionary needs the Talvo account service.";
      answer(std::move(a));
      return;
    }
    std::optional<dm::DictionaryUpdate> update;
    // Without `words` this is a plain read and `revision` goes unused. An empty list is not the
    // same: it still makes an update, with no words in it.
    if (words) update = dm::DictionaryUpdate{revision, std::move(*words)};
    auto synced = client->sync_dictionary(link.account, std::move(update));
    if (synced) {
      a.revision = synced->revision;
      a.words = std::move(synced->words);
    } else {
      a.error = synced.error().message();
      a.conflict = synced.error().is<dm::DictionaryConflict>();
    }
    answer(std::move(a));
  });
}

void start_recording_save(base::OwnedThreads& threads, recordings::RecordedAudio audio, std::string entry_id,
                          std::uint64_t generation) {
  threads.start([audio = std::move(audio), id = std::move(entry_id), generation] {
    // A failure ends as a line on standard error; no channel or window hears of it.
    if (auto saved = recordings::save_recording(audio, id, generation); !saved) {
      std::fprintf(stderr, "Could not keep the recording: %s\n", saved.error().full().c_str());
    }
  });
}

}  // namespace talvo::main::controller
