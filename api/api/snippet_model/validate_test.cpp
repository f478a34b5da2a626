/*
 * Pins down which ids, snippets and lists are accepted and which sentence each refusal carries.
 * The id table calls the UUID parser directly, while the other tables run the validators and
 * flatten their results through one helper, so success and refusal compare as plain optional
 * strings. Several rows break more than one rule on purpose, which fixes the order of the checks
 * as well as the checks themselves.
 */
#include "api/snippet_model/validate.h"

#include <gtest/gtest.h>

#include "base/uuid.h"

#include <optional>
#include <string>
#include <vector>

namespace api::snippet_model {
namespace {

constexpr const char* kId = "123e4567-e89b-12d3-a456-426614174000";

// Success becomes nullopt and a refusal its message, so a wrong sentence fails a test just as a
// wrong verdict does.
std::optional<std::string> outcome(const std::expected<void, base::Error>& r) {
  if (r) return std::nullopt;
  return r.error().message();
}

TEST(SnippetId, StandardUuidForms) {
  // Several bad ids keep a valid length so that only their form can fail them: the "urn:uid:" row
  // has one extra digit to reach 45 characters, and the row ending in "x" has exactly 32.
  const std::pair<std::string, bool> cases[] = {
      {"123e4567-e89b-12d3-a456-426614174000", true},
      {"123E4567-E89B-12D3-A456-426614174000", true},
      {"123e4567e89b12d3a456426614174000", true},
      {"{123e4567-e89b-12d3-a456-426614174000}", true},
      {"urn:uuid:123e4567-e89b-12d3-a456-426614174000", true},
      {"URN:UUID:123e4567-e89b-12d3-a456-426614174000", true},
      {"", false},
      {"123e4567-e89b-12d3-a456-42661417400", false},
      {"123e4567-e89b-12d3-a456-42661417400g", false},
      {"123e4567e-89b-12d3-a456-426614174000", false},
      {"{123e4567-e89b-12d3-a456-426614174000", false},
      {"(123e4567-e89b-12d3-a456-426614174000)", false},
      {"urn:uid:123e4567-e89b-12d3-a456-4266141740000", false},
      {"123e4567e89b12d3a45642661417400x", false},
  };
  for (const auto& [id, valid] : cases) EXPECT_EQ(base::parse_uuid(id).has_value(), valid) << id;
}

TEST(ValidateSnippet, RulesInOrderWithTheirSentences) {
  const std::string bad_id = "The snippet ID is invalid.";
  const std::string bad_phrase = "Enter a phrase with at least one word and at most 512 bytes.";
  const std::string bad_text = "Enter text with at most 64 KB.";
  const std::string null_char = "The phrase and text cannot contain a null character.";
  struct Case {
    Snippet snippet;
    std::optional<std::string> want;
  };
  // Sizes are tested on both sides of each limit: 512 and 65536 bytes pass, 513 and 65537 fail.
  // The row with a blank phrase and a null in its text must report the phrase, since null
  // characters are looked for last. Strings with an embedded null pass their length, because a
  // bare literal would be cut at the null.
  const std::vector<Case> cases = {
      {{kId, "my email", "me@example.com"}, std::nullopt},
      {{kId, std::string(512, 'a'), std::string(65536, 'x')}, std::nullopt},
      {{kId, " \t", std::string(1, '\0')}, bad_phrase},
      {{"nope", "", ""}, bad_id},
      {{kId, std::string(513, 'a'), "t"}, bad_phrase},
      {{kId, "...", "t"}, bad_phrase},
      {{kId, "", "t"}, bad_phrase},
      {{kId, "hi", std::string(65537, 'x')}, bad_text},
      {{kId, "hi", ""}, bad_text},
      {{kId, "hi", " \n\u3000"}, bad_text},
      {{kId, "hi", std::string("a\0b", 3)}, null_char},
      {{kId, std::string("hi\0", 3), "t"}, null_char},
  };
  for (const Case& c : cases) {
    // The phrase is cut to 20 bytes so that a failure on a 512-byte row stays readable.
    EXPECT_EQ(outcome(validate_snippet(c.snippet)), c.want) << c.snippet.phrase.substr(0, 20);
  }
}

std::string id_for(std::size_t n) {
  // 36 characters and the terminating null; n is padded to twelve hex digits, so 1000 ends in
  // 0000000003e8 and different test numbers give different ids.
  char buf[37];
  std::snprintf(buf, sizeof buf, "00000000-0000-0000-0000-%012zx", n);
  return buf;
}

TEST(ValidateSnippets, ListRules) {
  const Snippet a{kId, "My Email", "A"};
  const Snippet other_id_same_phrase{id_for(1), "  my   email!", "B"};
  const Snippet same_id{kId, "other", "B"};
  const Snippet curly_apostrophe{id_for(2), "don\u2019t", "C"};
  const Snippet straight_apostrophe{id_for(3), "don't", "D"};
  const Snippet invalid{id_for(4), "...", "E"};
  struct Case {
    std::vector<Snippet> list;
    std::optional<std::string> want;
  };
  // The two apostrophe spellings must remain separate phrases, while case, spacing and the
  // exclamation mark do not separate "My Email" from "  my   email!". In the last row the invalid
  // second snippet is reported before the repeated id in third place.
  const std::vector<Case> cases = {
      {{}, std::nullopt},
      {{a, curly_apostrophe, straight_apostrophe}, std::nullopt},
      {{a, same_id}, "The snippet ID is already in use."},
      {{a, other_id_same_phrase}, "This phrase is already in use. Choose another phrase."},
      {{a, invalid, same_id}, "Enter a phrase with at least one word and at most 512 bytes."},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(validate_snippets(c.list)), c.want);

  std::vector<Snippet> many;
  for (std::size_t i = 0; i < max_snippets; ++i) {
    many.push_back({id_for(i), "phrase " + std::to_string(i), "t"});
  }
  EXPECT_EQ(outcome(validate_snippets(many)), std::nullopt);
  // The extra snippet is valid and repeats nothing, so only the count of 1,001 can cause the
  // refusal.
  many.push_back({id_for(max_snippets), "last", "t"});
  EXPECT_EQ(outcome(validate_snippets(many)), "An account can have at most 1,000 snippets.");
}

}  // namespace
}  // namespace api::snippet_model
