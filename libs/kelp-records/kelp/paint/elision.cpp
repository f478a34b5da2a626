#include "kelp/paint/elision.h"

#include <algorithm>

namespace kelp::paint {
namespace {

constexpr std::uint32_t ellipsis_bytes = 3;

}  // namespace

std::pair<std::uint32_t, std::uint32_t> displayed_link_range(std::uint32_t s, std::uint32_t e,
                                                             const std::optional<Elision>& elided) {
  if (!elided || e <= elided->start) return {s, e};
  const std::uint32_t a = elided->start, b = elided->end;
  const std::uint32_t start = s < a ? s : (s < b ? a + ellipsis_bytes : s + ellipsis_bytes - (b - a));
  const std::uint32_t end = e > b ? e + ellipsis_bytes - (b - a) : a;
  return {start, std::max(end, start)};
}

std::pair<std::uint32_t, std::uint32_t> displayed_selection_range(std::uint32_t s, std::uint32_t e,
                                                                  const std::optional<Elision>& elided) {
  if (!elided) return {s, e};
  const std::uint32_t a = elided->start, b = elided->end;
  auto shift = [&](std::uint32_t v) { return v + ellipsis_bytes - (b - a); };
  const std::uint32_t start = (a < s && s < b) ? a : (s >= b ? shift(s) : s);
  const std::uint32_t end = (a < e && e < b) ? a + ellipsis_bytes : (e >= b ? shift(e) : e);
  return {start, end};
}

}  // namespace kelp::paint
