# The VGA model's hot loops against the plain memory operations that bound them.
add_executable(bench_vga ${CMAKE_CURRENT_LIST_DIR}/vga_bench.cpp)
target_link_libraries(bench_vga PRIVATE zavo_shell benchmark::benchmark)
