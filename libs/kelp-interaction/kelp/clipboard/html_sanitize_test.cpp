// Cleaning pasted HTML: what stays, what goes, and where malformed markup
// ends the pass.
#include "kelp/clipboard/html_sanitize.h"

#include <gtest/gtest.h>

namespace kelp::clipboard::html {
namespace {

// Each row runs the whole pass, so it pins parsing, filtering and writing together. Rows whose
// input uses single quotes expect double ones, since tags are written afresh rather than copied.
TEST(HtmlSanitize, KeepsSafeMarkupAndDropsWhatCouldRunOrLoad) {
  struct Case {
    const char* name;
    std::string in, want;
    // Rows that leave this out expect the pass to reach the end of the input.
    bool complete = true;
  };
  const std::vector<Case> cases = {
      {"a javascript link loses its href", "<a href=\"javascript:alert(1)\">t</a>", "<a>t</a>"},
      {"mixed case with a tab reference too", "<a href=\"JaVa&Tab;Script:x\">t</a>", "<a>t</a>"},
      {"an https link stays", "<a href='https://x.org/?a=1'>t</a>", "<a href=\"https://x.org/?a=1\">t</a>"},
      {"a PNG data image stays in src", "<img src=\"data:image/png;base64,AA\">", "<img src=\"data:image/png;base64,AA\">"},
      {"a data URL goes from href", "<a href=\"data:image/png;base64,AA\">t</a>", "<a>t</a>"},
      {"an SVG data image goes", "<img src=\"data:image/svg+xml,<svg>\">", "<img>"},
      {"a pill keeps data-pill, not onclick", "<span data-pill='v' onclick='x()'>A</span>",
       "<span data-pill=\"v\">A</span>"},
      {"a script goes with its content", "<p>a<script>x()</script>b</p>", "<p>ab</p>"},
      {"a title leaves its text", "<title>T</title>x", "Tx"},
      {"a plain style stays", "<b style=\"color: red\">x</b>", "<b style=\"color: red\">x</b>"},
      {"expression behind a comment goes", "<b style=\"e/**/xpression(1)\">x</b>", "<b>x</b>"},
      {"url() goes", "<b style=\"background:url(x)\">x</b>", "<b>x</b>"},
      {"a plain style element stays", "<style>p{color:red}</style>x", "<style>p{color:red}</style>x"},
      {"an unsafe style element goes", "<style>p{background:url(x)}</style>x", "x"},
      {"a lone less-than is escaped", "a < b", "a &lt; b"},
      {"a less-than at the end is escaped", "a<", "a&lt;"},
      {"a comment goes", "a<!-- x -->b", "ab"},
      {"CDATA goes", "a<![CDATA[x]]>b", "ab"},
      {"a quote in single quotes", "<b title='say \"hi\"'>x</b>", "<b title=\"say &quot;hi&quot;\">x</b>"},
      {"an unterminated comment ends the pass", "a<!-- x", "a", false},
      {"an unterminated tag ends the pass", "a<b c", "a", false},
      {"a self-closing svg without its end ends the pass", "a<svg/>b", "a", false},
  };
  // Both results matter: a row that stops early must keep exactly the text before the fault and
  // also report that it stopped.
  for (const Case& c : cases) {
    const Sanitized out = sanitize_checked(c.in);
    EXPECT_EQ(out.html, c.want) << c.name;
    EXPECT_EQ(out.complete, c.complete) << c.name;
  }
}

TEST(HtmlSanitize, ReferencesOutOfRangeDecodeToTheReplacementCharacter) {
  // In order: zero, a surrogate and a number past the Unicode range each give U+FFFD; an unknown
  // name stays as written, ampersand included; and "&lt" decodes without its semicolon.
  EXPECT_EQ(decode_entities("&#0;&#xD800;&#99999999999;&bogus;&lt"), "\uFFFD\uFFFD\uFFFD&bogus;<");
}

TEST(HtmlSanitize, InputIsCutAtFourMebibytesOnACharacterBoundary) {
  // The first two-byte character starts at the last byte within the limit, so the byte at the cut
  // is its second half. The cut moves back by one, and only the letters remain: the limit minus
  // one.
  std::string big(kMaxSanitizedBytes - 1, 'a');
  big += "\u00e9\u00e9";
  const std::string out = sanitize(big);
  EXPECT_EQ(out.size(), kMaxSanitizedBytes - 1);
}

}  // namespace
}  // namespace kelp::clipboard::html
