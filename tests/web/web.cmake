# The web page. Its plain pieces are built for the host and tested here; the page itself is
# built with emscripten by the browser test, which compares it with the built zavo.
add_executable(test_web ${CMAKE_CURRENT_LIST_DIR}/web_test.cpp
               ${CMAKE_SOURCE_DIR}/console/backends/web/web_keys.cpp
               ${CMAKE_SOURCE_DIR}/console/backends/web/compat/float_text.cpp)
target_link_libraries(test_web PRIVATE zavo_test_support GTest::gtest_main)
gtest_discover_tests(test_web DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)

add_test(NAME e2e.web
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/page_test.sh $<TARGET_FILE:zavo> ${CMAKE_SOURCE_DIR})
set_tests_properties(e2e.web PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
