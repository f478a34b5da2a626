/*
 * Reads a font's character map: picks the usable subtables out of the "cmap" table, then turns a
 * character, alone or with a variation selector, into a glyph id. `find` runs first and its
 * CharMap holds views into the file's bytes, so those bytes must outlive it. `lookup` chooses the
 * search by the stored format, and `lookup_variation` falls back on `lookup` for sequences that
 * keep the base glyph. Glyph 0 and failed reads both come back as nullopt.
 */
#include "kelp/text/cmap.h"

#include "kelp/text/style.h"

namespace kelp::text::cmap {

std::optional<CharMap> find(sfnt::Bytes file, std::uint32_t dir) {
  auto table = sfnt::table(file, dir, tag("cmap"));
  if (!table) return std::nullopt;
  auto count = sfnt::u16(*table, 2);
  if (!count) return std::nullopt;
  std::optional<CharMap> bmp, full;
  sfnt::Bytes variations;
  for (std::uint32_t i = 0; i < *count; ++i) {
    std::size_t rec = 4 + 8 * static_cast<std::size_t>(i);
    auto platform = sfnt::u16(*table, rec), encoding = sfnt::u16(*table, rec + 2);
    auto offset = sfnt::u32(*table, rec + 4);
    // The offset must lie inside the table before `subspan` below may use it; a bad record is
    // skipped, so later ones still count.
    if (!platform || !encoding || !offset || *offset >= table->size()) continue;
    bool unicode = *platform == 0 || (*platform == 3 && (*encoding == 1 || *encoding == 10));
    if (!unicode) continue;
    sfnt::Bytes sub = table->subspan(*offset);
    auto format = sfnt::u16(sub, 0);
    // The first acceptable subtable of each format wins. One whose stated length overruns the
    // table is passed over, leaving room for a later record.
    if (format == 12 && !full) {
      auto length = sfnt::u32(sub, 4);
      if (length && *length <= sub.size()) full = CharMap{sub.first(*length), 12};
    } else if (format == 14 && *platform == 0 && *encoding == 5 && variations.empty()) {
      auto length = sfnt::u32(sub, 2);
      if (length && *length <= sub.size()) variations = sub.first(*length);
    } else if (format == 4 && !bmp) {
      auto length = sfnt::u16(sub, 2);
      if (length && *length <= sub.size()) bmp = CharMap{sub.first(*length), 4};
    }
  }
  // Format 12 is preferred because format 4 stops at U+FFFF. Variations alone are not enough:
  // without either map the result is nullopt.
  std::optional<CharMap> out = full ? full : bmp;
  if (out) out->variations = variations;
  return out;
}

namespace {

std::optional<std::uint32_t> lookup4(sfnt::Bytes t, char32_t c) {
  if (c > 0xFFFF) return std::nullopt;
  auto seg_x2 = sfnt::u16(t, 6);
  if (!seg_x2 || *seg_x2 == 0) return std::nullopt;
  std::size_t segs = *seg_x2 / 2;
  // Four parallel arrays of `seg_x2` bytes each, with two bytes of padding after the first. With
  // `seg_x2` 8 they start at 14, 24, 32 and 40.
  std::size_t ends = 14, starts = 16 + *seg_x2, deltas = 16 + 2 * std::size_t(*seg_x2),
              ranges = 16 + 3 * std::size_t(*seg_x2);
  // The first segment whose end is at or after c.
  std::size_t lo = 0, hi = segs;
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    auto end = sfnt::u16(t, ends + 2 * mid);
    if (!end) return std::nullopt;
    if (*end < c) lo = mid + 1;
    else hi = mid;
  }
  if (lo == segs) return std::nullopt;
  auto start = sfnt::u16(t, starts + 2 * lo), delta = sfnt::u16(t, deltas + 2 * lo);
  auto range = sfnt::u16(t, ranges + 2 * lo);
  // The search looked at segment ends only, so c may still fall in the gap before this segment's
  // start.
  if (!start || !delta || !range || *start > c) return std::nullopt;
  std::uint32_t g;
  if (*range == 0) {
    // The delta wraps modulo 65536, which lets it act as a negative number: 0x41 + 0xFFC2 gives
    // glyph 3.
    g = (static_cast<std::uint32_t>(c) + *delta) & 0xFFFF;
  } else {
    // A nonzero range offset counts in bytes from its own position in the array, hence the
    // repeated `ranges + 2 * lo`.
    auto at = sfnt::u16(t, ranges + 2 * lo + *range + 2 * (static_cast<std::size_t>(c) - *start));
    // Zero means no glyph and must be caught before the delta is added, which would turn it into
    // some other id.
    if (!at || *at == 0) return std::nullopt;
    g = (static_cast<std::uint32_t>(*at) + *delta) & 0xFFFF;
  }
  if (g == 0) return std::nullopt;
  return g;
}

// Binary search over 12-byte groups sorted by character. Ids run on within a group: if it starts
// at U+1F600 with glyph 500, U+1F602 gives 502.
std::optional<std::uint32_t> lookup12(sfnt::Bytes t, char32_t c) {
  auto groups = sfnt::u32(t, 12);
  if (!groups) return std::nullopt;
  std::size_t lo = 0, hi = *groups;
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    std::size_t at = 16 + 12 * mid;
    auto first = sfnt::u32(t, at), last = sfnt::u32(t, at + 4), glyph = sfnt::u32(t, at + 8);
    if (!first || !last || !glyph) return std::nullopt;
    if (c < *first) {
      hi = mid;
    } else if (c > *last) {
      lo = mid + 1;
    } else {
      std::uint32_t g = *glyph + (static_cast<std::uint32_t>(c) - *first);
      if (g == 0) return std::nullopt;
      return g;
    }
  }
  return std::nullopt;
}

std::optional<std::uint32_t> u24(sfnt::Bytes b, std::size_t at) {
  auto hi = sfnt::u16(b, at);
  if (!hi || at + 2 >= b.size()) return std::nullopt;
  return (static_cast<std::uint32_t>(*hi) << 8) | b[at + 2];
}

}  // namespace

std::optional<std::uint32_t> lookup_variation(const CharMap& map, char32_t c, char32_t selector) {
  sfnt::Bytes t = map.variations;
  auto records = sfnt::u32(t, 6);
  if (!records) return std::nullopt;
  for (std::size_t r = 0; r < *records; ++r) {
    // Each 11-byte record holds a 3-byte selector and two 4-byte offsets, both counted from the
    // start of the subtable; a zero offset means that list is absent.
    std::size_t at = 10 + 11 * r;
    auto vs = u24(t, at);
    if (!vs) return std::nullopt;
    if (*vs != selector) continue;
    // Default sequences use the base character's own glyph.
    if (auto offset = sfnt::u32(t, at + 3); offset && *offset) {
      auto ranges = sfnt::u32(t, *offset);
      for (std::size_t i = 0; ranges && i < *ranges; ++i) {
        auto start = u24(t, *offset + 4 + 4 * i);
        if (!start || *offset + 4 + 4 * i + 3 >= t.size()) break;
        std::uint32_t count = t[*offset + 4 + 4 * i + 3];
        // The count is of characters after the first, so start 0x2600 with count 3 covers 0x2600
        // to 0x2603.
        if (c >= *start && c <= *start + count) return lookup(map, c);
      }
    }
    if (auto offset = sfnt::u32(t, at + 7); offset && *offset) {
      auto mappings = sfnt::u32(t, *offset);
      for (std::size_t i = 0; mappings && i < *mappings; ++i) {
        auto value = u24(t, *offset + 4 + 5 * i);
        auto glyph = sfnt::u16(t, *offset + 4 + 5 * i + 3);
        if (!value || !glyph) break;
        if (*value == c) return *glyph ? std::optional<std::uint32_t>(*glyph) : std::nullopt;
      }
    }
    // The selector's record was found but lists no such sequence, so later records are not tried.
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> lookup(const CharMap& map, char32_t c) {
  return map.format == 12 ? lookup12(map.table, c) : map.format == 4 ? lookup4(map.table, c) : std::nullopt;
}

}  // namespace kelp::text::cmap
