# The text viewer's page on a 2,000-line file against a plain fill of the same cells.
add_executable(bench_viewer ${CMAKE_CURRENT_LIST_DIR}/viewer_bench.cpp)
target_link_libraries(bench_viewer PRIVATE zavo_viewer zavo_shell benchmark::benchmark)
