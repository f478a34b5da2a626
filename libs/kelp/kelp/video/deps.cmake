# The media players decode their files through FFmpeg's libraries: the container,
# the codecs and the conversion of decoded pictures to the renderer's BGRA frames.
talvo_pkg(KELP_MEDIA libavformat libavcodec libswscale libavutil)
list(APPEND kelp_deps PkgConfig::KELP_MEDIA)
