// The matching of a changed text's clusters against the old ones: the common
// ends first, then a displacement-weighted common subsequence of the middles,
// so that a cluster that stays where it was is preferred over one that moves.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "kelp_kit/rolling_text/rolling_text.h"

namespace kelp_kit {
namespace {

// A larger changed middle rolls as a whole: the table is quadratic.
constexpr std::size_t kMaxMiddleCells = 2304;

using ClusterTexts = std::span<const std::string>;
using ClusterMatches = std::vector<std::optional<std::size_t>>;

bool all_ascii_digits(std::string_view s) {
  return !s.empty() && std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; });
}

struct ClusterEndMatch {
  std::size_t prefix = 0;
  std::size_t suffix = 0;
};

std::size_t common_suffix(ClusterTexts o, ClusterTexts n, std::size_t limit) {
  std::size_t s = 0;
  while (s < limit && o[o.size() - 1 - s] == n[n.size() - 1 - s]) ++s;
  return s;
}

// Text mode takes the prefix first; numeric mode the suffix first, and its
// prefix never takes a digit, which may stand for another place value.
ClusterEndMatch match_ends(ClusterTexts o, ClusterTexts n, bool numeric) {
  const std::size_t k = std::min(o.size(), n.size());
  ClusterEndMatch m;
  if (numeric) {
    m.suffix = common_suffix(o, n, k);
    while (m.prefix < k - m.suffix && !all_ascii_digits(n[m.prefix]) && o[m.prefix] == n[m.prefix]) ++m.prefix;
  } else {
    while (m.prefix < k && o[m.prefix] == n[m.prefix]) ++m.prefix;
    m.suffix = common_suffix(o, n, k - m.prefix);
  }
  return m;
}

struct ChangedMiddle {
  ClusterTexts old_part;
  ClusterTexts new_part;
  bool numeric;

  std::size_t displacement(std::size_t j, std::size_t o) const {
    const auto e = static_cast<std::int64_t>(old_part.size()), f = static_cast<std::int64_t>(new_part.size());
    const auto right = static_cast<std::size_t>(std::llabs((e - static_cast<std::int64_t>(j)) - (f - static_cast<std::int64_t>(o))));
    if (numeric) return right;
    const auto left = static_cast<std::size_t>(std::llabs(static_cast<std::int64_t>(j) - static_cast<std::int64_t>(o)));
    return std::min(right, left);
  }
  // 8 for a pair that does not move, down to 1 for one that moves 7 places or more.
  std::uint32_t weight(std::size_t j, std::size_t o) const {
    return static_cast<std::uint32_t>(8 - std::min<std::size_t>(displacement(j, o), 7));
  }
};

class ClusterMatchTable {
 public:
  explicit ClusterMatchTable(const ChangedMiddle& m)
      : width_(m.new_part.size() + 1), cells_((m.old_part.size() + 1) * width_, 0) {}
  std::uint32_t& at(std::size_t j, std::size_t o) { return cells_[j * width_ + o]; }

 private:
  std::size_t width_;
  std::vector<std::uint32_t> cells_;
};

ClusterMatchTable fill_table(const ChangedMiddle& m) {
  ClusterMatchTable t(m);
  for (std::size_t j = m.old_part.size(); j-- > 0;) {
    for (std::size_t o = m.new_part.size(); o-- > 0;) {
      std::uint32_t best = std::max(t.at(j + 1, o), t.at(j, o + 1));
      if (m.old_part[j] == m.new_part[o]) best = std::max(best, t.at(j + 1, o + 1) + m.weight(j, o));
      t.at(j, o) = best;
    }
  }
  return t;
}

std::vector<std::pair<std::size_t, std::size_t>> walk_table(const ChangedMiddle& m, ClusterMatchTable& t) {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  std::size_t j = 0, o = 0;
  while (j < m.old_part.size() && o < m.new_part.size()) {
    if (m.old_part[j] == m.new_part[o] && t.at(j, o) == t.at(j + 1, o + 1) + m.weight(j, o)) {
      pairs.emplace_back(j++, o++);
    } else if (t.at(j + 1, o) < t.at(j, o + 1)) {
      ++o;
    } else {
      ++j;
    }
  }
  return pairs;
}

// An isolated moved cluster rolls out and in instead of sliding alone.
bool kept_pair(const ChangedMiddle& m, const std::vector<std::pair<std::size_t, std::size_t>>& pairs, std::size_t i) {
  const auto [j, o] = pairs[i];
  if (m.displacement(j, o) == 0) return true;
  const bool before = i > 0 && pairs[i - 1] == std::pair{j - 1, o - 1};
  const bool after = i + 1 < pairs.size() && pairs[i + 1] == std::pair{j + 1, o + 1};
  return before || after;
}

void match_middle(const ChangedMiddle& m, std::size_t offset, ClusterMatches& out) {
  if (m.old_part.empty() || m.new_part.empty()) return;
  if (m.old_part.size() * m.new_part.size() > kMaxMiddleCells) return;
  ClusterMatchTable table = fill_table(m);
  const auto pairs = walk_table(m, table);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (kept_pair(m, pairs, i)) out[offset + pairs[i].second] = offset + pairs[i].first;
  }
}

}  // namespace

std::vector<std::optional<std::size_t>> RollingText::match_clusters(ClusterTexts old_clusters, ClusterTexts new_clusters,
                                                                    bool numeric) {
  const std::size_t n = old_clusters.size(), m = new_clusters.size();
  ClusterMatches out(m);
  const ClusterEndMatch ends = match_ends(old_clusters, new_clusters, numeric);
  for (std::size_t i = 0; i < ends.prefix; ++i) out[i] = i;
  for (std::size_t s = 0; s < ends.suffix; ++s) out[m - 1 - s] = n - 1 - s;
  const ChangedMiddle middle{.old_part = old_clusters.subspan(ends.prefix, n - ends.prefix - ends.suffix),
                      .new_part = new_clusters.subspan(ends.prefix, m - ends.prefix - ends.suffix),
                      .numeric = numeric};
  match_middle(middle, ends.prefix, out);
  return out;
}

}  // namespace kelp_kit
