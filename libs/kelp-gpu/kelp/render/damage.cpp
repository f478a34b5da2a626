#include "kelp/render/damage.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "kelp/draw/display_list.h"

namespace kelp::render {
namespace {

// More rectangles than this become their bounding box: each costs the frame a pass over
// its instances.
constexpr std::size_t kMostRects = 6;

bool touch(const PixelRect& a, const PixelRect& b) {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

PixelRect bounding(const PixelRect& a, const PixelRect& b) {
  const std::uint32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const std::uint32_t x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
  return {.x = x0, .y = y0, .width = x1 - x0, .height = y1 - y0};
}

std::size_t hash_of(const draw::Instance& in) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(&in), sizeof in));
}

bool same(const draw::Instance& a, const draw::Instance& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

std::uint64_t Damage::area(std::uint64_t target_area) const {
  if (whole_) return target_area;
  std::uint64_t sum = 0;
  for (const PixelRect& r : rects_) sum += r.area();
  return sum;
}

void Damage::add(const PixelRect& rect, std::uint32_t width, std::uint32_t height) {
  if (whole_ || rect.width == 0 || rect.height == 0) return;
  PixelRect merged = rect;
  // Rectangles that overlap or touch become one, until none does.
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t i = 0; i < rects_.size(); ++i) {
      if (!touch(rects_[i], merged)) continue;
      merged = bounding(rects_[i], merged);
      rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
      grew = true;
      break;
    }
  }
  rects_.push_back(merged);
  if (rects_.size() > kMostRects) {
    PixelRect all = rects_.front();
    for (const PixelRect& r : rects_) all = bounding(all, r);
    rects_ = {all};
  }
  // Most of the target drawn in pieces costs more than drawing it once.
  if (area(0) * 4 >= std::uint64_t{width} * height * 3) *this = everything();
}

void Damage::add(const PixelBox& box, std::uint32_t width, std::uint32_t height) {
  const auto edge = [](std::int32_t v, std::uint32_t size) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, size));
  };
  const std::uint32_t left = edge(box.x0, width), top = edge(box.y0, height);
  const std::uint32_t right = edge(box.x1, width), bottom = edge(box.y1, height);
  if (left >= right || top >= bottom) return;
  add(PixelRect{.x = left, .y = top, .width = right - left, .height = bottom - top}, width, height);
}

void Damage::add(const Damage& other, std::uint32_t width, std::uint32_t height) {
  if (other.whole_) {
    *this = everything();
    return;
  }
  for (const PixelRect& r : other.rects_) add(r, width, height);
}

Damage list_damage(std::span<const draw::Instance> before, std::span<const draw::Instance> after, std::uint32_t width,
                   std::uint32_t height, std::span<const std::uint32_t> apart) {
  // The runs both lists start and end with are matched as they stand.
  std::size_t head = 0;
  const std::size_t shorter = std::min(before.size(), after.size());
  while (head < shorter && same(before[head], after[head])) ++head;
  if (head == before.size() && head == after.size()) return {};
  std::size_t tail = 0;
  while (tail < shorter - head && same(before[before.size() - 1 - tail], after[after.size() - 1 - tail])) ++tail;
  const std::span<const draw::Instance> old_middle = before.subspan(head, before.size() - head - tail);
  const std::span<const draw::Instance> new_middle = after.subspan(head, after.size() - head - tail);
  // Between them, each new instance takes the first equal old one after the last taken:
  // the pairs keep their order, so every pixel outside the unmatched instances' boxes is
  // covered by the same instances in the same order in both lists.
  std::unordered_multimap<std::size_t, std::size_t> olds;
  olds.reserve(old_middle.size());
  for (std::size_t i = 0; i < old_middle.size(); ++i) olds.emplace(hash_of(old_middle[i]), i);
  constexpr std::size_t kUnmatched = static_cast<std::size_t>(-1);
  // The index in `before` each instance of `after` was matched with.
  std::vector<std::size_t> match(after.size(), kUnmatched);
  for (std::size_t i = 0; i < head; ++i) match[i] = i;
  for (std::size_t t = 0; t < tail; ++t) match[after.size() - 1 - t] = before.size() - 1 - t;
  std::vector<bool> old_matched(before.size(), false);
  std::fill_n(old_matched.begin(), head, true);
  std::fill_n(old_matched.end() - static_cast<std::ptrdiff_t>(tail), tail, true);
  std::size_t next_old = 0;
  for (std::size_t j = 0; j < new_middle.size(); ++j) {
    std::optional<std::size_t> taken;
    const auto [first, last] = olds.equal_range(hash_of(new_middle[j]));
    for (auto it = first; it != last; ++it) {
      if (it->second >= next_old && (!taken || it->second < *taken) && same(old_middle[it->second], new_middle[j])) {
        taken = it->second;
      }
    }
    if (!taken) continue;
    match[head + j] = head + *taken;
    old_matched[head + *taken] = true;
    next_old = *taken + 1;
  }
  std::vector<bool> old_apart(before.size(), false);
  for (const std::uint32_t i : apart) {
    if (i < old_apart.size()) old_apart[i] = true;
  }
  Damage damage;
  // Walks a list with the scopes it opens and closes, adding the unmatched instances' pixels.
  const auto walk = [&](std::span<const draw::Instance> list, auto matched, auto drawn_apart) {
    std::vector<bool> open;  // whether each open scope is drawn apart
    std::size_t apart_open = 0;
    for (std::size_t i = 0; i < list.size() && !damage.whole(); ++i) {
      const draw::Instance& in = list[i];
      const int kind = draw::kind_of(in);
      if (kind == static_cast<int>(draw::InstanceKind::ScopeEnd) && !open.empty()) {
        apart_open -= open.back() ? 1 : 0;
        open.pop_back();
      }
      if (!matched(i)) {
        // Layer records, scope ends and effect records give no pixels of their own but
        // bound or make what others draw; a turned quad's pixels are not known; what a
        // layer draws reaches the window through its composite: any of them changed is a
        // change anywhere.
        const std::optional<PixelBox> touched = touched_pixels(in);
        if (!touched || apart_open > 0) {
          damage = Damage::everything();
          return;
        }
        damage.add(*touched, width, height);
      }
      if (kind == static_cast<int>(draw::InstanceKind::Layer)) {
        const bool a = drawn_apart(i);
        open.push_back(a);
        apart_open += a ? 1 : 0;
      }
    }
  };
  walk(after, [&](std::size_t i) { return match[i] != kUnmatched; },
       [&](std::size_t i) { return match[i] != kUnmatched && old_apart[match[i]]; });
  walk(before, [&](std::size_t i) { return bool(old_matched[i]); }, [&](std::size_t i) { return bool(old_apart[i]); });
  return damage;
}

}  // namespace kelp::render
