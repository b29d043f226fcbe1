# The Scripter's line loop against reading the same script line by line.
add_executable(bench_scripter ${CMAKE_CURRENT_LIST_DIR}/scripter_bench.cpp)
target_link_libraries(bench_scripter PRIVATE zavo_shell benchmark::benchmark)
