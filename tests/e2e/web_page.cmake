# The web page: built with emscripten and run in headless Chromium, against the built zavo.
add_test(NAME e2e.web_page
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/web_page_test.sh $<TARGET_FILE:zavo> ${CMAKE_SOURCE_DIR})
set_tests_properties(e2e.web_page PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
