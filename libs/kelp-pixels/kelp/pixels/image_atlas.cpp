/*
 * Packs images onto shelves in RGBA8 pages, with one entry per picture id. Placing a picture looks
 * up its entry, finds room if there is none or the size changed, and copies the bytes only when
 * the version differs. It also marks the page as used; the start of the next frame turns those
 * marks into evictions. Entries name pages by index, so pages are removed only from the end, past
 * the last one an entry refers to.
 */
#include "kelp/pixels/image_atlas.h"

#include <algorithm>
#include <cstring>

namespace kelp::pixels {
namespace {

bool is_standard(std::uint32_t w, std::uint32_t h) { return w <= standard_page && h <= standard_page; }

void give_memory(AtlasPage& page, std::uint32_t w, std::uint32_t h) {
  page.rgba.assign(std::size_t{w} * h * 4, 0);
  page.width = w;
  page.height = h;
  page.shelf_x = page.shelf_y = page.shelf_height = 0;
}

// The swap gives up the capacity, which clear() would keep; find_place takes an empty rgba as the
// sign of a released page.
void release_memory(AtlasPage& page) { std::vector<std::uint8_t>().swap(page.rgba); }

}  // namespace

AtlasEntry ImageAtlas::find_place(std::uint32_t w, std::uint32_t h) {
  const bool standard = is_standard(w, h);
  const std::uint32_t page_w = standard ? standard_page : w;
  const std::uint32_t page_h = standard ? standard_page : h;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    AtlasPage& p = pages[i];
    // Done before the size test, so a released page takes the size this request needs.
    if (p.rgba.empty()) give_memory(p, page_w, page_h);
    if (p.width < w || p.height < h) continue;
    if (p.shelf_x + w > p.width) {
      // A new shelf; kept even when the image then does not fit.
      p.shelf_y += p.shelf_height;
      p.shelf_x = 0;
      p.shelf_height = 0;
    }
    if (p.shelf_y + h <= p.height) {
      const AtlasEntry e{.page = i, .version = 0, .x = p.shelf_x, .y = p.shelf_y, .width = w, .height = h};
      p.shelf_x += w;
      p.shelf_height = std::max(p.shelf_height, h);
      return e;
    }
  }
  if (standard) {
    for (std::size_t i = 0; i < pages.size(); ++i) {
      AtlasPage& p = pages[i];
      const bool holds_something = p.shelf_y + p.shelf_height != 0;
      // A page used in this frame or the last is left alone, so placements already returned this
      // frame keep their pixels.
      if (!is_standard(p.width, p.height) || p.used_last_frame || p.used_this_frame || !holds_something) continue;
      std::erase_if(entries, [i](const auto& kv) { return kv.second.page == i; });
      p.shelf_x = w;
      p.shelf_y = 0;
      p.shelf_height = h;
      return {.page = i, .version = 0, .x = 0, .y = 0, .width = w, .height = h};
    }
  }
  AtlasPage& p = pages.emplace_back();
  give_memory(p, page_w, page_h);
  p.shelf_x = w;
  p.shelf_height = h;
  return {.page = pages.size() - 1, .version = 0, .x = 0, .y = 0, .width = w, .height = h};
}

std::optional<AtlasPlacement> ImageAtlas::place(const Pixels& image) {
  const Pixels::Locked locked = image.lock();
  const PixelData& data = locked.data;
  const std::uint32_t w = data.width;
  const std::uint32_t h = data.height;
  if (w < 1 || w > largest_image || h < 1 || h > largest_image) return std::nullopt;

  auto it = entries.find(image.id());
  if (it != entries.end() && (it->second.width != w || it->second.height != h)) {
    entries.erase(it);
    it = entries.end();
  }
  // find_place may erase other entries, but it has returned before emplace begins. Its version 0
  // differs from that of a picture that was set, so the copy below runs.
  if (it == entries.end()) it = entries.emplace(image.id(), find_place(w, h)).first;

  AtlasEntry& e = it->second;
  // Taken only after find_place, which may grow pages and move them.
  AtlasPage& page = pages[e.page];
  page.used_this_frame = true;
  if (e.version != data.version) {
    const std::size_t row_bytes = std::size_t{w} * 4;
    for (std::uint32_t r = 0; r < h; ++r) {
      std::memcpy(page.rgba.data() + (std::size_t{e.y + r} * page.width + e.x) * 4, data.rgba.data() + r * row_bytes,
                  row_bytes);
    }
    // One range covers all changes: rows 0 to 400 joined with 400 to 800 give 0 to 800. A page
    // that is not dirty starts a fresh range.
    page.dirty_rows = page.dirty ? std::pair{std::min(page.dirty_rows.first, e.y), std::max(page.dirty_rows.second, e.y + h)}
                                 : std::pair{e.y, e.y + h};
    page.dirty = true;
    e.version = data.version;
  }
  return AtlasPlacement{.x = e.x, .y = e.y, .width = w, .height = h, .page = e.page};
}

void ImageAtlas::begin_frame() {
  std::erase_if(levels, [](const auto& kv) { return !kv.second.used_this_frame; });
  for (auto& [key, level] : levels) level.used_this_frame = false;
  // Entries of a standard first page stay until the page is recycled.
  const bool keep_page_zero = !pages.empty() && is_standard(pages[0].width, pages[0].height);
  // Eviction goes by page: one image drawn on a page keeps the entries of its neighbours too. This
  // must read the use marks before the loop below resets them.
  std::erase_if(entries, [&](const auto& kv) {
    const std::size_t page = kv.second.page;
    return !pages[page].used_this_frame && !(keep_page_zero && page == 0);
  });
  std::vector<bool> referenced(pages.size(), false);
  std::size_t used_pages = 0;
  for (const auto& [id, e] : entries) {
    referenced[e.page] = true;
    used_pages = std::max(used_pages, e.page + 1);
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    AtlasPage& p = pages[i];
    p.used_last_frame = p.used_this_frame;
    p.used_this_frame = false;
    if (referenced[i]) continue;
    p.shelf_x = p.shelf_y = p.shelf_height = 0;
    p.dirty = false;
    if (!is_standard(p.width, p.height)) release_memory(p);
  }
  // With entries on pages 0 and 2 this keeps three pages, the unreferenced page 1 among them, so
  // index 2 stays valid.
  pages.resize(used_pages);
}

}  // namespace kelp::pixels
