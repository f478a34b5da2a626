/*
 * Decides whether a layout answer changed enough to matter to its reader, and keeps the lists of
 * reads and answers tidy. A read is identified by its key and its way of comparing. Answers are
 * compared either by the shared movement tolerance or by the read's own equality function.
 */
#include "kelp/runtime/reads/layout_read.h"

#include <algorithm>

#include "kelp/text/paint/box_fill.h"

namespace kelp::runtime {
namespace {

bool same_compare(const ReadCompare& a, const ReadCompare& b) {
  // Equal indices make the std::get calls below valid; two reads by tolerance hold nothing more to
  // compare.
  if (a.index() != b.index()) return false;
  if (const auto* plain = std::get_if<PlainCompare>(&a)) return *plain == std::get<PlainCompare>(b);
  if (const auto* shared = std::get_if<SharedCompare>(&a)) return shared->same(std::get<SharedCompare>(b));
  return true;
}

// Must not be given a Tolerance: std::get would throw. The caller handles that case first.
bool custom_equal(const ReadCompare& c, const el::Rect& before, const el::Rect& after) {
  if (const auto* plain = std::get_if<PlainCompare>(&c)) return plain->fn(plain->data, before, after);
  return std::get<SharedCompare>(c)(before, after);
}

}  // namespace

bool moved(const el::Rect& a, const el::Rect& b) {
  // The rule paint tells drawn places by: a move of more than half a point on any of
  // the four values (a NaN difference is no measured move).
  return text::paint::fade_changed({.present = 1, .values = {a.x, a.y, a.width, a.height}},
                                   {.present = 1, .values = {b.x, b.y, b.width, b.height}});
}

// Compares by position, so the same rectangles in another order can count as moved.
bool rects_moved(const std::vector<el::Rect>& a, const std::vector<el::Rect>& b) {
  if (a.size() != b.size()) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (moved(a[i], b[i])) return true;
  }
  return false;
}

bool LayoutRead::changed(const Answer& before, const Answer& after) const {
  // Gaining or losing an answer is a change; having none both times is not.
  if (before.has_value() != after.has_value()) return true;
  if (!before) return false;
  if (std::holds_alternative<Tolerance>(compare)) return moved(*before, *after);
  return !custom_equal(compare, *before, *after);
}

bool LayoutRead::same(const LayoutRead& other) const { return key == other.key && same_compare(compare, other.compare); }

// The tag isn't part of the identity: a duplicate is dropped and the first read keeps its tag.
void LayoutRead::merge(std::vector<LayoutRead>& list, std::string_view key, ReadCompare compare, std::uint64_t tag) {
  const bool present = std::ranges::any_of(
      list, [&](const LayoutRead& r) { return r.key == key && same_compare(r.compare, compare); });
  if (!present) list.push_back({.compare = std::move(compare), .key = std::string(key), .tag = tag});
}

// An answer stays while at least one read has its key, however that read compares.
void LayoutReads::drop_unread() {
  std::erase_if(answers, [this](const auto& entry) {
    return std::ranges::none_of(reads, [&](const LayoutRead& r) { return r.key == entry.first; });
  });
}

}  // namespace kelp::runtime
