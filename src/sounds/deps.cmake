# Cue sounds and recording playback: ALSA output, Ogg Opus decoding.
talvo_pkg(ALSA alsa)
talvo_pkg(OPUS opus)
talvo_pkg(OGG ogg)
list(APPEND talvo_app_deps PkgConfig::ALSA PkgConfig::OPUS PkgConfig::OGG)
