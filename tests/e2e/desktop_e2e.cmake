# The built zavo from the splash picture to each menu, checked on its screenshots.
add_executable(test_desktop_e2e ${CMAKE_CURRENT_LIST_DIR}/desktop_e2e_test.cpp)
target_link_libraries(test_desktop_e2e PRIVATE zavo_test_support GTest::gtest_main)
target_compile_definitions(test_desktop_e2e PRIVATE ZAVO_EXE="$<TARGET_FILE:zavo>")
add_dependencies(test_desktop_e2e zavo)
gtest_discover_tests(test_desktop_e2e DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
