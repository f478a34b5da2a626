#include "kelp/fields/follow_marks.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "kelp/el/mark_kind.h"

namespace kelp::edit {
namespace {

using el::Mark;
using el::MarkKind;
using el::PendingMark;

std::string_view value_of(const std::optional<el::SharedText>& v) {
  return v ? std::string_view(*v) : std::string_view();
}

// The first mark starting at or after `at`: the list is sorted by start.
std::size_t first_from(const std::vector<Mark>& marks, std::uint32_t at) {
  return static_cast<std::size_t>(
      std::partition_point(marks.begin(), marks.end(), [&](const Mark& m) { return m.range.start < at; }) -
      marks.begin());
}

// Whether typed text that takes `t` continues `m`.
bool continues(const PendingMark& t, const Mark& m) {
  return t.kind == m.kind && (m.kind != MarkKind::Link || value_of(t.value) == value_of(m.value));
}

std::optional<bool> insert(std::vector<Mark>& marks, std::uint32_t at, std::uint32_t n,
                           const std::vector<PendingMark>& typing) {
  if (typing.size() > 8) return std::nullopt;
  const std::size_t from = first_from(marks, at);
  // The marks that reach the caret from before it: one the typed text takes grows over
  // it (its pieces and the typed mark would merge into one); a mark that ends at the
  // caret stays; a mark it lands inside without taking would be cut.
  std::array<std::size_t, el::kMarkKindCount> grow{};
  std::size_t grown = 0;
  unsigned taken = 0;
  for (std::size_t i = 0; i < from; ++i) {
    const Mark& m = marks[i];
    if (m.range.end < at) continue;
    const auto t = m.kind == MarkKind::Pill ? typing.end()
                                            : std::find_if(typing.begin(), typing.end(),
                                                           [&](const PendingMark& p) { return continues(p, m); });
    if (t == typing.end()) {
      if (m.range.end > at) return std::nullopt;
      continue;
    }
    const unsigned bit = 1u << static_cast<unsigned>(t - typing.begin());
    if ((taken & bit) != 0 || grown == grow.size()) return std::nullopt;
    taken |= bit;
    grow[grown++] = i;
  }
  for (std::size_t j = 0; j < typing.size(); ++j) {
    if (typing[j].kind != MarkKind::Pill && (taken >> j & 1) == 0) return std::nullopt;
  }
  for (std::size_t g = 0; g < grown; ++g) marks[grow[g]].range.end += n;
  for (std::size_t i = from; i < marks.size(); ++i) {
    marks[i].range.start += n;
    marks[i].range.end += n;
  }
  // A grown mark may now end after a mark of the same start that stayed (a pill ending
  // at the caret): the list wants sorting again.
  for (std::size_t g = 0; g < grown; ++g) {
    const std::size_t i = grow[g];
    if (i + 1 < marks.size() && !el::in_mark_order(marks[i], marks[i + 1])) return false;
  }
  return true;
}

std::optional<bool> erase(std::vector<Mark>& marks, std::uint32_t a, std::uint32_t b) {
  const std::uint32_t len = b - a;
  const auto map = [&](std::uint32_t o) { return o <= a ? o : o >= b ? o - len : a; };
  // The mark of each kind that ends where the deletion was: a mark of that kind that
  // now starts there would want merging.
  std::array<std::optional<std::size_t>, el::kMarkKindCount> ends_here{};
  bool normal = true;
  const std::size_t moved = first_from(marks, b);
  std::size_t w = 0;
  for (std::size_t i = 0; i < moved; ++i) {
    Mark& m = marks[i];
    if (m.range.end > a) {
      // A pill the deletion reaches goes whole; any other mark loses what it covered.
      if (m.kind == MarkKind::Pill) continue;
      m.range = {map(m.range.start), map(m.range.end)};
      if (m.range.start >= m.range.end) continue;
    }
    if (m.range.end == a && m.kind != MarkKind::Pill) {
      auto& slot = ends_here[static_cast<std::size_t>(m.kind)];
      normal = normal && !slot;
      slot = w;
    }
    if (w != i) marks[w] = std::move(m);
    ++w;
  }
  for (std::size_t i = moved; i < marks.size(); ++i, ++w) {
    marks[i].range.start -= len;
    marks[i].range.end -= len;
    if (w != i) marks[w] = std::move(marks[i]);
  }
  marks.erase(marks.begin() + static_cast<std::ptrdiff_t>(w), marks.end());
  // The marks that now start at the deletion: they came from inside it or right after
  // it, so they may touch a mark of their kind that ends there, or stand out of order.
  for (std::size_t i = first_from(marks, a); normal && i < marks.size() && marks[i].range.start == a; ++i) {
    const Mark& m = marks[i];
    if (m.kind != MarkKind::Pill) {
      const auto& end = ends_here[static_cast<std::size_t>(m.kind)];
      if (end && (m.kind != MarkKind::Link || value_of(marks[*end].value) == value_of(m.value))) normal = false;
    }
    if (i > 0 && !el::in_mark_order(marks[i - 1], m)) normal = false;
  }
  return normal;
}

}  // namespace

std::optional<bool> follow_marks(std::vector<el::Mark>& marks, std::uint32_t start, std::uint32_t end,
                                 std::uint32_t n, const std::vector<el::PendingMark>& typing) {
  if (start == end && n > 0) return insert(marks, start, n, typing);
  if (start < end && n == 0) return erase(marks, start, end);
  return std::nullopt;
}

}  // namespace kelp::edit
