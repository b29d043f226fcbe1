# showGifPicture against giflib on pictures from our writer, ImageMagick and pamtogif.
find_package(GIF REQUIRED)
add_executable(test_gif_differential ${CMAKE_CURRENT_LIST_DIR}/differential.cpp)
target_link_libraries(test_gif_differential PRIVATE zavo_test_support zavo_gifwriter GIF::GIF
                      GTest::gtest_main)
gtest_discover_tests(test_gif_differential DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
