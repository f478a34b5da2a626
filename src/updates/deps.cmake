# Updates: the project's update framework, fed through the application's HTTP client.
list(APPEND talvo_app_deps talvo_update)

set(TALVO_UPDATE_FEED "https://updates.talvo.app/linux" CACHE STRING "Built-in address of the release feed")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/default_feed.cpp PROPERTIES COMPILE_DEFINITIONS
  "TALVO_UPDATE_FEED=\"${TALVO_UPDATE_FEED}\"")
# The tests start the framework's updater program in place of the installed one.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}/src CALL add_dependencies talvo_app_tests talvo_update_runner)
