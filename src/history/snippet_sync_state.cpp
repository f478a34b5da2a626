/*
 * Turns one change by the user into a full update for the service, and later checks the service's
 * answer for that change. prepare_snippets_update works on a copy of the cached list and leaves
 * the cache itself alone; confirm_snippet_change looks for the change in the list that came back.
 * Both return a sentence for the user when they refuse.
 */
#include "history/snippet_sync_state.h"

#include <algorithm>

#include "api/snippet_model/phrase.h"
#include "api/snippet_model/validate.h"

namespace talvo::history {

using api::snippet_model::Snippet;

std::expected<api::snippet_model::SnippetsUpdate, std::string> prepare_snippets_update(const SnippetChange& change,
                                                                                       const SnippetCache& cache) {
  std::vector<Snippet> list = cache.snippets;
  const auto* upsert = std::get_if<SnippetUpsert>(&change);
  const Snippet& target = upsert ? upsert->new_snippet : std::get<SnippetDelete>(change).snippet;
  // What the cache must still hold for the change to apply. It is none only for a new snippet.
  const std::optional<Snippet> expected =
      upsert ? upsert->previous : std::optional<Snippet>(std::get<SnippetDelete>(change).snippet);
  auto found = std::find_if(list.begin(), list.end(), [&](const Snippet& s) { return s.id == target.id; });
  if (found != list.end()) {
    // The cached snippet must equal the one the user saw. If they edited text "a" while the cache
    // now holds "b", the change is refused so that "b" isn't overwritten. A new snippet whose id
    // is already taken is refused too.
    if (!expected || !(*found == *expected)) return std::unexpected(snippet_changed_elsewhere);
    if (upsert) {
      *found = upsert->new_snippet;
    } else {
      list.erase(found);
    }
  } else {
    // An edit or delete of a snippet the cache no longer has is refused; only a new one may be
    // added.
    if (!upsert || upsert->previous) return std::unexpected(snippet_changed_elsewhere);
    list.push_back(upsert->new_snippet);
  }
  // Checks the resulting list as a whole, as one change can be at odds with the other snippets.
  if (auto valid = api::snippet_model::validate_snippets(list); !valid) return std::unexpected(valid.error().message());
  api::snippet_model::SnippetsUpdate update{cache.revision, std::move(list), std::nullopt};
  std::string text;
  update.to_json(text);
  // The limit applies to the JSON text, keys and escapes included; exactly 2097152 bytes still
  // pass.
  if (text.size() > max_snippets_update_bytes) return std::unexpected(snippets_too_large);
  return update;
}

std::expected<std::string, std::string> confirm_snippet_change(const SnippetChange& change,
                                                               const std::vector<Snippet>& snippets) {
  static constexpr const char* kNotConfirmed = "Talvo did not confirm this change. Try again.";
  if (const auto* removed = std::get_if<SnippetDelete>(&change)) {
    // The id alone decides: a snippet that remains with another text still counts as not deleted.
    const bool still_there =
        std::any_of(snippets.begin(), snippets.end(), [&](const Snippet& s) { return s.id == removed->snippet.id; });
    if (still_there) return std::unexpected(kNotConfirmed);
    return removed->snippet.id;
  }
  const Snippet& wanted = std::get<SnippetUpsert>(change).new_snippet;
  // Phrases are compared in normalized form, so a difference that normalizing removes doesn't
  // count; id and text must match exactly.
  const std::string words = api::snippet_model::normalize_phrase(wanted.phrase);
  const bool shown = std::any_of(snippets.begin(), snippets.end(), [&](const Snippet& s) {
    return s.id == wanted.id && s.text == wanted.text && api::snippet_model::normalize_phrase(s.phrase) == words;
  });
  if (!shown) return std::unexpected(kNotConfirmed);
  return wanted.id;
}

}  // namespace talvo::history
