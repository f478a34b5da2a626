/*
 * Packs glyph and icon masks into shelves on at most eight pages and decides when a page is
 * emptied for reuse. An allocation looks for room on the held pages, then resets an idle page,
 * then adds a new one, and copies the mask in. Drawing marks pages as used and sums the area
 * drawn; the frame-end trim turns those sums into a page budget, then starts the marks afresh. A
 * reset drops the page's slots from both maps and moves the epoch, so a slot kept elsewhere holds
 * only while the epoch is unchanged.
 */
#include "kelp/text/atlas.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>

#include "base/fatal.h"

namespace kelp::text {
namespace {

// A page's rows grow with the rows its masks reach, doubling from 64: a window that draws
// little text keeps little of the page's 4 MB.
void reach_rows(AtlasPage& p, std::size_t rows) {
  const std::size_t held = p.pixels.size() / page_side;
  if (held >= rows) return;
  // From 64 held rows, a need of 100 grows to 128 and a need of 300 to 300. The stride is fixed,
  // so a resize keeps the existing rows in place, but it may move the buffer.
  const std::size_t grown = std::min<std::size_t>(page_side, std::max({rows, held * 2, std::size_t(64)}));
  p.pixels.resize(grown * page_side, 0);
}

void add_area(AtlasPage& p, std::uint64_t area) {
  std::uint64_t sum = std::uint64_t(p.frame_area) + area;
  p.frame_area = sum > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(sum);
}

// The shelf rule; the shelf advance stays even when the rectangle then does not fit.
std::optional<std::pair<std::uint32_t, std::uint32_t>> place(AtlasPage& p, std::uint32_t w, std::uint32_t h) {
  // Column 2047 is left for the gap. On a fresh page a 10 x 12 mask goes to (1, 1) and moves the
  // cursor to 12; the next shelf starts at row 1 + 12 + 1 = 14.
  if (p.cursor_x + w > 2047) {
    p.shelf_y += p.shelf_height + 1;
    p.cursor_x = 1;
    p.shelf_height = 0;
  }
  if (p.shelf_y + h > 2047) return std::nullopt;
  std::pair<std::uint32_t, std::uint32_t> at{p.cursor_x, p.shelf_y};
  p.cursor_x += w + 1;
  p.shelf_height = std::max(p.shelf_height, h);
  return at;
}

void copy_mask(AtlasPage& p, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
               std::span<const std::uint8_t> mask) {
  // The mask needs a free pixel on all four sides, so it must start at 1 or later and end before
  // the last row and column.
  if (mask.size() < std::size_t(w) * h || x < 1 || y < 1 || x + w + 1 > page_side || y + h + 1 > page_side) {
    base::fatal("glyph atlas copy out of bounds");
  }
  // Growing comes before the pixel pointer is taken, since a resize can invalidate it.
  reach_rows(p, std::size_t(y) + h + 1);
  std::uint8_t* px = p.pixels.data();
  // The border is written as zeros each time because a reset page keeps its old pixels, which
  // would otherwise show in the gap.
  std::memset(px + std::size_t(y - 1) * page_side + (x - 1), 0, w + 2);
  for (std::uint32_t r = 0; r < h; ++r) {
    std::uint8_t* row = px + std::size_t(y + r) * page_side;
    row[x - 1] = 0;
    std::memcpy(row + x, mask.data() + std::size_t(r) * w, w);
    row[x + w] = 0;
  }
  std::memset(px + std::size_t(y + h) * page_side + (x - 1), 0, w + 2);
  // The range includes the border rows above and below. Dirty rows are kept as one span, so rows
  // between two distant masks count as dirty too.
  RowRange range{y - 1, y + h + 1};
  p.written_end = std::max(p.written_end, range.end);
  if (!p.dirty_rows) {
    p.dirty_rows = range;
  } else {
    p.dirty_rows->first = std::min(p.dirty_rows->first, range.first);
    p.dirty_rows->end = std::max(p.dirty_rows->end, range.end);
  }
}

std::uint32_t saturated_sum(std::uint32_t a, std::uint64_t b) {
  const std::uint64_t sum = std::uint64_t(a) + b;
  return sum > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(sum);
}

// Epochs are drawn from one counter for every atlas of the process.
std::uint64_t next_epoch() {
  static std::atomic<std::uint64_t> counter{0};
  // Relaxed order is enough, since the number only has to be unique. The first epoch is 1, so 0 is
  // never handed out.
  return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

GlyphAtlas::GlyphAtlas() : epoch_(next_epoch()) { first_.generation = 1; }

void GlyphAtlas::touch(const AtlasSlot& slot) {
  // The slot's page may have been removed by a trim, in which case there is nothing to mark.
  if (slot.page >= page_count()) return;
  use_page(slot.page, std::uint64_t(slot.width) * slot.height);
}

void GlyphAtlas::use_page(std::size_t i, std::uint64_t area) {
  AtlasPage& p = page(i);
  p.used_this_frame = true;
  add_area(p, area);
  if (recording && i < max_pages) {
    recording->pages |= 1u << i;
    recording->area[i] = saturated_sum(recording->area[i], area);
  }
}

void GlyphAtlas::touch_again(const AtlasUse& use) {
  // Clearing the lowest set bit each round visits only the recorded pages: for 5 (binary 101)
  // these are pages 0 and 2.
  for (std::uint32_t bits = use.pages; bits != 0; bits &= bits - 1) {
    const auto i = static_cast<std::size_t>(std::countr_zero(bits));
    if (i >= page_count()) base::fatal("atlas use of a page the atlas does not hold");
    use_page(i, use.area[i]);
  }
}

// Empties the page for packing without clearing its pixels, so `written_end` stays as it is.
// Entries without an image belong to no page and are kept. The new generation makes this the
// youngest page, hence the last choice for the next reset.
void GlyphAtlas::reset_page(std::size_t i) {
  auto on_page = [i](const auto& kv) {
    const auto* slot = std::get_if<AtlasSlot>(&kv.second);
    return slot != nullptr && slot->page == i;
  };
  std::erase_if(glyph_slots, on_page);
  std::erase_if(icon_slots, on_page);
  ++generation_counter;
  ++resets;
  epoch_ = next_epoch();
  AtlasPage& p = page(i);
  p.generation = generation_counter;
  p.cursor_x = 1;
  p.shelf_y = 1;
  p.shelf_height = 0;
  p.frame_area = 0;
  p.used_last_frame = p.used_this_frame = p.full = false;
  p.dirty_rows.reset();
}

std::optional<AtlasSlot> allocate_impl(GlyphAtlas& a, std::uint32_t w, std::uint32_t h,
                                       std::span<const std::uint8_t> mask, std::int32_t left, std::int32_t top) {
  if (w == 0 || h == 0 || w > max_rect_side || h > max_rect_side) return std::nullopt;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> at;
  std::size_t pi = 0;
  // The first pass skips pages marked full. The second tries them as well, because a page that
  // refused a large mask may still have room for a small one.
  for (int pass = 0; pass < 2 && !at; ++pass) {
    for (std::size_t i = 0; i < a.page_count(); ++i) {
      AtlasPage& p = a.page(i);
      if (pass == 0 && p.full) continue;
      at = place(p, w, h);
      if (at) {
        pi = i;
        break;
      }
      p.full = true;
    }
  }
  if (!at) {
    // Picks the page with the oldest generation among those holding something and not used this
    // frame; with `need_last_clear`, also not used in the last frame.
    auto pick = [&](bool need_last_clear) -> std::optional<std::size_t> {
      std::optional<std::size_t> best;
      for (std::size_t i = 0; i < a.page_count(); ++i) {
        const AtlasPage& p = a.page(i);
        if (p.empty() || p.used_this_frame || (need_last_clear && p.used_last_frame)) continue;
        if (!best || p.generation < a.page(*best).generation) best = i;
      }
      return best;
    };
    std::optional<std::size_t> victim = pick(true);
    // A lone page used last frame is not taken: adding a second page is preferred to emptying the
    // one still in use.
    if (!victim && a.page_count() > 1) victim = pick(false);
    if (victim) {
      a.reset_page(*victim);
      pi = *victim;
      // A rectangle within the side limit always fits an empty page, as 1 + 2046 = 2047, so `at`
      // is set here and for a new page.
      at = place(a.page(pi), w, h);
    } else if (a.more_.size() < 7) {
      auto p = std::make_unique<AtlasPage>();
      p->generation = ++a.generation_counter;
      a.more_.push_back(std::move(p));
      pi = a.page_count() - 1;
      at = place(a.page(pi), w, h);
    } else {
      // Reached when all eight pages were used this frame; the caller gets no slot and nothing is
      // evicted.
      return std::nullopt;
    }
  }
  AtlasPage& p = a.page(pi);
  copy_mask(p, at->first, at->second, w, h, mask);
  ++a.allocations;
  p.used_this_frame = true;
  add_area(p, std::uint64_t(w) * h);
  return AtlasSlot{at->first, at->second, w, h, left, top, static_cast<std::uint16_t>(pi)};
}

void trim_impl(GlyphAtlas& a, std::uint32_t retained) {
  // Bit 31 stands for every later page, which also keeps the shift below the width of the type.
  auto kept = [retained](std::size_t i) { return (retained >> std::min<std::size_t>(i, 31)) & 1u; };
  std::uint64_t area = 0;
  std::size_t fulls = 0;
  for (std::size_t i = 0; i < a.page_count(); ++i) {
    area += a.page(i).frame_area;
    fulls += a.page(i).full ? 1 : 0;
  }
  // One page more for each 2^21 pixels drawn, half a page's area: 5,000,000 gives 2 + 2 = 4. The
  // budget runs from 2 to 8.
  std::size_t budget = 2 + std::min<std::uint64_t>(area >> 21, 6);
  if (a.page_count() > budget || fulls >= budget) {
    std::optional<std::size_t> victim;
    // Resets at most one full page inside the budget, the oldest not retained. Use in this frame
    // does not spare it, so its masks must be allocated again when next needed.
    for (std::size_t i = 0; i < std::min(budget, a.page_count()); ++i) {
      const AtlasPage& p = a.page(i);
      if (!p.full || kept(i)) continue;
      if (!victim || p.generation < a.page(*victim).generation) victim = i;
    }
    if (victim) a.reset_page(*victim);
    if (a.page_count() > budget) {
      for (std::size_t i = budget; i < a.page_count(); ++i) {
        if (!a.page(i).empty() && !kept(i)) a.reset_page(i);
      }
    }
    // Slots store page indices, so pages can only be removed from the end. A retained or non-empty
    // last page stops the loop, even with empty pages before it.
    while (a.page_count() > budget && a.page_count() > 1 && !kept(a.page_count() - 1) &&
           a.page(a.page_count() - 1).empty()) {
      a.more_.pop_back();
    }
  }
  for (std::size_t i = 0; i < a.page_count(); ++i) {
    AtlasPage& p = a.page(i);
    p.used_last_frame = p.used_this_frame;
    // Retained pages start the next frame as already used, which keeps an allocation from picking
    // them for reset.
    p.used_this_frame = kept(i) != 0;
    p.frame_area = 0;
  }
}

namespace atlas {

// The work is in `allocate_impl`, the friend of the class that can reach its private pages and
// `reset_page`.
std::optional<AtlasSlot> allocate(GlyphAtlas& a, std::uint32_t width, std::uint32_t height,
                                  std::span<const std::uint8_t> mask, std::int32_t left, std::int32_t top) {
  return allocate_impl(a, width, height, mask, left, top);
}

void trim(GlyphAtlas& a, std::uint32_t retained_pages) { trim_impl(a, retained_pages); }

}  // namespace atlas
}  // namespace kelp::text
