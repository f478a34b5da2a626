# The preferences are one JSON object; the element's layout style and its
# motion records come from the layout and motion libraries.
list(APPEND kelp_deps json kelp_layout kelp_motion)
