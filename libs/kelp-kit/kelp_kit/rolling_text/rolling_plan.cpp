// The stateful half of the rolling text: the key's remembered clusters,
// restored from the commit's snapshot, matched against the new text, given
// ids, and stored back with the direction's last value.

#include <cmath>
#include <utility>

#include "kelp/commit/commit_scope.h"
#include "kelp/text/segment.h"
#include "kelp_kit/rolling_text/rolling_cache.h"
#include "kelp_kit/rolling_text/rolling_text.h"

namespace kelp_kit {
namespace {

// Every build of the key within one commit starts from the state the
// previous commit left: the first build's copy, kept in the commit's scope.
void restore_from_snapshot(std::string_view key, RollingEntry& entry) {
  const auto snapshot = kelp::commit::scoped_snapshot(key, entry.state);
  entry.state = *snapshot;
}

std::vector<std::string> old_texts(const RollingState& s) {
  std::vector<std::string> out;
  out.reserve(s.clusters.size());
  for (const RolledCluster& c : s.clusters) out.push_back(c.text);
  return out;
}

std::vector<ClusterPlan> assign_ids(RollingState& s, std::vector<std::string> texts,
                                    const std::vector<std::optional<std::size_t>>& matches) {
  // On the first sight of a key nothing rolls in.
  const bool had_history = !s.clusters.empty() || s.next_id > 0;
  std::vector<ClusterPlan> plan;
  plan.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (matches[i]) {
      plan.push_back({.text = std::move(texts[i]), .id = s.clusters[*matches[i]].id, .entering = false});
    } else {
      plan.push_back({.text = std::move(texts[i]), .id = ++s.next_id, .entering = had_history});
    }
  }
  s.clusters.clear();
  for (const ClusterPlan& p : plan) s.clusters.push_back({.text = p.text, .id = p.id});
  return plan;
}

// A fall of the shown value reverses the roll; a value that is not finite
// keeps the last finite one for the next comparison.
bool note_value(RollingState& s, std::optional<double> value) {
  if (!value) return false;
  const bool finite = std::isfinite(*value);
  const bool decreasing = s.last_value && finite && *s.last_value > *value;
  if (finite) s.last_value = *value;
  return decreasing;
}

}  // namespace

std::vector<std::string> grapheme_clusters(std::string_view text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  const kelp::text::Utf16Text u16(text);
  const std::vector<std::uint32_t> bounds = kelp::text::boundaries(u16, kelp::text::Boundary::grapheme);
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    if (bounds[i + 1] > bounds[i]) out.emplace_back(text.substr(bounds[i], bounds[i + 1] - bounds[i]));
  }
  return out;
}

RollPlan RollingText::plan(std::string_view key, std::string_view text, bool numeric, std::optional<double> value) {
  RollingCacheBorrow cache;
  RollingEntry& entry = cache->begin(key);
  restore_from_snapshot(key, entry);
  std::vector<std::string> texts = grapheme_clusters(text);
  const auto matches = match_clusters(old_texts(entry.state), texts, numeric);
  RollPlan out{.clusters = assign_ids(entry.state, std::move(texts), matches),
               .decreasing = note_value(entry.state, value)};
  cache->finish(key);
  return out;
}

}  // namespace kelp_kit
