// Arbitrary bytes through every transcript rule and the snippet and dictionary
// checks: nothing may crash, and with every switch off nothing may change.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/dictionary_model/dictionary_rules.h"
#include "api/snippet_model/validate.h"
#include "spoken/transcript_rules.h"
#include "transcription/word_count.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  // The first line is a snippet phrase, the rest the transcript.
  const std::size_t cut = input.find('\n');
  const std::string_view phrase = input.substr(0, cut == std::string_view::npos ? 0 : cut);
  const std::string_view text = cut == std::string_view::npos ? input : input.substr(cut + 1);

  talvo::history::OutputSettings settings;
  settings.spoken_formatting = flags & 1;
  settings.spoken_symbols = flags & 2;
  settings.numbers = static_cast<talvo::history::NumbersMode>((flags >> 2) % 3);
  const std::vector<api::snippet_model::Snippet> snippets = {
      {"123e4567-e89b-12d3-a456-426614174000", std::string(phrase), "EXPANDED"}};
  const talvo::spoken::SnippetSource source =
      (flags & 16) ? talvo::spoken::SnippetSource(snippets) : std::nullopt;

  const std::string out = talvo::spoken::apply_transcript_rules(text, settings, source);
  if ((flags & 0x13) == 0 && settings.numbers == talvo::history::NumbersMode::auto_ &&
      out != text) {
    __builtin_trap();
  }
  (void)talvo::transcription::word_count(text);
  (void)api::snippet_model::validate_snippets(snippets);
  const std::vector<std::string> entries = {std::string(phrase), std::string(text)};
  (void)api::dictionary_model::validate_dictionary_word(entries);
  return 0;
}
