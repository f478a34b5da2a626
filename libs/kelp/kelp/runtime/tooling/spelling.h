#pragma once
// The UI thread's cache of spelling results: for a text's hash, the byte
// ranges of its misspelled words, shared with the menus that show them.
// Learning a word forgets every cached result, so each text is checked
// afresh with the new word known.

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelp::runtime::tooling {

using SpellRanges = std::shared_ptr<const std::vector<std::pair<std::uint32_t, std::uint32_t>>>;

class SpellingCache {
 public:
  // Exclusive access to the calling thread's cache; a second access while
  // one is held stops the program.
  class Borrow {
   public:
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    ~Borrow();
    std::unordered_map<std::uint64_t, SpellRanges>& entries() { return cache_->entries_; }

   private:
    friend class SpellingCache;
    explicit Borrow(SpellingCache* cache) : cache_(cache) {}
    SpellingCache* cache_;
  };

  static Borrow borrow_mut();

 private:
  std::unordered_map<std::uint64_t, SpellRanges> entries_;
  bool borrowed_ = false;
};

// The "learn-spelling" entry of the text-field context menu: drops every
// cached result, keeping the cache's storage. The word itself is not kept here.
void learn_spelling(std::string_view word);

}  // namespace kelp::runtime::tooling
