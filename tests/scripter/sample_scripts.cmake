# The sample scripts run by the built zavo through the desktop's File menu.
add_executable(test_scripter_samples ${CMAKE_CURRENT_LIST_DIR}/sample_scripts.cpp)
target_link_libraries(test_scripter_samples PRIVATE zavo_test_support GTest::gtest_main)
target_compile_definitions(test_scripter_samples PRIVATE ZAVO_EXE="$<TARGET_FILE:zavo>")
add_dependencies(test_scripter_samples zavo)
gtest_discover_tests(test_scripter_samples DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
