# The desktop's colour scheme comes from the Settings portal over the project's D-Bus layer.
list(APPEND kelp_windows_deps dbus_layer)
