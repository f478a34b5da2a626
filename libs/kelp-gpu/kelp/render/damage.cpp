#include "kelp/render/damage.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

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
                   std::uint32_t height) {
  // The runs both lists start and end with are matched as they stand.
  std::size_t head = 0;
  const std::size_t shorter = std::min(before.size(), after.size());
  while (head < shorter && same(before[head], after[head])) ++head;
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
  std::vector<bool> old_matched(old_middle.size(), false);
  Damage damage;
  const auto unmatched = [&](const draw::Instance& in) {
    // Layer records, scope ends and effect records give no pixels of their own but bound
    // or make what others draw; a turned quad's pixels are not known: any of them
    // changed is a change anywhere.
    const std::optional<PixelBox> touched = touched_pixels(in);
    if (!touched) {
      damage = Damage::everything();
      return;
    }
    damage.add(*touched, width, height);
  };
  std::size_t next_old = 0;
  for (const draw::Instance& in : new_middle) {
    std::optional<std::size_t> taken;
    const auto [first, last] = olds.equal_range(hash_of(in));
    for (auto it = first; it != last; ++it) {
      if (it->second >= next_old && (!taken || it->second < *taken) && same(old_middle[it->second], in)) taken = it->second;
    }
    if (taken) {
      old_matched[*taken] = true;
      next_old = *taken + 1;
    } else {
      unmatched(in);
    }
    if (damage.whole()) return damage;
  }
  for (std::size_t i = 0; i < old_middle.size() && !damage.whole(); ++i) {
    if (!old_matched[i]) unmatched(old_middle[i]);
  }
  return damage;
}

}  // namespace kelp::render
