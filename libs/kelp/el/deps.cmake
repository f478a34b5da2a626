# The preferences are one JSON object.
list(APPEND kelp_deps json)
