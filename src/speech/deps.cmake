# The speech detector: the Silero network, SHA-256 from libcrypto, downloads through libcurl.
talvo_pkg(LIBCRYPTO libcrypto)
talvo_pkg(LIBCURL libcurl)
list(APPEND talvo_app_deps silero_vad PkgConfig::LIBCRYPTO PkgConfig::LIBCURL)
# The tests' loopback HTTP servers (the tests link through talvo_app; the
# program itself does not use it, and the linker drops it there).
talvo_pkg(HTTPLIB cpp-httplib)
list(APPEND talvo_app_deps PkgConfig::HTTPLIB)

# Where the model comes from and what it must be: values of the release configuration.
set(TALVO_SPEECH_MODEL_HUB "" CACHE STRING "Origin of the public model hub that hosts the speech detector model")
set(TALVO_SPEECH_MODEL_REPOSITORY "" CACHE STRING "Repository path of the speech detector model on the hub")
set(TALVO_SPEECH_MODEL_REVISION "" CACHE STRING "Pinned 40-character commit id of that repository")
set(TALVO_SPEECH_MODEL_FOLDER "" CACHE STRING "Address of the service's model folder")
set(TALVO_SPEECH_MODEL_SIZE "1241056" CACHE STRING "Pinned size of the speech detector model in bytes")
set(TALVO_SPEECH_MODEL_SHA256 "195bbe91952848130150929a5ca94e2b0e2c7f7ecf2dc17f811b28deb9420f21"
    CACHE STRING "Pinned SHA-256 digest of the speech detector model, lower-case hexadecimal")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/model_pin.cpp PROPERTIES COMPILE_DEFINITIONS
  "TALVO_SPEECH_MODEL_HUB=\"${TALVO_SPEECH_MODEL_HUB}\";TALVO_SPEECH_MODEL_REPOSITORY=\"${TALVO_SPEECH_MODEL_REPOSITORY}\";TALVO_SPEECH_MODEL_REVISION=\"${TALVO_SPEECH_MODEL_REVISION}\";TALVO_SPEECH_MODEL_FOLDER=\"${TALVO_SPEECH_MODEL_FOLDER}\";TALVO_SPEECH_MODEL_SIZE=${TALVO_SPEECH_MODEL_SIZE}ull;TALVO_SPEECH_MODEL_SHA256=\"${TALVO_SPEECH_MODEL_SHA256}\"")
