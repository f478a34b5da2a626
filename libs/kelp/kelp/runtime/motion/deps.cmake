# The runtime's motion glue drives the animation model.
list(APPEND kelp_deps kelp_motion)
