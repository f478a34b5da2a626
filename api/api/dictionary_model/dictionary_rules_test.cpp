/*
 * Checks the list rules, the comparison of entries and the conflict errors. The validation cases
 * go through outcome(), which turns a result into an optional sentence, so a single comparison
 * covers both acceptance and the exact refusal.
 */
#include "api/dictionary_model/dictionary_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "api/dictionary_model/conflicts.h"

namespace api::dictionary_model {
namespace {

// These repeat the sentences in validate_dictionary_word word for word; a change of wording there
// has to be made here as well.
const std::string too_many = "Your dictionary can have at most 200 words or phrases.";
const std::string characters = "Words cannot contain line breaks, control characters, <, or >.";
const std::string length = "Enter a word or phrase with at most 128 bytes.";
const std::string duplicate = "This word or phrase is already in your dictionary.";

// An empty optional means the list was accepted.
std::optional<std::string> outcome(const std::vector<std::string>& list) {
  auto r = validate_dictionary_word(list);
  if (r) return std::nullopt;
  return r.error().message();
}

// Repeats a multi-byte piece, which the fill constructor of std::string cannot do; repeat("é", 64)
// is 128 bytes.
std::string repeat(std::string_view piece, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(ValidateDictionaryWord, Table) {
  struct Case {
    std::vector<std::string> list;
    std::optional<std::string> want;
  };
  // The pairs at 128 and 129 bytes mark both sides of the length limit. "straße" and "STRASSE" may
  // stand together because lower-casing leaves ß alone and does not turn it into ss. U+0085 is the
  // one white space character beyond ASCII here that is refused, as it is also a control
  // character; U+00A0 just collapses to a space.
  const std::vector<Case> cases = {
      {{"hello"}, std::nullopt},
      {{"hello", "Hello"}, duplicate},
      {{"hello", "  HELLO  "}, duplicate},
      {{"a  b", "a b"}, duplicate},
      {{"Élan", "élan"}, duplicate},
      {{"straße", "STRASSE"}, std::nullopt},
      {{std::string(128, 'x')}, std::nullopt},
      {{std::string(129, 'x')}, length},
      {{"  " + std::string(128, 'x') + "  "}, std::nullopt},
      {{repeat("é", 64)}, std::nullopt},
      {{repeat("é", 65)}, length},
      {{""}, length},
      {{"   "}, length},
      {{"..."}, length},
      {{"-"}, length},
      {{"12"}, std::nullopt},
      {{"a<b"}, characters},
      {{"a>b"}, characters},
      {{"a\tb"}, characters},
      {{"a\nb"}, characters},
      {{"a\rb"}, characters},
      {{"a\u0085b"}, characters},
      {{"a\177b"}, characters},
      {{"a\u00A0b"}, std::nullopt},
      {{"a\u00A1b"}, std::nullopt},
      // Earlier entries are judged first, whatever the kind of fault.
      {{"ok", "ok", "a<b"}, duplicate},
      {{"a<b", "ok", "ok"}, characters},
      {{"...", "a<b"}, length},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(c.list), c.want) << (c.list.empty() ? "" : c.list.front());
  }
}

TEST(ValidateDictionaryWord, AtMostTwoHundredEntries) {
  std::vector<std::string> list;
  // The words all differ, so the count alone can fail: word0 to word199 make 200 entries and pass,
  // and word200 is the 201st.
  for (int i = 0; i < 200; ++i) list.push_back("word" + std::to_string(i));
  EXPECT_EQ(outcome(list), std::nullopt);
  list.push_back("word200");
  EXPECT_EQ(outcome(list), too_many);
}

TEST(DictionaryComparison, CollapseAndContains) {
  const std::pair<std::string, std::string> collapsed[] = {
      {"  New \t York\n", "New York"}, {"a\u00A0\u00A0b", "a b"}, {"", ""}};
  for (const auto& [in, want] : collapsed) EXPECT_EQ(collapse_white_space(in), want) << in;

  // The stored entries are deliberately not in collapsed form: "New  York" has two spaces and
  // still matches " new york ", because both sides are normalised on lookup.
  const std::vector<std::string> list = {"New  York", "Élan", "don't"};
  const std::pair<std::string, bool> lookups[] = {
      {" new york ", true},  {"ÉLAN", true}, {"don't", true},
      {"don\u2019t", false},  // no apostrophe mapping here, unlike snippet keys
      {"newyork", false},    {"", false},
  };
  for (const auto& [word, want] : lookups) EXPECT_EQ(contains_normalized(list, word), want) << word;
}

TEST(SyncConflicts, RecognisedByTypeWithTheirTexts) {
  // Adding context must not hide the conflict type, since callers choose their reaction by it.
  const base::Error dictionary =
      base::Error::of(DictionaryConflict{}).context("saving the dictionary");
  const base::Error snippets = base::Error::of(SnippetConflict{});
  EXPECT_TRUE(dictionary.is<DictionaryConflict>());
  EXPECT_FALSE(dictionary.is<SnippetConflict>());
  EXPECT_TRUE(snippets.is<SnippetConflict>());
  EXPECT_FALSE(snippets.is<DictionaryConflict>());
  // Once context is added, the sentence for the user is the first cause; without context, as for
  // the snippets below, it is the message itself.
  EXPECT_EQ(dictionary.causes().front(),
            "Your dictionary changed on another device. Reload and review your change before you "
            "save again.");
  EXPECT_EQ(snippets.message(),
            "Snippets changed on another device. Talvo is loading the latest version. Review your "
            "change, then try again.");
  EXPECT_EQ(dictionary.find<DictionaryConflict>()->debug(), "DictionaryConflict");
  EXPECT_EQ(snippets.find<SnippetConflict>()->debug(), "SnippetConflict");
}

}  // namespace
}  // namespace api::dictionary_model
