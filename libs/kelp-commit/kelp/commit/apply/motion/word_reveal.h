#pragma once
// Per-word reveal of appended text: when a text grows, each new word gets a
// start time, one after another with a stagger that shortens as the queue of
// words of the whole window grows, so that several texts growing at once form
// one queue. The paint fades each word in from its start.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kelp/commit/flat_list.h"

namespace kelp::commit::apply::motion {

struct WordSchedule {
  std::vector<std::pair<std::uint32_t, double>> words;  // byte offset of each word, its start time
  std::uint64_t seen = 0;  // the text length up to which words are scheduled
  float duration = 0;      // fade of one word, seconds
};
using WordSchedules = std::unordered_map<NodeId, WordSchedule>;

struct WordInputs {
  std::string_view text;
  float duration = 0;     // the text's per-word fade, 0 or more
  bool entering = false;  // the node is new to the scene and enters with motion
  bool quiet = false;     // the commit or the node's visibility asks for no motion
  bool reduced_motion = false;
  bool loop_clocks = false;  // the node runs on its loop clock this commit
  double t0 = 0;             // the time base: frame time, or the node's loop clock
};

// `window_last`: the last word start scheduled in the window, shared by its texts.
void reveal_words(WordSchedules& schedules, double& window_last, NodeId id, const WordInputs& in);

// Nothing of the node's text is waiting to be revealed: it reveals no words,
// or its schedule is empty and has seen the whole text.
bool words_idle(const WordSchedules& schedules, const FlatNode& node);

}  // namespace kelp::commit::apply::motion
