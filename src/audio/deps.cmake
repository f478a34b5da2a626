# Capture and device listing talk to ALSA; PCM, encoding and validation come
# from the talvo_audio library. Tests capture from ALSA PCMs that a test
# configuration defines over files in src/audio/fixtures.
talvo_pkg(ALSA alsa)
list(APPEND talvo_app_deps talvo_audio PkgConfig::ALSA)
configure_file(${CMAKE_CURRENT_LIST_DIR}/fixtures/asoundrc.in ${CMAKE_CURRENT_BINARY_DIR}/audio_test_asoundrc @ONLY)
list(APPEND talvo_app_test_env "ALSA_CONFIG_PATH=${CMAKE_CURRENT_BINARY_DIR}/audio_test_asoundrc")
