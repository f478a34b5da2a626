#pragma once
// An in-process account service for the store's tests: it answers each
// request with the next scripted answer of its kind and records what it was
// asked. The store's workers call it on their own threads.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "history/records/account_api.h"
#include "history/local_store.h"

namespace talvo::history::testing {

class ScriptedService : public AccountApi {
 public:
  template <class T>
  using Answer = std::expected<T, base::Error>;

  void answer_stats(Answer<AccountUsage> a) { push(stats_, std::move(a)); }
  void answer_settings(Answer<json::Value> a) { push(settings_, std::move(a)); }
  void answer_snippets(Answer<api::snippet_model::SnippetSnapshot> a) { push(snippets_, std::move(a)); }

  struct StatsCall {
    std::optional<std::string> account;
    std::vector<WordCount> backfill;
  };
  std::vector<StatsCall> stats_calls() const { return locked(stats_calls_); }
  std::vector<std::optional<json::Value>> settings_calls() const { return locked(settings_calls_); }
  std::vector<std::optional<api::snippet_model::SnippetsUpdate>> snippets_calls() const {
    return locked(snippets_calls_);
  }

  Answer<AccountUsage> account_stats(std::optional<std::string> account, std::vector<WordCount> backfill) override {
    std::lock_guard lock(mutex_);
    stats_calls_.push_back({std::move(account), std::move(backfill)});
    return pop(stats_);
  }
  Answer<json::Value> sync_settings(std::optional<std::string>, std::optional<json::Value> push) override {
    std::lock_guard lock(mutex_);
    settings_calls_.push_back(std::move(push));
    return pop(settings_);
  }
  Answer<api::snippet_model::SnippetSnapshot> sync_snippets(
      std::optional<std::string>, std::optional<api::snippet_model::SnippetsUpdate> update) override {
    std::lock_guard lock(mutex_);
    snippets_calls_.push_back(std::move(update));
    return pop(snippets_);
  }
  Answer<std::string> billing_page(std::optional<std::string>, bool) override {
    return std::unexpected(base::Error("Billing pages are not scripted."));
  }

 private:
  template <class T>
  void push(std::deque<Answer<T>>& queue, Answer<T> a) {
    std::lock_guard lock(mutex_);
    queue.push_back(std::move(a));
  }
  template <class T>
  static Answer<T> pop(std::deque<Answer<T>>& queue) {
    if (queue.empty()) return std::unexpected(base::Error("The scripted service has no answer left."));
    Answer<T> a = std::move(queue.front());
    queue.pop_front();
    return a;
  }
  template <class T>
  T locked(const T& value) const {
    std::lock_guard lock(mutex_);
    return value;
  }

  mutable std::mutex mutex_;
  std::deque<Answer<AccountUsage>> stats_;
  std::deque<Answer<json::Value>> settings_;
  std::deque<Answer<api::snippet_model::SnippetSnapshot>> snippets_;
  std::vector<StatsCall> stats_calls_;
  std::vector<std::optional<json::Value>> settings_calls_;
  std::vector<std::optional<api::snippet_model::SnippetsUpdate>> snippets_calls_;
};

// Polls the store until `done` holds: again whenever a worker's event
// arrives, and every 20 ms for what the store's clock starts. No time limit:
// a slow worker on a loaded machine is waited for, and a hang is the test
// runner's to report. True once `done` holds.
template <class Done>
bool poll_until(LocalStore& store, Done done) {
  struct Arrivals {
    std::mutex mutex;
    std::condition_variable ready;
    bool arrived = false;
  };
  const auto arrivals = std::make_shared<Arrivals>();
  store.set_waker([arrivals] {
    {
      std::lock_guard lock(arrivals->mutex);
      arrivals->arrived = true;
    }
    arrivals->ready.notify_all();
  });
  for (;;) {
    store.poll();
    if (done()) break;
    std::unique_lock lock(arrivals->mutex);
    arrivals->ready.wait_for(lock, std::chrono::milliseconds(20), [&] { return arrivals->arrived; });
    arrivals->arrived = false;
  }
  store.set_waker({});
  return true;
}

}  // namespace talvo::history::testing
