# Sign-in: the secret store through libsecret (Secret Service over D-Bus).
talvo_pkg(SECRET libsecret-1)
list(APPEND talvo_app_deps PkgConfig::SECRET)
