/*
 * Compares settings as JSON objects, key by key, to decide what goes to the account service and
 * what its answer changes. A local change adds keys to the caller's unsynced list;
 * settings_push_body turns a filled list into a push and an empty one into a fetch, and sets
 * running. Each started exchange must end in merge_synced_settings, which clears running again, or
 * no further one can start. SettingsSync and the list are shared between the calls without a lock.
 */
#include "settings_sync/settings_sync.h"

#include <algorithm>

#include "base/fatal.h"

namespace talvo::settings_sync {
namespace {

// Returns a copy because the pointer leads into the local value, which is gone after the return.
json::Value::Object settings_object(const history::OutputSettings& output) {
  json::Value value = output.to_json();
  const json::Value::Object* object = value.as_object();
  if (object == nullptr) base::fatal("internal error: entered unreachable code: OutputSettings serializes to an object");
  return *object;
}

bool contains(const std::vector<std::string>& list, const std::string& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

}  // namespace

void changed_output_keys(std::vector<std::string>& unsynced, const history::OutputSettings& old_output,
                         const history::OutputSettings& new_output) {
  const json::Value::Object before = settings_object(old_output);
  const json::Value::Object after = settings_object(new_output);
  // A key missing from the new object counts as changed. Marks are not taken back here, so a
  // setting switched off and on again is still pushed.
  for (const auto& [key, value] : before) {
    auto found = after.find(key);
    if ((found == after.end() || !(found->second == value)) && !contains(unsynced, key)) unsynced.push_back(key);
  }
}

std::optional<Exchange> settings_push_body(SettingsSync& sync, Instant now, const history::OutputSettings& current,
                                           const std::vector<std::string>& unsynced) {
  // A time equal to due already starts an exchange.
  if (sync.running || (sync.due && now < *sync.due)) return std::nullopt;
  sync.running = true;
  if (unsynced.empty()) return Exchange{};
  json::Value::Object object = settings_object(current);
  // Keeps just the listed keys: with numbers as the one unsynced key the push is {"numbers":
  // "words"}.
  std::erase_if(object, [&](const auto& member) { return !contains(unsynced, member.first); });
  return Exchange{json::Value(std::move(object))};
}

history::OutputSettings merge_synced_settings(SettingsSync& sync, Instant now,
                                              const std::optional<json::Value>& pushed,
                                              const std::expected<json::Value, std::string>& outcome,
                                              const history::OutputSettings& current,
                                              std::vector<std::string>& unsynced) {
  sync.running = false;
  // Set before the failure return, so a failed exchange also waits 30 seconds before the next try,
  // with its keys still listed.
  sync.due = now + exchange_pause;
  if (!outcome) return current;

  history::OutputSettings result = current;
  if (pushed) {
    // Keys changed again while the push was out stay unsynced.
    const json::Value::Object now_values = settings_object(current);
    const json::Value::Object* sent = pushed->as_object();
    // A key is dropped only if the value sent is still the current one. If digits was sent and the
    // user has since chosen words, numbers stays; so does a key marked after the push left, as it
    // is not in the sent object.
    std::erase_if(unsynced, [&](const std::string& key) {
      if (sent == nullptr) return false;
      auto mine = now_values.find(key);
      auto theirs = sent->find(key);
      return mine != now_values.end() && theirs != sent->end() && mine->second == theirs->second;
    });
  } else if (unsynced.empty()) {
    // A fetch: adopt what the service holds key by key; a value that does not
    // read as a setting keeps the local one, a key the service lacks is pushed.
    const json::Value::Object* theirs = outcome->as_object();
    std::vector<std::string> missing;
    for (const auto& [key, ignored] : settings_object(current)) {
      // The empty iterator only gives both branches one type; the null test below comes first, so
      // it is never compared.
      auto found = theirs != nullptr ? theirs->find(key) : json::Value::Object::const_iterator{};
      if (theirs == nullptr || found == theirs->end()) {
        missing.push_back(key);
        continue;
      }
      // Built from result, not current, so values adopted in earlier rounds are kept and one
      // unreadable value costs only its own key.
      json::Value::Object candidate = settings_object(result);
      candidate[key] = found->second;
      if (auto read = history::OutputSettings::from_json(json::Value(std::move(candidate)))) result = *read;
    }
    unsynced = std::move(missing);
  }
  // Leftover keys skip the pause. This also covers a key changed during a fetch: neither branch
  // above ran, the answer is ignored and the local value is pushed next.
  if (!unsynced.empty()) sync.due = now;
  return result;
}

}  // namespace talvo::settings_sync
