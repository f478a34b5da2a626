#include "kelp/commit/apply/motion/word_reveal.h"

#include <algorithm>
#include <cmath>

#include "kelp/commit/flat_node.h"
#include "kelp/commit/motion/tracks.h"
#include "kelp/el/text_body.h"

namespace kelp::commit::apply::motion {
namespace {

constexpr double kSlowest = 0.02, kFastest = 0.0055;
constexpr double kQueueForFastest = 24;
constexpr float kReducedDuration = 0.15f;

// Whether byte `at` of `text` starts a character (or ends the text).
bool on_boundary(std::string_view text, std::uint64_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

}  // namespace

void reveal_words(WordSchedules& schedules, double& window_last, NodeId id, const WordInputs& in) {
  const double t0 = in.t0;
  const float d = in.reduced_motion ? kReducedDuration : in.duration;
  const std::uint64_t length = in.text.size();
  const auto [it, created] = schedules.try_emplace(id);
  WordSchedule& s = it->second;
  if (created) s.seen = in.entering ? 0 : length;
  s.duration = d;
  // What was scheduled no longer describes the text when it was cut or replaced (it is
  // shorter now, or the revealed length falls inside one of its characters): the text
  // shows whole at once, as it does when the node jumps.
  if (in.quiet || length < s.seen || !on_boundary(in.text, s.seen)) {
    s.seen = length;
    s.words.clear();
    return;
  }
  if (d > 0 && length > s.seen) {
    std::vector<std::size_t> starts;
    commit::motion::tracks::word_starts(in.text, s.seen, starts);
    const auto pending = std::ranges::count_if(s.words, [&](const auto& w) { return w.second > t0; });
    const double own = s.words.empty() ? t0 : std::max(t0, s.words.back().second);
    const double shared = !in.loop_clocks && window_last <= t0 + d ? std::max(t0, window_last) : t0;
    const double queued = static_cast<double>(starts.size()) + static_cast<double>(pending) +
                          std::floor((shared - t0) / kFastest);
    const double stagger =
        in.reduced_motion ? 0.0 : kSlowest - (kSlowest - kFastest) * std::min(queued / kQueueForFastest, 1.0);
    double start = shared > own ? shared + stagger : own;
    for (const std::size_t at : starts) {
      s.words.emplace_back(static_cast<std::uint32_t>(at), start);
      start += stagger;
    }
    if (!in.loop_clocks && !s.words.empty()) window_last = std::max(window_last, s.words.back().second);
  }
  s.seen = length;
}

bool words_idle(const WordSchedules& schedules, const FlatNode& node) {
  if (!node.text || node.text->word_duration < 0) return true;
  const auto it = schedules.find(node.id);
  return it != schedules.end() && it->second.words.empty() && it->second.seen == node.text->text.size();
}

}  // namespace kelp::commit::apply::motion
