#pragma once
// Test support: flat node lists with own keys, key paths and span anchors, built by
// hand or grown at random from a seed the way the commit names nodes (a keyed node
// adds its key to its parent's path, an unkeyed one "#" and its index).

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "kelp_layout/keys/key_index.h"

namespace kelp_layout::testing {

struct KeyedNode {
  std::optional<std::string> own_key;
  std::string key_path;
  std::vector<std::optional<std::string>> anchors;  // one per span
  std::optional<std::uint32_t> parent;
};

class KeyedList final : public KeyedNodes {
 public:
  std::vector<KeyedNode> nodes;

  std::size_t size() const override { return nodes.size(); }
  std::optional<std::string_view> own_key(std::size_t i) const override {
    return nodes[i].own_key ? std::optional<std::string_view>(*nodes[i].own_key) : std::nullopt;
  }
  std::string_view key_path(std::size_t i) const override { return nodes[i].key_path; }
  std::size_t span_count(std::size_t i) const override { return nodes[i].anchors.size(); }
  std::optional<std::string_view> span_anchor(std::size_t i, std::size_t s) const override {
    const auto& a = nodes[i].anchors[s];
    return a ? std::optional<std::string_view>(*a) : std::nullopt;
  }

  // Appends a node under `parent` (none: a root), naming it as the commit does.
  std::uint32_t add(std::optional<std::uint32_t> parent, std::optional<std::string> key, std::size_t sibling_index) {
    const std::string segment = key ? *key : "#" + std::to_string(sibling_index);
    KeyedNode n{.own_key = std::move(key),
                .key_path = parent ? nodes[*parent].key_path + "/" + segment : segment,
                .anchors = {},
                .parent = parent};
    nodes.push_back(std::move(n));
    return static_cast<std::uint32_t>(nodes.size() - 1);
  }
};

// A random tree in depth-first order over few distinct keys, so that keys repeat under
// different parents; some keys hold a "/", some nodes carry span anchors.
inline KeyedList random_keyed_list(std::mt19937_64& rng, std::size_t count, const std::vector<std::string>& words) {
  KeyedList list;
  std::uniform_int_distribution<std::size_t> word(0, words.size() - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  std::vector<std::size_t> children;  // per node, children so far
  auto pick_key = [&]() -> std::optional<std::string> {
    const int p = percent(rng);
    if (p < 35) return std::nullopt;
    if (p < 40) return words[word(rng)] + "/" + words[word(rng)];
    return words[word(rng)];
  };
  // Depth-first growth: a stack of open nodes; each step adds a child to the top node
  // or closes it.
  std::vector<std::uint32_t> open;
  while (list.nodes.size() < count) {
    if (open.empty()) {
      open.push_back(list.add(std::nullopt, pick_key(), 0));
      children.push_back(0);
      continue;
    }
    if (open.size() > 1 && percent(rng) < 30) {
      open.pop_back();
      continue;
    }
    const std::uint32_t parent = open.back();
    const std::uint32_t child = list.add(parent, pick_key(), children[parent]++);
    children.push_back(0);
    if (percent(rng) < 20) {
      const int spans = 1 + percent(rng) % 3;
      for (int s = 0; s < spans; ++s) {
        list.nodes[child].anchors.push_back(percent(rng) < 70 ? std::optional(words[word(rng)]) : std::nullopt);
      }
    }
    if (open.size() < 12 && percent(rng) < 60) open.push_back(child);
  }
  return list;
}

}  // namespace kelp_layout::testing
