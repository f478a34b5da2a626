# The preferences are one JSON object; the element's layout style and its
# motion records come from the layout engine, its adapter and the motion library.
list(APPEND kelp_deps box_layout json kelp_layout kelp_motion)
# Image cursors are PNG or JPEG files the application ships.
talvo_pkg(KELP_CURSOR_IMAGES libpng libjpeg)
list(APPEND kelp_deps PkgConfig::KELP_CURSOR_IMAGES)
