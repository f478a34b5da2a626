# The media players decode their files through FFmpeg's libraries: the container,
# the codecs and the conversion of decoded pictures to the renderer's BGRA frames.
# The program is built against their headers only and opens the libraries when it
# opens its first media file (kelp/video/media_library.h): linked, their chain of
# codec libraries would load at every start.
talvo_pkg(KELP_MEDIA libavformat libavcodec libswscale libavutil)
if(NOT TARGET kelp_media_headers)
  add_library(kelp_media_headers INTERFACE)
  target_include_directories(kelp_media_headers SYSTEM INTERFACE ${KELP_MEDIA_INCLUDE_DIRS})
  target_compile_options(kelp_media_headers INTERFACE ${KELP_MEDIA_CFLAGS_OTHER})
  add_library(kelp::media_headers ALIAS kelp_media_headers)
endif()
list(APPEND kelp_deps kelp::media_headers)
# The media tests record and play through ALSA PCMs that their configuration
# defines over files.
list(APPEND kelp_test_env "ALSA_CONFIG_PATH=${CMAKE_CURRENT_LIST_DIR}/testing/asoundrc")
