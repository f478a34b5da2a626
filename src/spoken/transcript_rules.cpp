/*
 * Chains the text steps so that each reads the result of the one before: the rule tables whose
 * switches are on, then number conversion, then snippets if a source is given.
 */
#include "spoken/transcript_rules.h"

#include "numbers/convert.h"
#include "snippets/expand.h"
#include "spoken/apply_spoken_rules.h"
#include "spoken/rule_tables.h"

namespace talvo::spoken {

std::string apply_spoken_formatting(std::string_view text,
                                    const history::OutputSettings& settings) {
  std::string out(text);
  if (settings.spoken_formatting) out = apply_spoken_rules(out, line_breaks_and_quotes_rules());
  // "new line comma x" arrives here as "\ncomma x" and becomes "\n, x", since trimming stops at
  // the line feed.
  if (settings.spoken_symbols) out = apply_spoken_rules(out, symbol_rules());
  return numbers::convert_spoken_numbers(out, settings.numbers);
}

std::string apply_transcript_rules(std::string_view text, history::OutputSettings settings,
                                   SnippetSource snippets) {
  std::string out = apply_spoken_formatting(text, settings);
  if (!snippets) return out;
  return snippets::expand_snippets(out, *snippets);
}

}  // namespace talvo::spoken
