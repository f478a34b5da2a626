#include "kelp/render/atlas_reupload.h"

#include "kelp/render/renderer.h"

namespace kelp::render {

void reupload_glyphs(text::GlyphAtlas& atlas) {
  // Only the rows masks ever wrote: no slot lies below them, so what the texture holds
  // there is never sampled.
  for (std::size_t i = 0; i < atlas.page_count(); ++i) {
    text::AtlasPage& page = atlas.page(i);
    if (page.written_end > 0) page.dirty_rows = text::RowRange{0, page.written_end};
  }
}

void reupload_images(std::vector<pixels::AtlasPage>& pages) {
  for (pixels::AtlasPage& page : pages) {
    if (page.rgba.empty()) continue;  // released: nothing to send
    page.dirty = true;
    page.dirty_rows = {0, page.height};
  }
}

}  // namespace kelp::render
