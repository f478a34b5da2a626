#pragma once
// The one pass a transcript goes through before it is pasted: spoken line
// breaks and quotes, spoken symbols, numbers, then snippets, in that order.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "api/snippet_model/snippet.h"
#include "history/records/output_settings.h"

namespace talvo::spoken {

// The snippets of the account the transcript belongs to, or none to skip
// expansion altogether (an empty list expands nothing either).
using SnippetSource = std::optional<std::span<const api::snippet_model::Snippet>>;

// Line breaks and quotes, symbols and numbers, as the settings ask.
std::string apply_spoken_formatting(std::string_view text, const history::OutputSettings& settings);

// apply_spoken_formatting, then snippet expansion unless the source is none.
std::string apply_transcript_rules(std::string_view text, history::OutputSettings settings,
                                   SnippetSource snippets);

}  // namespace talvo::spoken
