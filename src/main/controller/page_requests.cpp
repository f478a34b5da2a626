/*
 * Applies the requests that the main window's pages make, on the controller. apply_page_request
 * picks the handler by the request's type; quick changes go straight to the local store, while
 * slow work such as listing microphones or calling the service runs on a worker thread. A worker
 * does not touch the controller: it sends a closure through the application handle, and that
 * closure stores the result. Answers gather in page_answers, marked with the id, ticket or
 * generation of the request so that the window can match them.
 */
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "audio/microphone_list.h"
#include "base/uuid.h"
#include "main/controller/controller.h"
#include "main/controller/window_hub.h"
#include "main/controller/window_facts.h"
#include "main/controller/workers.h"
#include "main_window/report_dialog.h"
#include "main_window/transcripts_feed.h"
#include "main_window/words_page.h"
#include "recordings/recordings.h"
#include "transcription/api_client.h"
#include "transcription/reports.h"
#include "updates/updates.h"

namespace talvo::main::controller {

namespace mw = main_window;

namespace {

// Whether a recording of `id` is still on disk after its deletion.
bool recording_left(std::string_view id) {
  // Without a directory or a valid file name there is nothing to look for, which counts as gone.
  // The error_code overload keeps a file system error from throwing.
  const auto dir = recordings::recordings_dir();
  const auto name = recordings::recording_file_name(id);
  if (!dir || !name) return false;
  std::error_code ec;
  return std::filesystem::exists(*dir / *name, ec);
}

// The directory itself is what is tested, so one that still exists after the clearing is reported
// as a problem even if it is empty.
bool recordings_left() {
  const auto dir = recordings::recordings_dir();
  std::error_code ec;
  return dir && std::filesystem::exists(*dir, ec);
}

void storage_problem(Controller& c, std::string text) {
  c.page_answers.add(c.page_answers.storage_problems, mw::PageAnswer{.error = std::move(text)});
}

void delete_transcript(Controller& c, const std::string& id) {
  history::LocalStore& store = *c.store;
  // Before the settings have loaded, or without a scope, the request is dropped without an answer,
  // and the recording stays too.
  if (store.loading() || !store.scope()) return;
  recordings::delete_recording(id);
  // The entry goes whatever became of its recording; a recording left on
  // disk is reported rather than kept silently.
  if (recording_left(id)) storage_problem(c, "The recording of this transcript could not be deleted.");
  // The scope is copied before the update, so the comparison inside does not depend on the store
  // while its settings change. Both id and scope must match: an entry of the same id under another
  // scope stays.
  const std::string scope = *store.scope();
  store.update_settings([&](history::Saved& saved) {
    std::erase_if(saved.entries, [&](const history::HistoryEntry& e) { return e.id == id && e.scope == scope; });
  });
}

void set_save_history(Controller& c, bool on) {
  history::LocalStore& store = *c.store;
  // Asking for the value already set does nothing, so a repeated off does not clear the recordings
  // a second time.
  if (store.loading() || store.save_history() == on) return;
  // Turning history off deletes the saved recordings, and the setting changes even if that fails.
  // Turning it on deletes nothing. The text entries are left alone in both cases.
  if (!on) {
    recordings::clear_recordings();
    if (recordings_left()) storage_problem(c, "Talvo could not delete the saved recordings.");
  }
  store.update_settings([on](history::Saved& saved) { saved.save_history = on; });
}

void key_capture(Controller& c, bool on) {
  // The listener's flag is set before the queue is drained, so events queued up to the switch are
  // thrown away. This happens when capture starts and when it ends. Controller::press checks
  // key_capture as well.
  c.hotkey_listener.capturing().store(on);
  c.key_capture = on;
  // Presses of the old shortcut made while capturing start nothing.
  while (c.hotkey_events.try_recv()) {
  }
}

void list_microphones(Controller& c, std::uint64_t generation) {
  // The worker captures the application handle and the generation by value and no reference to the
  // controller, which it reaches only inside the sent closure.
  c.workers.start([app = c.app, generation] {
    auto listed = audio::list_microphones();
    mw::MicList list;
    if (listed) {
      list.state = mw::MicList::State::Loaded;
      list.devices = std::move(*listed);
    } else {
      list.state = mw::MicList::State::Failed;
      list.error = listed.error().full();
    }
    app.send([generation, list = std::move(list)](const kelp::el::HandlerStates& states, kelp::runtime::Tx&) mutable {
      return on_controller(states, [&](Controller& c) {
        // With requests 4 and 5 under way, the stored generation is 5, so a late answer to 4 is
        // dropped and cannot replace the list that 5 brings.
        if (generation < c.page_answers.mic_generation) return;
        c.page_answers.mic_generation = generation;
        c.page_answers.microphones = std::move(list);
      });
    });
  });
  // The newest request's generation: its answer is the one the window waits for.
  c.page_answers.mic_generation = std::max(c.page_answers.mic_generation, generation);
  // The old list is emptied at once, so the window does not show earlier devices while the new
  // listing runs.
  c.page_answers.microphones = {};
}

void send_report(Controller& c, mw::request::SendReport r) {
  const std::optional<base::Uuid> uuid = base::parse_uuid(r.id);
  // Without a client or a valid id no worker starts, but an answer is still added, because the
  // page is waiting for one with this id and generation.
  if (!c.client || !uuid) {
    c.page_answers.add(c.page_answers.reports_sent,
                       mw::PageAnswer{.id = r.id, .generation = r.generation,
                                      .error = std::string(!c.client ? "Talvo is not connected yet. Try again in a moment."
                                                                     : "This dictation cannot be reported.")});
    return;
  }
  transcription::Report report{
      .request_id = *uuid,
      .heard = r.heard,
      .pasted = r.pasted,
      .meant = r.meant,
      .reason = r.reason,
      .rules = r.rules,
      .app_version = mw::kReportAppVersion,
      .audio = r.audio,
  };
  // The account is captured now, so the report goes out under the account that was current at the
  // request, even if another signs in before the worker runs.
  c.workers.start([app = c.app, client = c.client, account = c.account_id, report = std::move(report), id = r.id,
                   generation = r.generation] {
    const auto sent = client->send_report(account, report);
    std::optional<std::string> error;
    if (!sent) error = sent.error().message();
    app.send([id, generation, error](const kelp::el::HandlerStates& states, kelp::runtime::Tx&) {
      return on_controller(states, [&](Controller& c) {
        // The entry is marked as reported only once the service has accepted the report; after a
        // failure it keeps its state and the answer carries the error.
        if (!error) c.store->set_reported(id, true);
        c.page_answers.add(c.page_answers.reports_sent,
                           mw::PageAnswer{.id = id, .generation = generation, .error = error});
      });
    });
  });
}

void take_back_report(Controller& c, const std::string& id) {
  const std::optional<base::Uuid> uuid = base::parse_uuid(id);
  if (!c.client || !uuid) {
    // This answer carries no error, so the page sees the request as finished although nothing was
    // sent, and the entry's mark is not changed.
    c.page_answers.add(c.page_answers.reports_taken_back, mw::PageAnswer{.id = id});
    return;
  }
  // The mark is removed before the service answers, the reverse of send_report. If the call fails,
  // the closure below sets it again.
  c.store->set_reported(id, false);
  c.workers.start([app = c.app, client = c.client, account = c.account_id, uuid = *uuid, id] {
    const auto taken = client->take_back_report(account, uuid);
    std::optional<std::string> error;
    if (!taken) error = taken.error().message();
    app.send([id, error](const kelp::el::HandlerStates& states, kelp::runtime::Tx&) {
      return on_controller(states, [&](Controller& c) {
        if (error) c.store->set_reported(id, true);
        c.page_answers.add(c.page_answers.reports_taken_back, mw::PageAnswer{.id = id, .error = error});
      });
    });
  });
}

void sync_dictionary(Controller& c, mw::request::SyncDictionary r) {
  // The answer may be delivered from a worker or directly inside this call, so it goes through the
  // application handle in both cases.
  start_dictionary_request(*c.store, c.workers, std::move(r), [app = c.app](mw::DictionaryAnswer answer) {
    app.send([answer = std::move(answer)](const kelp::el::HandlerStates& states, kelp::runtime::Tx&) {
      return on_controller(states, [&](Controller& c) { c.page_answers.add(answer); });
    });
  });
}

}  // namespace

void start_dictionary_request(const history::LocalStore& store, base::OwnedThreads& threads, mw::request::SyncDictionary r,
                              std::function<void(mw::DictionaryAnswer)> deliver) {
  // Without an account service, deliver runs on the caller's thread before this function returns,
  // so the caller must be ready for that. Otherwise it runs when the sync has an answer.
  const std::optional<history::AccountService> link = store.account_service();
  const std::uint64_t generation = r.generation;
  if (!link) {
    deliver(mw::DictionaryAnswer{.generation = generation, .error = std::string(mw::kNoDictionaryService)});
    return;
  }
  start_dictionary_sync(threads, *link, std::move(r.words), r.expected_revision,
                        [generation, deliver = std::move(deliver)](mw::DictionaryAnswer answer) {
                          // The page's generation is written over whatever the sync left there, so
                          // the answer matches this request.
                          answer.generation = generation;
                          deliver(std::move(answer));
                        });
}

void flip_learn_corrections(history::LocalStore& store, bool shown) {
  // A press on a switch drawn before the last change refers to a stale view.
  if (store.loading() || store.learn_corrections() != shown) return;
  store.update_settings([shown](history::Saved& saved) { saved.learn_corrections = !shown; });
}

void start_snippet_change(history::LocalStore& store, mw::PageAnswers& answers, const mw::PageRequest& what) {
  // The result starts as an error because std::expected would otherwise hold the value 0, which
  // would read as a started change.
  std::expected<std::uint64_t, std::string> started = std::unexpected(std::string());
  std::uint64_t ticket = 0;
  if (const auto* save = std::get_if<mw::request::SaveSnippet>(&what)) {
    ticket = save->ticket;
    started = store.save_snippet(save->expected, save->phrase, save->text);
  } else if (const auto* del = std::get_if<mw::request::DeleteSnippet>(&what)) {
    ticket = del->ticket;
    started = store.delete_snippet(del->snippet);
  } else {
    // Other request types leave without an answer, as they have no ticket to reply to.
    return;
  }
  // The ticket goes back unchanged. Exactly one of change and error is set: the store's number for
  // a started change, or the reason it did not start.
  answers.add(mw::SnippetStart{.ticket = ticket,
                               .change = started ? std::optional(*started) : std::nullopt,
                               .error = started ? std::nullopt : std::optional(started.error())});
}

// R is one type in each instantiation, so at most one branch is compiled in with its body. That is
// why a branch may move out of r although more tests follow it.
void apply_page_request(Controller& c, mw::PageRequest what) {
  std::visit(
      [&](auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, mw::request::DeleteTranscript>) delete_transcript(c, r.id);
        if constexpr (std::is_same_v<R, mw::request::SetSounds>) {
          const sounds::Settings& now = c.store->sounds();
          // The settings are compared field by field so that an unchanged choice causes no update.
          // A field added to sounds::Settings has to be added here, or a change to it alone would
          // be ignored.
          const bool same = now.start_end == r.sounds.start_end && now.done == r.sounds.done && now.error == r.sounds.error;
          if (!c.store->loading() && !same) c.store->update_settings([&](history::Saved& s) { s.sounds = r.sounds; });
        }
        if constexpr (std::is_same_v<R, mw::request::SetSaveHistory>) set_save_history(c, r.on);
        if constexpr (std::is_same_v<R, mw::request::SetMicrophone>) c.store->set_microphone(r.device);
        if constexpr (std::is_same_v<R, mw::request::ListMicrophones>) list_microphones(c, r.generation);
        if constexpr (std::is_same_v<R, mw::request::KeyCapture>) key_capture(c, r.on);
        if constexpr (std::is_same_v<R, mw::request::SetShortcut>) {
          const auto saved = c.set_shortcut(r.shortcut);
          // The request's seq comes back as the generation, while the answer gets a new seq of its
          // own, so two answers with the same outcome can still be told apart.
          c.page_answers.shortcut = mw::PageAnswer{.seq = c.page_answers.next_seq++, .generation = r.seq,
                                                   .error = saved ? std::nullopt : std::optional(saved.error().message())};
        }
        if constexpr (std::is_same_v<R, mw::request::SendReport>) send_report(c, std::move(r));
        if constexpr (std::is_same_v<R, mw::request::TakeBackReport>) take_back_report(c, r.id);
        if constexpr (std::is_same_v<R, mw::request::SaveSnippet> || std::is_same_v<R, mw::request::DeleteSnippet>) {
          // The request is wrapped in the variant again because start_snippet_change takes either
          // kind and finds out itself which one it has.
          start_snippet_change(*c.store, c.page_answers, mw::PageRequest(r));
        }
        if constexpr (std::is_same_v<R, mw::request::SyncDictionary>) sync_dictionary(c, std::move(r));
        if constexpr (std::is_same_v<R, mw::request::FlipLearnCorrections>) flip_learn_corrections(*c.store, r.shown);
        if constexpr (std::is_same_v<R, mw::request::SetOutput>) c.store->set_output(r.output);
        if constexpr (std::is_same_v<R, mw::request::SetUpdateChannel>) {
          updates::set_update_channel(r.nightly);
        }
      },
      what);
}

}  // namespace talvo::main::controller
