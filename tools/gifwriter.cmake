# The project's GIF writer: a library for tests, benchmarks and fuzz seeds, and a command that
# makes the sample pictures (tools/make_sample_pictures.sh).
add_library(zavo_gifwriter STATIC ${CMAKE_CURRENT_LIST_DIR}/gifwriter.cpp)
target_include_directories(zavo_gifwriter PUBLIC ${CMAKE_SOURCE_DIR})
add_executable(zavo-gifwrite ${CMAKE_CURRENT_LIST_DIR}/zavo_gifwrite.cpp)
target_link_libraries(zavo-gifwrite PRIVATE zavo_gifwriter)
