/*
 * Keeps the playground's SVG drawings in a constant table and finds them by a linear search over
 * the keys. Strokes and filled shapes use currentColor, so one drawing serves every tint.
 */
#include "kelp/playground/icons.h"

#include <array>
#include <string>

#include "base/fatal.h"

namespace kelp::playground::icons {
namespace {

// The key only views its text, which holds here because the table is filled from string literals.
struct Entry {
  std::string_view key;
  text::IconSource drawing;
};

// The length is spelled out, so an eighth entry needs the 7 raised or it will not compile, while a
// length too large would add entries with an empty key. Each drawing's coordinates stay within the
// number that follows it: the grid's squares end at 11 of 12, the others within 16. Keys should be
// unique, as the search stops at the first match.
const std::array<Entry, 7> kIcons{{
    {"playground-motion",
     {R"(<circle cx="10" cy="8" r="3.25" stroke="currentColor" stroke-width="1.5" fill="none"/><path d="M1.75 5.5H4.5M1.25 8H4M1.75 10.5H4.5" stroke="currentColor" stroke-width="1.5" stroke-linecap="round"/>)",
      16}},
    {"playground-chevron-down",
     {R"(<path d="M5 6.75L8 9.75L11 6.75" stroke="currentColor" stroke-width="1.5" fill="none" stroke-linecap="round" stroke-linejoin="round"/>)",
      16}},
    {"playground-chevron-right",
     {R"(<path d="M6.75 5L9.75 8L6.75 11" stroke="currentColor" stroke-width="1.5" fill="none" stroke-linecap="round" stroke-linejoin="round"/>)",
      16}},
    {"playground-chevron-left",
     {R"(<path d="M9.5 4L5.5 8L9.5 12" stroke="currentColor" stroke-width="1.5" fill="none" stroke-linecap="round" stroke-linejoin="round"/>)",
      16}},
    {"playground-sun",
     {R"(<circle cx="8" cy="8" r="2.75" stroke="currentColor" stroke-width="1.5" fill="none"/><path d="M8 1.75V3M8 13V14.25M1.75 8H3M13 8H14.25M3.6 3.6L4.45 4.45M11.55 11.55L12.4 12.4M3.6 12.4L4.45 11.55M11.55 4.45L12.4 3.6" stroke="currentColor" stroke-width="1.5" stroke-linecap="round"/>)",
      16}},
    {"playground-moon",
     {R"(<path d="M13.25 9.5A5.5 5.5 0 0 1 6.5 2.75A5.5 5.5 0 1 0 13.25 9.5Z" stroke="currentColor" stroke-width="1.5" fill="none" stroke-linejoin="round"/>)",
      16}},
    {"playground-grid",
     {R"(<rect x="1" y="1" width="4" height="4" rx="1" fill="currentColor"/><rect x="7" y="1" width="4" height="4" rx="1" fill="currentColor"/><rect x="1" y="7" width="4" height="4" rx="1" fill="currentColor"/><rect x="7" y="7" width="4" height="4" rx="1" fill="currentColor"/>)",
      12}},
}};

}  // namespace

// The reference points into the table, so callers may keep it while the program runs.
const text::IconSource& icon(std::string_view key) {
  for (const Entry& e : kIcons) {
    if (e.key == key) return e.drawing;
  }
  // Control does not come back from here, so there is no fallback drawing for callers to handle.
  base::fatal("no playground icon " + std::string(key));
}

}  // namespace kelp::playground::icons
