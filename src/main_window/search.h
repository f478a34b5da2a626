#pragma once
// Search matching: plain case-insensitive substring search of
// every typed word, shared by the search palette and the Transcripts page.
// No ranking, no folding beyond lower case.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/palette_rows.h"

namespace talvo::main_window {

using Date = std::chrono::year_month_day;
// A match range: byte offsets [begin, end) on character boundaries.
using MatchRange = history::MatchRange;

struct SearchQuery {
  std::vector<std::string> words;  // lower-cased, never empty strings
  std::optional<Date> since;       // earliest local date a dated record may have
};

// Steps 1 to 3 of building a query: trimmed, split at runs of Unicode white
// space, each piece lower-cased with the full string mapping. No `since`.
SearchQuery make_query(std::string_view typed);

// The range of `word` starting exactly at `position` of `text`, if any;
// a match moves `resume` to its end. Only the text is lower-cased.
std::optional<MatchRange> match_at(std::string_view word, std::string_view text, std::size_t position,
                                   std::size_t& resume);

// Whether `text`, a record of local date `date`, matches the query.
bool find_match_ranges(const SearchQuery& query, std::string_view text, Date date);

// Every occurrence of every word, sorted by start and merged; ignores `since`.
std::vector<MatchRange> collect_sorted_matches(const SearchQuery& query, std::string_view text);

// The palette's matcher over the local records' row builders: the verdict of
// `find_match_ranges` (records without a date pass `today`), the ranges of
// `collect_sorted_matches`.
class QueryMatcher final : public history::PaletteMatcher {
 public:
  QueryMatcher(const SearchQuery& query, Date today) : query_(query), today_(today) {}
  std::optional<std::vector<MatchRange>> match(std::string_view text, const std::optional<Date>& day) const override;

 private:
  const SearchQuery& query_;
  Date today_;
};

}  // namespace talvo::main_window
