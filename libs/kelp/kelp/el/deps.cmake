# The preferences are one JSON object; the element's layout style and its
# motion records come from the layout engine, its adapter and the motion library.
list(APPEND kelp_deps box_layout json kelp_layout kelp_motion)
