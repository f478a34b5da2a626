# The desktop portal and the tray speak D-Bus through the project's layer.
list(APPEND talvo_app_deps dbus_layer)
