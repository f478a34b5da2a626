# Cue sounds and recording playback: ALSA output.
talvo_pkg(ALSA alsa)
list(APPEND talvo_app_deps PkgConfig::ALSA)
