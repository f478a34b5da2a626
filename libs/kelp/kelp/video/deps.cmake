# The media players decode their files through FFmpeg's libraries: the container,
# the codecs and the conversion of decoded pictures to the renderer's BGRA frames.
talvo_pkg(KELP_MEDIA libavformat libavcodec libswscale libavutil)
list(APPEND kelp_deps PkgConfig::KELP_MEDIA)
# The media tests record and play through ALSA PCMs that their configuration
# defines over files.
list(APPEND kelp_test_env "ALSA_CONFIG_PATH=${CMAKE_CURRENT_LIST_DIR}/testing/asoundrc")
