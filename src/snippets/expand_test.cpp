#include "snippets/expand.h"

#include <gtest/gtest.h>

#include <vector>

namespace talvo::snippets {
namespace {

using api::snippet_model::Snippet;

std::vector<Snippet> list(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  std::vector<Snippet> out;
  for (const auto& [phrase, text] : pairs) out.push_back({"", phrase, text});
  return out;
}

TEST(ExpandSnippets, Table) {
  struct Case {
    std::string text;
    std::vector<Snippet> snippets;
    std::string result;
  };
  const Case cases[] = {
      {"my email", list({{"my email", "A"}, {"My Email", "B"}}), "A"},
      {"My Email.", list({{"my email", "A"}}), "A"},
      {"  my email!?  ", list({{"my email", "A"}}), "A"},
      {"\"my email\"", list({{"my email", "A"}}), "\"A\""},
      {"my email,", list({{"my email", "A"}}), "A,"},
      {"my email\u2026", list({{"my email", "A"}}), "A"},
      {"my email\u3002\uFF01\uFF1F", list({{"my email", "A"}}), "A"},
      {"my email .\n", list({{"my email", "A"}}), "A"},
      {"send to My Email, thanks", list({{"my email", "A"}}), "send to A, thanks"},
      {"send to my email please", list({{"my email", "A"}}), "send to A please"},
      {"sign off now", list({{"sign", "S"}, {"sign off", "SO"}}), "SO now"},
      {"sign off sign off", list({{"sign off", "SO"}}), "SO SO"},
      {"a b c", list({{"a b", "AB"}, {"b c", "BC"}}), "AB c"},
      {"call my email now", list({{"my email", ""}}), "call  now"},
      {"Don\u2019t stop", list({{"don't stop", "DS"}}), "DS"},
      {"my\nemail", list({{"my email", "A"}}), "A"},
      {"my \t email today", list({{"my email", "A"}}), "A today"},
      {"\u00C9COLE today", list({{"\u00E9cole", "E"}}), "E today"},
      {"my email", list({{"my email", "my email and more"}}), "my email and more"},
      {"abc", list({{"...", "X"}}), "abc"},
      {"abc", {}, "abc"},
      // Longer keys win among equal word counts; equal keys keep list order.
      {"go to a.b now", list({{"a", "1"}, {"go to", "GT"}, {"a.b", "AB"}}), "GT AB now"},
      {"x x", list({{"x", "first"}, {"X", "second"}}), "first first"},
      // Punctuation inside the span must match the key exactly.
      {"hello world", list({{"hello, world", "H"}}), "hello world"},
      {"hello, world", list({{"hello world", "H"}}), "hello, world"},
      {"hello, world", list({{"hello, world", "H"}}), "H"},
      // Only whole words match.
      {"my emails", list({{"my email", "A"}}), "my emails"},
      {"my-email", list({{"email", "A"}}), "my-A"},
      {"my email's", list({{"my email", "A"}}), "my email's"},
      {"", list({{"my email", "A"}}), ""},
      {"?!", list({{"my email", "A"}}), "?!"},
      {"12 34", list({{"34", "N"}}), "12 N"},
      {"\xFF my email \xC3", list({{"my email", "A"}}), "\xFF A \xC3"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand_snippets(c.text, c.snippets), c.result) << c.text;
}

}  // namespace
}  // namespace talvo::snippets
