# The web backend's plain pieces, built for the host and tested with the console; the page
# itself is built with emscripten by tests/e2e/web_page_test.sh.
if(TARGET test_console)
  target_sources(test_console PRIVATE
                 ${CMAKE_SOURCE_DIR}/console/backends/web/web_keys.cpp
                 ${CMAKE_SOURCE_DIR}/console/backends/web/compat/float_text.cpp)
endif()
