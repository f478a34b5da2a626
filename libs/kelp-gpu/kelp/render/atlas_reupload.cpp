#include "kelp/render/atlas_reupload.h"

#include "kelp/render/renderer.h"

namespace kelp::render {

void reupload_glyphs(text::GlyphAtlas& atlas) {
  for (std::size_t i = 0; i < atlas.page_count(); ++i) atlas.page(i).dirty_rows = text::RowRange{0, GLYPH_PAGE_SIDE};
}

void reupload_images(std::vector<pixels::AtlasPage>& pages) {
  for (pixels::AtlasPage& page : pages) {
    if (page.rgba.empty()) continue;  // released: nothing to send
    page.dirty = true;
    page.dirty_rows = {0, page.height};
  }
}

}  // namespace kelp::render
