# Start-up to the desktop at --speed max against reading its files and filling its screens.
add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
target_link_libraries(bench_startup PRIVATE zavo_shell benchmark::benchmark)
target_compile_definitions(bench_startup PRIVATE ZAVO_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples")
