#pragma once
// Whole atlases sent again: a renderer that did not upload a window's atlases itself
// (one taken over from a closed overlay when the window's surface is made anew), or
// whose staged uploads may never have reached the GPU, gets every row
// that holds something in its next frame.

#include <vector>

#include "kelp/pixels/image_atlas.h"
#include "kelp/text/atlas.h"

namespace kelp::render {

void reupload_glyphs(text::GlyphAtlas& atlas);
void reupload_images(std::vector<pixels::AtlasPage>& pages);

}  // namespace kelp::render
