# The built zavo run on events files: screenshots, transcripts, exit status.
add_executable(test_e2e ${CMAKE_CURRENT_LIST_DIR}/e2e_test.cpp ${CMAKE_CURRENT_LIST_DIR}/video_test.cpp ${CMAKE_CURRENT_LIST_DIR}/terminal_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/signals_test.cpp)
# The films' GIFs are read back with giflib.
find_package(GIF REQUIRED)
target_link_libraries(test_e2e PRIVATE zavo_test_support GTest::gtest_main GIF::GIF)
target_compile_definitions(test_e2e PRIVATE ZAVO_EXE="$<TARGET_FILE:zavo>")
add_dependencies(test_e2e zavo)
gtest_discover_tests(test_e2e DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
